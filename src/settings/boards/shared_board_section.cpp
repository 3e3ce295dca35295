/*
 * Keeps the user's teams and their shared boards in two lists and turns them into values for QML,
 * while the two forms and the member panel hold their own state. load() fills both lists;
 * create(), saveEdit() and remove() each send one request and, on success, patch the board list in
 * place instead of reading it again. Each coroutine sets up a QPointer to this object before it
 * waits and tests it afterwards, because the object may be gone when the answer arrives. What the
 * user may manage is worked out from the loaded teams and the user id.
 */
#include "settings/boards/shared_board_section.h"

#include "services/backend/backend_client.h"
#include "services/backend/shared_boards_api.h"
#include "services/backend/teams_api.h"
#include "settings/boards/pending_confirmation.h"
#include "settings/boards/shared_board_form.h"
#include "settings/boards/shared_board_members.h"
#include "settings/settings_log.h"

#include <QJsonArray>
#include <QVariantMap>

#include <stdexcept>

namespace tarvexa {

namespace {

// Throwing puts a missing backend on the same catch path as a failed request. The check belongs
// right before each API call, since the services pointer can turn null while a coroutine waits.
void requireBackend(const QPointer<AppServices> &app)
{
    if (!app || !app->backend)
        throw std::runtime_error("not connected");
}

} // namespace

SharedBoardSection::SharedBoardSection(PendingConfirmation &confirmation, QObject *parent)
    : QObject(parent)
    , m_confirmation(confirmation)
    , m_createForm(new SharedBoardForm(this))
    , m_editForm(new SharedBoardForm(this))
    , m_members(new SharedBoardMembers(this))
{
    // Signal to signal, so a listener to this section's failed() also hears what the member panel
    // reports.
    connect(m_members, &SharedBoardMembers::failed, this, &SharedBoardSection::failed);
}

QVariantList SharedBoardSection::teams() const
{
    QVariantList list;
    for (const Team &team : m_teams)
        list.append(QVariantMap{{QStringLiteral("id"), team.id}, {QStringLiteral("name"), team.name},
                                {QStringLiteral("role"), team.role}});
    return list;
}

// Each entry is the board's own JSON plus three computed keys. With access_type "members" and
// permission "write" the line reads "Invited only · Read + Write"; other or missing values fall to
// "All members" and "Read only".
QVariantList SharedBoardSection::boardEntries() const
{
    QVariantList list;
    for (const QJsonObject &board : m_boards) {
        QVariantMap entry = board.toVariantMap();
        const bool forMembers = board.value(QLatin1String("access_type")).toString() == QLatin1String("members");
        const bool writes = board.value(QLatin1String("permission")).toString() == QLatin1String("write");
        entry.insert(QStringLiteral("canManage"), mayManage(board));
        entry.insert(QStringLiteral("forMembers"), forMembers);
        entry.insert(QStringLiteral("accessLine"), QString((forMembers ? QStringLiteral("Invited only") : QStringLiteral("All members"))
                                                           + QStringLiteral(" · ")
                                                           + (writes ? QStringLiteral("Read + Write") : QStringLiteral("Read only"))));
        list.append(entry);
    }
    return list;
}

// The creator is matched first, ignoring letter case, and needs no role in the team. Otherwise the
// role in the board's team decides, and a board whose team is not in the loaded list gives false.
bool SharedBoardSection::mayManage(const QJsonObject &board) const
{
    if (board.value(QLatin1String("created_by")).toString().compare(m_userId, Qt::CaseInsensitive) == 0)
        return true;
    const QString teamId = board.value(QLatin1String("team_id")).toString();
    for (const Team &team : m_teams) {
        if (team.id == teamId)
            return team.role == QLatin1String("admin");
    }
    return false;
}

// Returns -1 when the board is not listed. An index holds only until the list changes, so the
// coroutines look it up after their wait, not before.
int SharedBoardSection::indexOf(const QString &boardId) const
{
    for (int i = 0; i < m_boards.size(); ++i) {
        if (m_boards[i].value(QLatin1String("id")).toString() == boardId)
            return i;
    }
    return -1;
}

// Answers are gathered in local lists and replace the members only at the end. A failure therefore
// still replaces them: if the teams request fails both lists end up empty, and if only the boards
// request fails the new teams stay with no boards.
QCoro::Task<void> SharedBoardSection::load(AppServices *app, QString userId)
{
    QPointer<SharedBoardSection> self(this);
    m_app = app;
    m_userId = userId;
    m_members->setServices(app, userId);
    QPointer<AppServices> services = app;
    QList<Team> teams;
    QList<QJsonObject> boards;
    try {
        requireBackend(services);
        const QJsonValue answer = co_await TeamsApi(*services->backend).list();
        for (const QJsonValue &entry : answer.toObject().value(QLatin1String("teams")).toArray()) {
            const QJsonObject team = entry.toObject();
            teams.append({team.value(QLatin1String("id")).toString(), team.value(QLatin1String("name")).toString(),
                          team.value(QLatin1String("role")).toString()});
        }
        if (!teams.isEmpty()) {
            // Checked a second time because the services may have gone away during the first
            // request.
            requireBackend(services);
            const QJsonValue shared = co_await SharedBoardsApi(*services->backend).list();
            for (const QJsonValue &entry : shared.toObject().value(QLatin1String("shared_boards")).toArray())
                boards.append(entry.toObject());
        }
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to load teams/shared boards:" << error.what();
    }
    if (!self)
        co_return;
    m_teams = teams;
    m_boards = boards;
    // Both lists are in place before either signal goes out, because canManage in a board entry is
    // computed from the teams.
    Q_EMIT teamsChanged();
    Q_EMIT boardsChanged();
}

void SharedBoardSection::openCreate()
{
    if (m_teams.isEmpty())
        return;
    // The first team is only a starting choice; a team the form already holds is kept.
    if (m_createForm->teamId().isEmpty())
        m_createForm->setTeamId(m_teams.first().id);
    m_createForm->open();
}

void SharedBoardSection::cancelCreate()
{
    m_createForm->close();
}

QCoro::Task<void> SharedBoardSection::create()
{
    if (!m_createForm->canSubmit())
        co_return;
    QPointer<SharedBoardSection> self(this);
    QPointer<AppServices> app = m_app;
    // The body is built before the request, so typing during the wait does not change what is
    // sent.
    const QJsonObject body = m_createForm->createBody();
    QJsonObject board;
    try {
        requireBackend(app);
        const QJsonValue answer = co_await SharedBoardsApi(*app->backend).create(body);
        board = answer.toObject().value(QLatin1String("shared_board")).toObject();
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to create shared board:" << error.what();
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to create shared board"));
        // Leaving here skips the reset below, so a failed request does not clear what was entered.
        co_return;
    }
    if (!self)
        co_return;
    // An answer without the board adds no entry, yet the form is still reset because the request
    // itself succeeded.
    if (!board.isEmpty()) {
        m_boards.append(board);
        Q_EMIT boardsChanged();
    }
    m_createForm->reset();
}

void SharedBoardSection::startEdit(const QString &boardId)
{
    const int index = indexOf(boardId);
    // The entry is looked up and the right to manage it judged at the moment of the click, so an
    // id that has left the list opens nothing.
    if (index >= 0 && mayManage(m_boards[index]))
        m_editForm->edit(m_boards[index]);
}

void SharedBoardSection::cancelEdit()
{
    m_editForm->close();
}

QCoro::Task<void> SharedBoardSection::saveEdit()
{
    // The id is copied now because the form may show another board by the time the answer arrives.
    const QString boardId = m_editForm->boardId();
    if (boardId.isEmpty() || !m_editForm->canSubmit())
        co_return;
    QPointer<SharedBoardSection> self(this);
    QPointer<AppServices> app = m_app;
    const QJsonObject body = m_editForm->updateBody();
    QJsonObject board;
    try {
        requireBackend(app);
        const QJsonValue answer = co_await SharedBoardsApi(*app->backend).update(boardId, body);
        board = answer.toObject().value(QLatin1String("shared_board")).toObject();
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to update shared board:" << error.what();
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to update shared board"));
        co_return;
    }
    if (!self)
        co_return;
    // An answer without the board keeps the entry as it was.
    if (const int index = indexOf(boardId); index >= 0 && !board.isEmpty()) {
        m_boards[index] = board;
        Q_EMIT boardsChanged();
    }
    // Only the form of the saved board is closed. If board A is being saved and the user opens B
    // meanwhile, A's entry is updated and B's form stays open.
    if (m_editForm->boardId() == boardId)
        m_editForm->close();
}

void SharedBoardSection::askRemove(const QString &boardId)
{
    const int index = indexOf(boardId);
    if (index < 0 || !mayManage(m_boards[index]))
        return;
    // The answer to the question can come after this section is destroyed, so the callback holds a
    // guarded pointer and a copy of the id.
    QPointer<SharedBoardSection> self(this);
    m_confirmation.ask(QStringLiteral("Are you sure? Emails will be restored to their owners' personal boards."),
                       [self, boardId] {
                           if (self)
                               self->remove(boardId);
                       });
}

// The right to manage is checked in askRemove(), not here, so a direct caller must check it first.
// The id is taken by value because the coroutine can outlive the callback that passed it.
QCoro::Task<void> SharedBoardSection::remove(QString boardId)
{
    QPointer<SharedBoardSection> self(this);
    QPointer<AppServices> app = m_app;
    try {
        requireBackend(app);
        co_await SharedBoardsApi(*app->backend).remove(boardId);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to delete shared board:" << error.what();
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to delete shared board"));
        co_return;
    }
    if (!self)
        co_return;
    if (const int index = indexOf(boardId); index >= 0) {
        m_boards.removeAt(index);
        Q_EMIT boardsChanged();
    }
    // Stands outside the list check, so the panel of a deleted board closes even if its entry had
    // already left the list.
    if (m_members->boardId() == boardId)
        m_members->close();
}

void SharedBoardSection::toggleMembers(const QString &boardId)
{
    const int index = indexOf(boardId);
    // A board open to the whole team has no list of its own.
    if (index < 0 || m_boards[index].value(QLatin1String("access_type")).toString() != QLatin1String("members"))
        return;
    // The panel receives the right to manage as it stands now and does not ask this section again.
    m_members->toggle(boardId, mayManage(m_boards[index]));
}

} // namespace tarvexa
