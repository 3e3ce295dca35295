#pragma once

#include "services/data/column_options.h"
#include "services/data/column_page.h"
#include "services/data/email.h"

#include <QList>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa::data {

class TableClient;

// The operations of the board on stored messages (table `emails`). Each reads the table
// anew; nothing is cached.
class EmailTable
{
public:
    static constexpr int kPositionStep = 1000;
    static constexpr int kPositionBatch = 50;

    explicit EmailTable(TableClient &client);

    QCoro::Task<ColumnPage> fetchEmailsByBoard(QString boardId, int page = 0, ColumnOptions options = {});
    // Moves the whole conversation of the message; answers the ids that moved. Drafts stay in
    // Drafts: a conversation changing column does not take the user's unfinished answer along.
    QCoro::Task<QStringList> moveEmailToBoard(QString emailId, QString boardId, qint64 position = 0);
    // Sparse positions (index × 1000) in batches of parallel updates, one batch at a time.
    QCoro::Task<> updateEmailPositions(QString boardId, QStringList emailIds);
    // Whole rows of a conversation without repeated provider messages, newest first.
    QCoro::Task<QList<Email>> fetchEmailThread(QString threadId);
    // Whole row; failures are logged and give nothing.
    QCoro::Task<std::optional<Email>> fetchEmailById(QString id);
    QCoro::Task<> deleteEmail(QString id);
    // The program's own read flag, set when the user read the message.
    QCoro::Task<> markRead(QString id);
    // Every message of the thread that belongs to the user, drafts left where they are, to the
    // board; the ids that moved.
    QCoro::Task<QStringList> moveUserThreadToBoard(QString threadId, QString userId, QString boardId);

private:
    QCoro::Task<> writePosition(QString boardId, QString emailId, qint64 position);

    TableClient &m_client;
};

} // namespace tarvexa::data
