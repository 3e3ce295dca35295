/*
 * Runs the member panel of one shared board at a time; m_boardId is the open board and is empty
 * while the panel is closed. toggle() fills the panel through read(), and add() and remove() then
 * work on the board it shows. An answer is stored only if this object still exists and the panel
 * has not moved on during the wait. read() throws on failure and leaves the handling to its
 * caller.
 */
#include "settings/boards/shared_board_members.h"

#include "services/backend/backend_client.h"
#include "services/backend/shared_boards_api.h"
#include "settings/settings_log.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace tarvexa {

void SharedBoardMembers::setServices(AppServices *app, QString userId)
{
    m_app = app;
    m_userId = std::move(userId);
}

void SharedBoardMembers::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

bool SharedBoardMembers::canRemove(const QString &member) const
{
    // The user's own entry cannot be removed, whatever its case: "ABC" and "abc" compare as 0,
    // which gives false.
    return m_canManage && member.compare(m_userId, Qt::CaseInsensitive) != 0;
}

QCoro::Task<QStringList> SharedBoardMembers::read(QString boardId)
{
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        throw std::runtime_error("not connected");
    const QJsonValue answer = co_await SharedBoardsApi(*app->backend).members(boardId);
    QStringList members;
    for (const QJsonValue &entry : answer.toObject().value(QLatin1String("members")).toArray())
        members.append(entry.toObject().value(QLatin1String("user_id")).toString());
    co_return members;
}

void SharedBoardMembers::close()
{
    if (m_boardId.isEmpty())
        return;
    m_boardId.clear();
    m_members.clear();
    m_canManage = false;
    // Makes a read still under way stale, so that its answer does not reopen the panel.
    ++m_readTurn;
    Q_EMIT openChanged();
    Q_EMIT membersChanged();
}

QCoro::Task<void> SharedBoardMembers::toggle(QString boardId, bool canManage)
{
    if (boardId == m_boardId) {
        close();
        co_return;
    }
    QPointer<SharedBoardMembers> self(this);
    // Each read gets its own number, and only the latest may fill the panel. If A is opened as
    // turn 1 and B as turn 2, a late answer for A finds 1 against 2 and is dropped.
    const quint64 turn = ++m_readTurn;
    QStringList members;
    try {
        members = co_await read(boardId);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to load members:" << error.what();
        co_return;
    }
    if (!self || turn != m_readTurn)
        co_return;
    m_boardId = boardId;
    m_canManage = canManage;
    m_members = members;
    Q_EMIT openChanged();
    Q_EMIT membersChanged();
    Q_EMIT emailChanged();
}

QCoro::Task<void> SharedBoardMembers::add()
{
    const QString member = m_email.trimmed();
    const QString boardId = m_boardId;
    if (!canAdd() || boardId.isEmpty())
        co_return;
    QPointer<SharedBoardMembers> self(this);
    QPointer<AppServices> app = m_app;
    QStringList members;
    try {
        if (!app || !app->backend)
            throw std::runtime_error("not connected");
        co_await SharedBoardsApi(*app->backend).addMember(boardId, member);
        // The list is read again rather than extended, so it shows the ids the backend holds.
        members = co_await read(boardId);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to add member:" << error.what();
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to add member"));
        co_return;
    }
    // The member was added, but the panel now shows another board or none, so its list and draft
    // are left alone.
    if (!self || boardId != m_boardId)
        co_return;
    m_members = members;
    m_email.clear();
    Q_EMIT membersChanged();
    Q_EMIT emailChanged();
}

QCoro::Task<void> SharedBoardMembers::remove(QString member)
{
    const QString boardId = m_boardId;
    if (boardId.isEmpty() || !canRemove(member))
        co_return;
    QPointer<SharedBoardMembers> self(this);
    QPointer<AppServices> app = m_app;
    try {
        if (!app || !app->backend)
            throw std::runtime_error("not connected");
        co_await SharedBoardsApi(*app->backend).removeMember(boardId, member);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to remove member:" << error.what();
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to remove member"));
        co_return;
    }
    if (!self || boardId != m_boardId)
        co_return;
    // Taken out of the local list without another read; the match here is case-sensitive.
    m_members.removeAll(member);
    Q_EMIT membersChanged();
}

} // namespace tarvexa
