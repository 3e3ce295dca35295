#include "services/data/email_table.h"

#include "core/logging.h"
#include "services/data/conversation_dedup.h"
#include "services/data/data_error.h"
#include "services/data/off_thread.h"
#include "services/data/row_parsing.h"
#include "services/data/table_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <vector>

namespace tarvexa::data {

namespace {

const QString kEmails = QStringLiteral("emails");
const QString kIsDraft = QStringLiteral("is_draft");

// The rows of a conversation that a move takes along: every message but the drafts, which the
// Drafts column alone shows (elsewhere they are dropped from the column, so a moved draft would
// be lost from sight).
TableQuery &movableRowsOfThread(TableQuery &query, const QString &threadId)
{
    return query.eq(QStringLiteral("thread_id"), threadId).isNot(kIsDraft, TableQuery::IsValue::True);
}

} // namespace

EmailTable::EmailTable(TableClient &client)
    : m_client(client)
{
}

// The parameters are taken by value because the coroutine outlives the caller's expression; a
// reference to a temporary would dangle after the first suspension.
QCoro::Task<ColumnPage> EmailTable::fetchEmailsByBoard(QString boardId, int page, ColumnOptions options)
{
    TableQuery query(kEmails);
    query.select(standardEmailColumns());
    if (options.isSentBoard) {
        // Sent messages are picked by their flag, not by board, so boardId plays no part in this
        // query and appears only in the error log.
        query.is(QStringLiteral("is_sent"), TableQuery::IsValue::True)
            .order(QStringLiteral("internal_date"), TableQuery::Direction::Descending);
    } else {
        query.eq(QStringLiteral("board_id"), boardId);
        if (options.chronological)
            query.order(QStringLiteral("internal_date"), TableQuery::Direction::Descending);
        else
            query.order(QStringLiteral("board_position"));
    }

    ColumnPage result;
    try {
        const QByteArray body = co_await m_client.selectAllBytes(std::move(query));
        // A large board is megabytes of rows: parsed beside the window, not in its thread.
        // (Named first: GCC 12 destroys a temporary inside a co_await expression twice.)
        auto parse = [body, page, options] { return processColumn(body, page, options); };
        // The lambda owns copies of what it uses, so the worker does not depend on this
        // coroutine's locals. body is also still needed below for the draft log.
        result = co_await offThread(std::move(parse));
        // This parses the body a second time, on top of the page already built, hence the check
        // that debug logging is on.
        if (options.isDraftsBoard && lcData().isDebugEnabled()) {
            // Rows carry message text, so they go to the debug level only.
            for (const QJsonValue &row : parseRowArray(body)) {
                qCDebug(lcData).noquote() << "fetchEmailsByBoard: draft row"
                                          << QString::fromUtf8(QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact));
            }
        }
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching emails by board:" << error.message() << boardId;
        throw;
    }
    if (!options.isSentBoard) {
        qCInfo(lcData).noquote() << "fetchEmailsByBoard: boardId=" << boardId
                                 << "isDraftsBoard=" << options.isDraftsBoard << "rows=" << result.rowCount;
    }
    co_return result;
}

QCoro::Task<QStringList> EmailTable::moveEmailToBoard(QString emailId, QString boardId, qint64 position)
{
    QJsonObject changes;
    changes.insert(QStringLiteral("board_id"), boardId);
    changes.insert(QStringLiteral("board_position"), position);

    QString threadId;
    bool isDraft = false;
    try {
        TableQuery query(kEmails);
        query.select(QStringLiteral("thread_id,is_draft")).eq(QStringLiteral("id"), emailId);
        const Email row = Email::fromJson(co_await m_client.selectSingle(std::move(query)));
        threadId = row.threadId;
        isDraft = row.isDraft;
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching email for thread:" << error.message();
        throw;
    }

    if (threadId.isEmpty()) {
        try {
            TableQuery target(kEmails);
            target.eq(QStringLiteral("id"), emailId);
            co_await m_client.update(std::move(target), changes);
        } catch (const DataError &error) {
            qCCritical(lcData).noquote() << "Error moving email to board:" << error.message();
            throw;
        }
        co_return QStringList{emailId};
    }

    QStringList ids;
    try {
        TableQuery query(kEmails);
        query.select(QStringLiteral("id"));
        movableRowsOfThread(query, threadId);
        for (const Email &row : recordsFrom<Email>(co_await m_client.select(std::move(query))))
            ids.append(row.id);
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching thread emails:" << error.message();
        throw;
    }
    try {
        TableQuery target(kEmails);
        movableRowsOfThread(target, threadId);
        co_await m_client.update(std::move(target), changes);
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error moving thread to board:" << error.message();
        throw;
    }
    if (ids.isEmpty() && !isDraft)
        ids.append(emailId);
    co_return ids;
}

// Has no error handling of its own: a failure surfaces when updateEmailPositions awaits the task,
// and is logged there.
QCoro::Task<> EmailTable::writePosition(QString boardId, QString emailId, qint64 position)
{
    TableQuery target(kEmails);
    target.eq(QStringLiteral("id"), emailId);
    QJsonObject changes;
    changes.insert(QStringLiteral("board_id"), boardId);
    changes.insert(QStringLiteral("board_position"), position);
    co_await m_client.update(std::move(target), std::move(changes));
}

// Writes the given order as positions spaced kPositionStep apart: the first id gets 0, the third 2
// * kPositionStep. Ids that are not in the list keep their old positions.
QCoro::Task<> EmailTable::updateEmailPositions(QString boardId, QStringList emailIds)
{
    if (emailIds.isEmpty())
        co_return;
    qCInfo(lcData).noquote() << "updateEmailPositions: Setting sparse positions for board" << boardId
                             << "count=" << emailIds.size();

    // Batches run one after another, which limits the requests in flight to kPositionBatch.
    // Positions use the index in the full list, not in the batch, so the order continues across
    // batch borders.
    for (qsizetype start = 0; start < emailIds.size(); start += kPositionBatch) {
        const qsizetype end = std::min<qsizetype>(emailIds.size(), start + kPositionBatch);
        // Each task starts at once and runs up to its reply, so the whole batch is in flight
        // before the first answer is awaited.
        std::vector<QCoro::Task<>> batch;
        batch.reserve(end - start);
        for (qsizetype i = start; i < end; ++i)
            batch.push_back(writePosition(boardId, emailIds.at(i), qint64(i) * kPositionStep));
        std::exception_ptr failure;
        // Each task is awaited even after one has failed, so no request of the batch is abandoned
        // midway. Only the first failure is kept for the caller.
        for (QCoro::Task<> &task : batch) {
            try {
                co_await task;
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        // A failure ends the work before the next batch starts, but positions already written
        // stay, so the board may hold a mix of old and new ones. Rethrowing inside the try lets a
        // DataError be logged; other exceptions pass through without a log line.
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const DataError &error) {
                qCCritical(lcData).noquote() << "Error updating email positions:" << error.message() << boardId;
                throw;
            }
        }
    }
    qCInfo(lcData).noquote() << "updateEmailPositions: Wrote" << emailIds.size() << "positions for board"
                             << boardId;
}

QCoro::Task<QList<Email>> EmailTable::fetchEmailThread(QString threadId)
{
    QList<Email> rows;
    try {
        TableQuery query(kEmails);
        query.select(QStringLiteral("*")).eq(QStringLiteral("thread_id"), threadId);
        // Bodies may be many megabytes: parsed on the thread pool, so the window keeps painting.
        QByteArray body = co_await m_client.selectBytes(std::move(query));
        auto parse = [body = std::move(body)] { return recordsFrom<Email>(parseRowArray(body)); };
        rows = co_await offThread(std::move(parse));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching thread:" << error.message();
        throw;
    }
    rows = dropRepeatedMessages(std::move(rows));
    std::stable_sort(rows.begin(), rows.end(), [](const Email &a, const Email &b) { return a.time > b.time; });
    co_return rows;
}

// Unlike the other reads, this one swallows a DataError after logging it: the caller gets nullopt
// and cannot tell a missing row from a failed request.
QCoro::Task<std::optional<Email>> EmailTable::fetchEmailById(QString id)
{
    try {
        TableQuery query(kEmails);
        query.select(QStringLiteral("*")).eq(QStringLiteral("id"), id);
        co_return Email::fromJson(co_await m_client.selectSingle(std::move(query)));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching email by ID:" << error.message();
    }
    co_return std::nullopt;
}

// Removes this one row; other messages of its thread stay.
QCoro::Task<> EmailTable::deleteEmail(QString id)
{
    try {
        TableQuery target(kEmails);
        target.eq(QStringLiteral("id"), id);
        co_await m_client.remove(std::move(target));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error deleting email:" << error.message();
        throw;
    }
}

QCoro::Task<> EmailTable::markRead(QString id)
{
    TableQuery target(kEmails);
    // Only the id comes back: the whole row holds the bodies, megabytes that nobody reads here.
    target.select(QStringLiteral("id")).eq(QStringLiteral("id"), id);
    QJsonObject changes;
    changes.insert(QStringLiteral("is_read_internal"), true);
    co_await m_client.update(std::move(target), std::move(changes));
}

QCoro::Task<QStringList> EmailTable::moveUserThreadToBoard(QString threadId, QString userId, QString boardId)
{
    TableQuery rows(kEmails);
    rows.select(QStringLiteral("id"));
    movableRowsOfThread(rows, threadId).eq(QStringLiteral("user_id"), userId);
    const QJsonArray found = co_await m_client.select(std::move(rows));
    QStringList ids;
    for (const QJsonValue &row : found)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    TableQuery target(kEmails);
    movableRowsOfThread(target, threadId).eq(QStringLiteral("user_id"), userId);
    QJsonObject changes;
    changes.insert(QStringLiteral("board_id"), boardId);
    co_await m_client.update(std::move(target), std::move(changes));
    co_return ids;
}

} // namespace tarvexa::data
