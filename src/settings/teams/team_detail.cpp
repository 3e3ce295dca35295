/*
 * Holds the team opened on the settings page, with its members, its invitations and the edit and
 * invite forms. Actions check their input where needed, then start a coroutine that sends the
 * request and reports the outcome through the shared notices. After most changes the affected data
 * is read again from the backend, while deleting or leaving the team emits left(). open() comes
 * first, since it sets m_teamId, the id that requests use and that reads compare to drop late
 * answers. The object may be destroyed during an await, so each coroutine tests a guarded pointer
 * to itself before touching members.
 */
#include "settings/teams/team_detail.h"

#include "i18n/display_formats.h"
#include "services/backend/backend_client.h"
#include "services/backend/teams_api.h"
#include "settings/teams/team_notices.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

namespace tarvexa {

QString localDateOf(const QString &isoTime, const DisplayFormats *formats)
{
    const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    // An empty or unreadable time gives an empty text.
    if (!time.isValid())
        return {};
    const DisplayConventions conventions = formats ? formats->conventions() : DisplayConventions{};
    // The time is moved to the display zone before its date is taken, as the day can differ: 23:30
    // UTC on 1 May is already 2 May in Stockholm.
    return conventions.locale().toString(time.toTimeZone(conventions.zone).date(), QLocale::ShortFormat);
}

void TeamDetail::setFormats(DisplayFormats *formats)
{
    // Signals of the replaced formats must no longer reach this object.
    if (m_formats)
        disconnect(m_formats, nullptr, this, nullptr);
    m_formats = formats;
    // invitations() formats its dates on each call, so passing the signal on is enough to have
    // them shown in the new format.
    if (formats)
        connect(formats, &DisplayFormats::changed, this, &TeamDetail::changed);
}

TeamDetail::TeamDetail(TeamNotices *notices, QObject *parent)
    : QObject(parent), m_notices(notices), m_editForm(new TeamForm(this))
{
}

QVariantList TeamDetail::members() const
{
    QVariantList list;
    for (const QJsonValue &value : m_members) {
        const QJsonObject member = value.toObject();
        const QString id = member.value(QStringLiteral("user_id")).toString();
        // User ids are compared without regard to case, here and wherever else this class looks
        // for the user's own entry, so "AB1" and "ab1" are the same member.
        const bool self = id.compare(m_userId, Qt::CaseInsensitive) == 0;
        // An administrator can manage every member but themselves; changeRole() refuses the same
        // cases.
        list << QVariantMap{{QStringLiteral("userId"), id},
                            {QStringLiteral("role"), member.value(QStringLiteral("role")).toString()},
                            {QStringLiteral("isSelf"), self},
                            {QStringLiteral("manageable"), isAdmin() && !self}};
    }
    return list;
}

QVariantList TeamDetail::invitations() const
{
    QVariantList list;
    for (const QJsonValue &value : m_invitations) {
        const QJsonObject invitation = value.toObject();
        list << QVariantMap{{QStringLiteral("id"), invitation.value(QStringLiteral("id")).toString()},
                            {QStringLiteral("email"), invitation.value(QStringLiteral("email")).toString()},
                            {QStringLiteral("role"), invitation.value(QStringLiteral("role")).toString()},
                            {QStringLiteral("invitedOn"), localDateOf(invitation.value(QStringLiteral("created_at")).toString(), m_formats)}};
    }
    return list;
}

// Joins the parts that are filled in: "Main St 1", "Lund", "22100" and "Sweden" become "Main St 1,
// Lund 22100, Sweden". Without a street the line is empty, even when a city or country is set.
QString TeamDetail::addressLine() const
{
    const auto text = [this](const char *key) { return m_team.value(QLatin1String(key)).toString(); };
    QString line = text("company_address");
    if (line.isEmpty())
        return {};
    if (!text("company_city").isEmpty())
        line += QStringLiteral(", ") + text("company_city");
    if (!text("company_postal_code").isEmpty())
        line += QLatin1Char(' ') + text("company_postal_code");
    if (!text("company_country").isEmpty())
        line += QStringLiteral(", ") + text("company_country");
    return line;
}

bool TeamDetail::inviteEmailValid() const
{
    return looksLikeEmailAddress(m_inviteEmail);
}

// Reads the team, its members and its invitations, and takes them over together once the three
// answers are in. A failed team or member read gives an error and leaves the stored data as it
// was; a failed invitation read only leaves that list empty.
QCoro::Task<void> TeamDetail::open(QString teamId)
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    // Set before the first await, so that a read still running for another team finds a different
    // id and drops its answer.
    m_teamId = teamId;
    m_loading = true;
    m_notices->clearError();
    Q_EMIT changed();
    TeamsApi api(*backend);
    // Side by side; each answer is awaited in turn.
    auto teamRead = api.get(teamId);
    // The calls are made before the first await; awaiting each one where it is made would run them
    // one after the other.
    auto membersRead = api.members(teamId);
    auto invitationsRead = api.invitations(teamId);
    QJsonObject team;
    QJsonObject members;
    QJsonArray invitations;
    QString failure;
    // Every read is awaited, also after one failed, so none runs on unowned.
    try {
        team = (co_await teamRead).toObject().value(QStringLiteral("team")).toObject();
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to load team details"));
    }
    try {
        members = (co_await membersRead).toObject();
    } catch (const std::exception &error) {
        // The first failure is the one shown; a later one does not replace it.
        if (failure.isEmpty())
            failure = TeamNotices::messageOf(error, QStringLiteral("Failed to load team details"));
    }
    try {
        invitations = (co_await invitationsRead).toObject().value(QStringLiteral("invitations")).toArray();
    } catch (const std::exception &) {
        // Not an administrator, or the read failed: the detail shows no pending invitations.
    }
    // The pointer is tested first, as m_teamId is a member. If team B was opened while A was being
    // read, A's answer ends here and leaves m_loading to the read of B.
    if (!self || m_teamId != teamId)
        co_return;
    m_loading = false;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        Q_EMIT changed();
        co_return;
    }
    m_team = team;
    m_members = members.value(QStringLiteral("members")).toArray();
    m_currentUserRole = members.value(QStringLiteral("current_user_role")).toString();
    m_invitations = invitations;
    // Overwrites whatever was typed in the edit form with the stored values.
    m_editForm->fill(team);
    Q_EMIT changed();
}

void TeamDetail::close()
{
    // With the id empty, answers still on their way no longer match and are dropped, so they
    // cannot fill the closed detail again.
    m_teamId.clear();
    m_team = {};
    m_members = {};
    m_invitations = {};
    m_currentUserRole.clear();
    m_loading = false;
    m_editOpen = false;
    m_inviteOpen = false;
    m_inviteLink.clear();
    Q_EMIT changed();
    Q_EMIT formsChanged();
}

void TeamDetail::toggleEdit()
{
    // Messages from an earlier action should not stand beside a newly opened form.
    m_notices->clearBoth();
    m_editOpen = !m_editOpen;
    Q_EMIT formsChanged();
}

void TeamDetail::closeEdit()
{
    // The typed values stay until the detail is read again.
    m_editOpen = false;
    Q_EMIT formsChanged();
}

void TeamDetail::save()
{
    // A second click while a save is running sends nothing.
    if (m_saving)
        return;
    // A blank name is tested first and gets an error text besides the pointer to the field; other
    // invalid fields are only pointed at.
    if (m_editForm->nameIsBlank()) {
        m_notices->setError(QStringLiteral("Team name is required"));
        m_editForm->pointAtInvalid();
        return;
    }
    if (!m_editForm->invalidField().isEmpty()) {
        m_editForm->pointAtInvalid();
        return;
    }
    submitEdit();
}

QCoro::Task<void> TeamDetail::submitEdit()
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    // The id and body are fixed before the await, so typing during the request does not change
    // what is sent.
    const QString teamId = m_teamId;
    const QJsonObject body = m_editForm->updateBody();
    m_notices->clearError();
    // Set after the backend check; an early return with the flag on would block save() from then
    // on.
    m_saving = true;
    Q_EMIT formsChanged();
    QString failure;
    try {
        TeamsApi api(*backend);
        co_await api.update(teamId, body);
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to update team"));
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failure.isEmpty()) {
        m_notices->setSuccess(QStringLiteral("Team updated successfully!"));
        m_editOpen = false;
        Q_EMIT formsChanged();
        Q_EMIT teamsChanged();
        // The detail is read again rather than patched from the sent body, which also refills the
        // edit form with what the backend stored.
        co_await open(teamId);
        co_return;
    }
    // The form stays open after a failure, so the values can be corrected and sent again.
    m_notices->setError(failure);
    Q_EMIT formsChanged();
}

void TeamDetail::toggleInvite()
{
    m_notices->clearBoth();
    m_inviteOpen = !m_inviteOpen;
    // A link made earlier is dropped on opening and on closing, so it is not taken for the result
    // of a new invitation.
    m_inviteLink.clear();
    Q_EMIT formsChanged();
}

void TeamDetail::sendInvite()
{
    if (m_inviting)
        return;
    // An address of only spaces counts as missing and gets an error text; a malformed one makes
    // the view point at the field instead.
    if (m_inviteEmail.trimmed().isEmpty()) {
        m_notices->setError(QStringLiteral("Email is required"));
        return;
    }
    if (!inviteEmailValid()) {
        Q_EMIT pointAtInviteEmail();
        return;
    }
    submitInvite();
}

QCoro::Task<void> TeamDetail::submitInvite()
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    const QString teamId = m_teamId;
    m_notices->clearError();
    // Blocks a second invitation in sendInvite() until the answer is in. As with saving, it is set
    // only after the backend check.
    m_inviting = true;
    Q_EMIT formsChanged();
    QString failure;
    QString path;
    try {
        TeamsApi api(*backend);
        const QString email = m_inviteEmail.trimmed();
        const QString role = m_inviteRole;
        // The backend answers with the path part of the link; the base is put in front below.
        path = (co_await api.invite(teamId, email, role)).toObject().value(QStringLiteral("invite_link")).toString();
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to create invitation"));
    }
    if (!self)
        co_return;
    m_inviting = false;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        Q_EMIT formsChanged();
        co_return;
    }
    // Slashes at the end are removed because the path is expected to bring its own: "host//" and
    // "/join/7" give "host/join/7". No slash is added when the path lacks one.
    QString base = m_linkBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    m_inviteLink = base + path;
    m_notices->setSuccess(QStringLiteral("Invitation created! Share the link below."));
    // The fields are reset only after success; a failed invitation keeps the address and role for
    // another try.
    m_inviteEmail.clear();
    m_inviteRole = QStringLiteral("member");
    Q_EMIT formsChanged();
    // The new invitation enters the list through this read, not by being added here.
    co_await readInvitations();
}

void TeamDetail::copyLink()
{
    if (m_inviteLink.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_inviteLink);
    m_notices->setSuccess(QStringLiteral("Link copied to clipboard!"));
}

void TeamDetail::revoke(const QString &invitationId)
{
    sendRevoke(invitationId);
}

// The id is taken by value, since the reference given to revoke() may be gone when the coroutine
// resumes.
QCoro::Task<void> TeamDetail::sendRevoke(QString invitationId)
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    QString failure;
    try {
        TeamsApi api(*backend);
        co_await api.revokeInvitation(m_teamId, invitationId);
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to revoke invitation"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        co_return;
    }
    m_notices->setSuccess(QStringLiteral("Invitation revoked"));
    co_await readInvitations();
}

void TeamDetail::changeRole(const QString &memberId, const QString &role)
{
    // Nobody changes their own role here, and only administrators change that of others, the same
    // rule as "manageable" in members().
    if (memberId.compare(m_userId, Qt::CaseInsensitive) == 0 || !isAdmin())
        return;
    sendRole(memberId, role);
}

QCoro::Task<void> TeamDetail::sendRole(QString memberId, QString role)
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    QString failure;
    try {
        TeamsApi api(*backend);
        co_await api.updateMemberRole(m_teamId, memberId, role);
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to update role"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        Q_EMIT changed(); // the dropdown goes back to the stored role
        co_return;
    }
    m_notices->setSuccess(QStringLiteral("Role updated"));
    // The list is read again, which also refreshes the user's own role.
    co_await readMembers();
}

QString TeamDetail::deleteQuestion() const
{
    return QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.")
        .arg(m_team.value(QStringLiteral("name")).toString());
}

QString TeamDetail::removeQuestion(const QString &memberId) const
{
    // Removing oneself is leaving, so the question differs; sendRemove() makes the same
    // distinction for its outcome.
    if (memberId.compare(m_userId, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Are you sure you want to leave this team?");
    return QStringLiteral("Are you sure you want to remove %1 from the team?").arg(memberId);
}

void TeamDetail::deleteTeam()
{
    sendDelete();
}

QCoro::Task<void> TeamDetail::sendDelete()
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    QString failure;
    try {
        TeamsApi api(*backend);
        co_await api.remove(m_teamId);
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to delete team"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        co_return;
    }
    m_notices->setSuccess(QStringLiteral("Team deleted successfully!"));
    // The data is not cleared here; left() tells the listener that this team is no longer to be
    // shown. A failed delete returns before this and the detail stays.
    Q_EMIT left();
}

void TeamDetail::removeMember(const QString &memberId)
{
    sendRemove(memberId);
}

QCoro::Task<void> TeamDetail::sendRemove(QString memberId)
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    // Decided before the await, so the outcome is reported for the user who made the request.
    const bool leaving = memberId.compare(m_userId, Qt::CaseInsensitive) == 0;
    QString failure;
    try {
        TeamsApi api(*backend);
        co_await api.removeMember(m_teamId, memberId);
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to remove member"));
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        co_return;
    }
    // After leaving, the members are not read again, as the user no longer belongs to the team.
    if (leaving) {
        m_notices->setSuccess(QStringLiteral("You have left the team"));
        Q_EMIT left();
        co_return;
    }
    m_notices->setSuccess(QStringLiteral("Member removed"));
    co_await readMembers();
}

QCoro::Task<void> TeamDetail::readMembers()
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    const QString teamId = m_teamId;
    try {
        TeamsApi api(*backend);
        const QJsonObject answer = (co_await api.members(teamId)).toObject();
        // An answer for a team that was closed or changed in the meantime is dropped without a
        // signal.
        if (!self || m_teamId != teamId)
            co_return;
        m_members = answer.value(QStringLiteral("members")).toArray();
        m_currentUserRole = answer.value(QStringLiteral("current_user_role")).toString();
    } catch (const std::exception &error) {
        if (self)
            m_notices->setError(TeamNotices::messageOf(error, QStringLiteral("Failed to fetch team members")));
    }
    // Also sent after a failed read, in which case the earlier members and role are still in
    // place.
    if (self)
        Q_EMIT changed();
}

QCoro::Task<void> TeamDetail::readInvitations()
{
    QPointer<TeamDetail> self(this);
    QPointer<BackendClient> backend = m_backend;
    if (!backend)
        co_return;
    const QString teamId = m_teamId;
    // Starts empty, so a failed read replaces the old list with an empty one, whereas
    // readMembers() keeps what it had and shows an error.
    QJsonArray invitations;
    try {
        TeamsApi api(*backend);
        invitations = (co_await api.invitations(teamId)).toObject().value(QStringLiteral("invitations")).toArray();
    } catch (const std::exception &) {
        // As on opening: a failed read shows no pending invitations.
    }
    if (!self || m_teamId != teamId)
        co_return;
    m_invitations = invitations;
    Q_EMIT changed();
}

} // namespace tarvexa
