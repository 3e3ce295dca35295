/*
 * Reads conversation facts for the board from the e-mail and suggestion tables, with each query
 * limited to one user. Thread metadata is fetched in chunks that run concurrently and are merged
 * into one result, while drafts and suggestions take a single query each. The coroutines hold the
 * table client by reference, so it must outlive them.
 */
#include "inbox/thread_reads.h"

#include "services/data/table_client.h"
#include "services/data/table_query.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>
#include <vector>

namespace tarvexa {

namespace {

// Ids per read, so that a full board never builds a URL longer than proxies accept.
constexpr qsizetype kThreadsPerRead = 100;

QCoro::Task<QJsonArray> readThreadRows(data::TableClient &tables, QString userId, QStringList threadIds)
{
    data::TableQuery query(QStringLiteral("emails"));
    query.select(QStringLiteral("id,thread_id,created_internal,is_sent"))
        .in(QStringLiteral("thread_id"), threadIds)
        .eq(QStringLiteral("user_id"), userId);
    co_return co_await tables.select(std::move(query));
}

} // namespace

// Several drafts in one thread collapse into one set entry, and rows without a thread id are
// skipped.
QCoro::Task<QSet<QString>> readDraftThreads(data::TableClient &tables, QString userId)
{
    data::TableQuery query(QStringLiteral("emails"));
    query.select(QStringLiteral("thread_id"))
        .is(QStringLiteral("is_draft"), data::TableQuery::IsValue::True)
        .eq(QStringLiteral("user_id"), userId);
    const QJsonArray rows = co_await tables.select(std::move(query));
    QSet<QString> threads;
    for (const QJsonValue &row : rows) {
        const QString thread = row.toObject().value(QStringLiteral("thread_id")).toString();
        if (!thread.isEmpty())
            threads.insert(thread);
    }
    co_return threads;
}

QCoro::Task<ThreadMeta> readThreadMeta(data::TableClient &tables, QString userId, QStringList threadIds)
{
    // A repeated id could land in two chunks, and its messages would then be counted twice.
    threadIds.removeDuplicates();
    threadIds.removeAll(QString());
    // Side by side, as the tags are: one round trip for a large board rather than one per
    // hundred threads. A failure is reported once every read has ended.
    std::vector<QCoro::Task<QJsonArray>> reads;
    // Each task starts running when it is created, so the loop puts the reads in flight together.
    // With 250 ids the chunks hold 100, 100 and 50; with none, no read is made and the result is
    // empty.
    for (qsizetype first = 0; first < threadIds.size(); first += kThreadsPerRead)
        reads.push_back(readThreadRows(tables, userId, threadIds.mid(first, kThreadsPerRead)));
    ThreadMeta meta;
    std::exception_ptr failure;
    for (auto &read : reads) {
        QJsonArray rows;
        try {
            rows = co_await std::move(read);
        } catch (...) {
            // Only the first failure is kept. The loop goes on so that the remaining reads finish
            // before the function leaves.
            if (!failure)
                failure = std::current_exception();
            continue;
        }
        for (const QJsonValue &value : std::as_const(rows)) {
            const QJsonObject row = value.toObject();
            const QString thread = row.value(QStringLiteral("thread_id")).toString();
            // A missing key starts at 0, so the first row of a thread makes its count 1.
            meta.counts[thread] += 1;
            if (row.value(QStringLiteral("created_internal")).toBool()
                || row.value(QStringLiteral("is_sent")).toBool())
                meta.replied.insert(thread);
        }
    }
    // One failed chunk fails the whole call, because partial counts would look like real ones.
    if (failure)
        std::rethrow_exception(failure);
    co_return meta;
}

QCoro::Task<int> countPendingSuggestions(data::TableClient &tables, QString userId)
{
    data::TableQuery query(QStringLiteral("suggestions"));
    query.eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("status"), QStringLiteral("pending"));
    co_return int(co_await tables.count(std::move(query)));
}

} // namespace tarvexa
