/*
 * Drives the teams page: load() reads the account status and the team list, and the create form
 * and the detail view then work beside that list and share one pair of notices. setApp() has to
 * come before load(), because the reads return at once without a backend. The requests are
 * coroutines that hold guarded pointers, and they check that the page still exists after waiting,
 * before they touch its members. After a team is created or changed, readTeams() fetches the list
 * again instead of patching it.
 */
#include "settings/teams/teams_page.h"

#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/teams_api.h"
#include "frame/router.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "themes/theme_store.h"

#include <QJsonObject>

namespace tarvexa {

TeamsPage::TeamsPage(QObject *parent)
    : QObject(parent)
    , m_notices(new TeamNotices(this))
    , m_createForm(new TeamForm(this))
    , m_detail(new TeamDetail(m_notices, this))
{
    // detailOpen is worked out from the detail's team but announced by this page's signal, so the
    // detail's changes are passed on.
    connect(m_detail, &TeamDetail::changed, this, &TeamsPage::changed);
    connect(m_detail, &TeamDetail::teamsChanged, this, [this] { readTeams(); });
    connect(m_detail, &TeamDetail::left, this, [this] {
        m_detail->close();
        readTeams();
    });
}

void TeamsPage::setApp(AppServices *app)
{
    // Setting the same services again would add a second connection to the formats.
    if (app == m_app)
        return;
    m_app = app;
    m_detail->setBackend(app ? app->backend : nullptr);
    // A configured link base wins; the backend's own address serves when it is empty.
    if (app && app->backend)
        m_detail->setLinkBase(app->invitationLinkBase.isEmpty() ? app->backend->baseUrl() : app->invitationLinkBase);
    DisplayFormats *formats = app && app->catalog ? app->catalog->formats() : nullptr;
    m_detail->setFormats(formats);
    // teams() formats its dates on each read, so a change of conventions has to make the view read
    // the list again.
    if (formats)
        connect(formats, &DisplayFormats::changed, this, &TeamsPage::changed);
    Q_EMIT appChanged();
}

QVariantList TeamsPage::teams() const
{
    QVariantList list;
    for (const QJsonValue &value : m_teams) {
        const QJsonObject team = value.toObject();
        const QString joined = team.value(QStringLiteral("joined_at")).toString();
        // A team without joined_at shows the date of its created_at instead.
        list << QVariantMap{{QStringLiteral("id"), team.value(QStringLiteral("id")).toString()},
                            {QStringLiteral("name"), team.value(QStringLiteral("name")).toString()},
                            {QStringLiteral("role"), team.value(QStringLiteral("role")).toString()},
                            {QStringLiteral("companyName"), team.value(QStringLiteral("company_name")).toString()},
                            {QStringLiteral("joinedOn"), localDateOf(joined.isEmpty() ? team.value(QStringLiteral("created_at")).toString() : joined,
                                                                       m_app && m_app->catalog ? m_app->catalog->formats() : nullptr)}};
    }
    return list;
}

QVariantList TeamsPage::roleOptions() const
{
    return {QVariantMap{{QStringLiteral("value"), QStringLiteral("member")}, {QStringLiteral("labelKey"), QStringLiteral("teams.member")}},
            QVariantMap{{QStringLiteral("value"), QStringLiteral("admin")}, {QStringLiteral("labelKey"), QStringLiteral("teams.admin")}}};
}

void TeamsPage::load()
{
    readAll();
}

QCoro::Task<void> TeamsPage::readAll()
{
    QPointer<TeamsPage> self(this);
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        co_return;
    m_loading = true;
    Q_EMIT changed();
    AccountApi account(*app->backend);
    TeamsApi api(*app->backend);
    // Both requests are made before either is awaited, so neither has to wait for the other's
    // answer to be sent.
    auto statusRead = account.status();
    auto teamsRead = api.list();
    QString failure;
    AuthStatus status;
    QJsonArray teams;
    // Each read has its own try block, so a failed status still lets the team list through.
    try {
        status = co_await statusRead;
    } catch (const std::exception &) {
        failure = QStringLiteral("Failed to load teams");
    }
    try {
        teams = (co_await teamsRead).toObject().value(QStringLiteral("teams")).toArray();
    } catch (const std::exception &error) {
        // The first failure is kept: when both reads fail, the notice shows the status text. A
        // failed list leaves no teams here, while readTeams() keeps the old ones.
        if (failure.isEmpty())
            failure = TeamNotices::messageOf(error, QStringLiteral("Failed to load teams"));
    }
    // One check covers both waits, since only locals were used between them.
    if (!self)
        co_return;
    m_loading = false;
    m_userId = status.userId;
    // Set before the open() below, so the detail already knows the user when it reads the team.
    m_detail->setUserId(m_userId);
    m_teams = teams;
    if (!failure.isEmpty())
        m_notices->setError(failure);
    if (status.authenticated && app && app->theme)
        app->theme->loadUserTheme(status.theme);
    Q_EMIT changed();
    // "?team=ID" (after joining a team) opens that team, when it is one of the user's.
    const QString wanted = app && app->router ? app->router->query().value(QStringLiteral("team")).toString() : QString();
    for (const QJsonValue &team : std::as_const(m_teams)) {
        if (!wanted.isEmpty() && team.toObject().value(QStringLiteral("id")).toString() == wanted) {
            co_await m_detail->open(wanted);
            // Leaving the loop at once matters: m_teams may have been replaced during the wait,
            // and the iterators would no longer be valid.
            break;
        }
    }
}

QCoro::Task<void> TeamsPage::readTeams()
{
    // Leaves m_loading alone, so a refresh does not put the page back into its loading state.
    QPointer<TeamsPage> self(this);
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        co_return;
    try {
        TeamsApi api(*app->backend);
        const QJsonArray teams = (co_await api.list()).toObject().value(QStringLiteral("teams")).toArray();
        if (!self)
            co_return;
        m_teams = teams;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        if (self)
            m_notices->setError(TeamNotices::messageOf(error, QStringLiteral("Failed to fetch teams")));
    }
}

void TeamsPage::openCreate()
{
    m_notices->clearBoth();
    // The form is not cleared here, as closing it and a successful creation both reset it.
    m_createOpen = true;
    Q_EMIT createChanged();
}

void TeamsPage::closeCreate()
{
    m_createOpen = false;
    m_createForm->reset();
    Q_EMIT createChanged();
}

void TeamsPage::create()
{
    // A second click while a request is running would create the team twice.
    if (m_creating)
        return;
    // invalidField() would also stop at a blank name, but would only move the focus; checking it
    // first gives the user a notice.
    if (m_createForm->nameIsBlank()) {
        m_notices->setError(QStringLiteral("Team name is required"));
        return;
    }
    if (!m_createForm->invalidField().isEmpty()) {
        m_createForm->pointAtInvalid();
        return;
    }
    submitCreate();
}

QCoro::Task<void> TeamsPage::submitCreate()
{
    QPointer<TeamsPage> self(this);
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        co_return;
    // Taken before the wait, so typing during the request does not alter what is sent.
    const QJsonObject body = m_createForm->createBody();
    m_notices->clearError();
    m_creating = true;
    Q_EMIT createChanged();
    QString failure;
    QString teamId;
    try {
        TeamsApi api(*app->backend);
        teamId = (co_await api.create(body)).toObject().value(QStringLiteral("team")).toObject().value(QStringLiteral("id")).toString();
    } catch (const std::exception &error) {
        failure = TeamNotices::messageOf(error, QStringLiteral("Failed to create team"));
    }
    if (!self)
        co_return;
    m_creating = false;
    // The fallback text is never empty, so an empty failure means success. On failure the form
    // stays open and filled for another try.
    if (!failure.isEmpty()) {
        m_notices->setError(failure);
        Q_EMIT createChanged();
        co_return;
    }
    m_notices->setSuccess(QStringLiteral("Team created successfully!"));
    m_createOpen = false;
    m_createForm->reset();
    Q_EMIT createChanged();
    // Not awaited, so the list refreshes while the new team opens.
    readTeams();
    // A reply without an identifier still counts as created, but there is nothing to open.
    if (!teamId.isEmpty())
        co_await m_detail->open(teamId);
}

void TeamsPage::openTeam(const QString &teamId)
{
    m_detail->open(teamId);
}

void TeamsPage::backToTeams()
{
    m_detail->close();
}

} // namespace tarvexa
