/*
 * Reduces the user's rows in emails to marks per thread: draft, message count, answered. The two
 * loaders are coroutines that build their result in locals, replace the stored one after the read
 * and then signal. setDraftThread edits the draft set between reads, until the next load
 * overwrites it. The map getters copy the results into the form QML can read.
 */
#include "inbox/live/thread_info.h"

#include "core/logging.h"
#include "services/data/table_client.h"
#include "services/data/table_query.h"

#include <QJsonObject>
#include <QPointer>

#include <exception>

namespace tarvexa {

// For threads A and B and two rows of A, one of them sent, counts are A 2 and B 0, and replied is
// true for A and false for B.
ThreadSummary shapeThreadSummary(const QStringList &threadIds, const QJsonArray &rows)
{
    ThreadSummary meta;
    for (const QString &thread : threadIds) {
        meta.counts.insert(thread, 0);
        meta.replied.insert(thread, false);
    }
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString thread = row.value(QStringLiteral("thread_id")).toString();
        // The keys seeded above double as the filter: without this check, operator[] would add
        // threads nobody asked for, including an empty one for rows without a thread_id.
        if (!meta.counts.contains(thread))
            continue;
        meta.counts[thread] += 1;
        if (row.value(QStringLiteral("created_internal")).toBool() || row.value(QStringLiteral("is_sent")).toBool())
            meta.replied[thread] = true;
    }
    return meta;
}

ThreadInfo::ThreadInfo(data::TableClient &tables, QObject *parent)
    : QObject(parent)
    , m_tables(tables)
{
}

// Only threads with a draft appear as keys, so a missing key means no draft.
QVariantMap ThreadInfo::draftThreadsMap() const
{
    QVariantMap out;
    for (const QString &thread : m_drafts)
        out.insert(thread, true);
    return out;
}

QVariantMap ThreadInfo::threadCountsMap() const
{
    QVariantMap out;
    for (auto it = m_meta.counts.cbegin(); it != m_meta.counts.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QVariantMap ThreadInfo::repliedThreadsMap() const
{
    QVariantMap out;
    for (auto it = m_meta.replied.cbegin(); it != m_meta.replied.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// The id is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> ThreadInfo::loadDraftThreads(QString userId)
{
    QPointer<ThreadInfo> self(this);
    QSet<QString> drafts;
    try {
        data::TableQuery query(QStringLiteral("emails"));
        query.select(QStringLiteral("thread_id"))
            .is(QStringLiteral("is_draft"), data::TableQuery::IsValue::True)
            .eq(QStringLiteral("user_id"), userId);
        const QJsonArray rows = co_await m_tables.select(std::move(query));
        for (const QJsonValue &row : rows) {
            const QString thread = row.toObject().value(QStringLiteral("thread_id")).toString();
            if (!thread.isEmpty())
                drafts.insert(thread);
        }
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load draft threads:" << error.what();
        drafts.clear();
    }
    // The object may have been destroyed while the read was under way, so members are touched only
    // after this check.
    if (!self)
        co_return;
    m_drafts = std::move(drafts);
    Q_EMIT draftThreadsChanged();
}

QCoro::Task<void> ThreadInfo::loadThreadMeta(QString userId, QStringList threadIds)
{
    threadIds.removeDuplicates();
    threadIds.removeAll(QString());
    if (threadIds.isEmpty())
        co_return;
    QPointer<ThreadInfo> self(this);
    ThreadSummary meta;
    try {
        data::TableQuery query(QStringLiteral("emails"));
        query.select(QStringLiteral("id,thread_id,created_internal,is_sent"))
            .in(QStringLiteral("thread_id"), threadIds)
            .eq(QStringLiteral("user_id"), userId);
        const QJsonArray rows = co_await m_tables.select(std::move(query));
        meta = shapeThreadSummary(threadIds, rows);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load thread information:" << error.what();
        meta = ThreadSummary();
    }
    if (!self)
        co_return;
    // The whole summary is replaced, not merged: threads left out of this call lose their counts,
    // so pass all the threads that are to be shown.
    m_meta = std::move(meta);
    Q_EMIT threadMetaChanged();
}

void ThreadInfo::setDraftThread(const QString &threadId, bool hasDraft)
{
    // The comparison covers both repeats, adding a mark that is there and removing one that is
    // not; neither emits a signal.
    if (threadId.isEmpty() || m_drafts.contains(threadId) == hasDraft)
        return;
    if (hasDraft)
        m_drafts.insert(threadId);
    else
        m_drafts.remove(threadId);
    Q_EMIT draftThreadsChanged();
}

} // namespace tarvexa
