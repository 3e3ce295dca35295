/*
 * Counts the user's pending suggestions and clears the stored focus in that user's state row.
 * setUser() has to come first: without data or a user id both tasks end before any request.
 * Failures are logged and go no further, so the last good count stays.
 */
#include "inbox/pending_suggestions.h"

#include "core/logging.h"
#include "board/board_data.h"
#include "inbox/thread_reads.h"

#include <QJsonObject>
#include <QPointer>

namespace tarvexa {

PendingSuggestions::PendingSuggestions(QObject *parent)
    : QObject(parent)
{
}

void PendingSuggestions::setUser(std::shared_ptr<BoardData> data, QString userId)
{
    m_data = std::move(data);
    m_userId = std::move(userId);
}

void PendingSuggestions::recount()
{
    recountTask();
}

QCoro::Task<void> PendingSuggestions::recountTask()
{
    QPointer<PendingSuggestions> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data || m_userId.isEmpty())
        co_return;
    // Overlapping counts can finish out of order. If 1 and 2 are running and 2 answers first,
    // m_applied becomes 2 and the late answer of 1 is dropped.
    const quint64 ticket = ++m_started;
    try {
        const int count = co_await countPendingSuggestions(data->tables, m_userId);
        if (!self || ticket < m_applied)
            co_return;
        m_applied = ticket;
        if (count != m_count) {
            m_count = count;
            Q_EMIT countChanged();
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Error counting pending suggestions:" << error.what();
    }
}

QCoro::Task<void> PendingSuggestions::clearStaleFocus()
{
    // The local copy keeps the data alive through the await even if setUser() replaces it. This
    // object needs no guard here, as none of its members are used afterwards.
    const std::shared_ptr<BoardData> data = m_data;
    if (!data || m_userId.isEmpty())
        co_return;
    try {
        data::TableQuery target(QStringLiteral("user_states"));
        target.eq(QStringLiteral("user_id"), m_userId);
        QJsonObject cleared;
        for (const char *column : {"focused_suggestion_id", "focused_at", "action_buttons"})
            cleared.insert(QLatin1String(column), QJsonValue::Null);
        co_await data->tables.update(std::move(target), std::move(cleared));
        qCInfo(lcInbox) << "Cleared stale user state on page mount/reload";
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Could not clear user state on mount:" << error.what();
    }
}

} // namespace tarvexa
