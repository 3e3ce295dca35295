#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace tarvexa::data {
class TableClient;
}

namespace tarvexa {

// What cards show about a whole conversation, read with one query for all threads on the board.
struct ThreadMeta
{
    QHash<QString, int> counts;        // messages of the user in the thread, drafts included
    QSet<QString> replied;             // threads with a message written here or sent
};

// Threads of the user that hold a draft.
QCoro::Task<QSet<QString>> readDraftThreads(data::TableClient &tables, QString userId);
QCoro::Task<ThreadMeta> readThreadMeta(data::TableClient &tables, QString userId, QStringList threadIds);
// Suggestions still waiting for the user's answer.
QCoro::Task<int> countPendingSuggestions(data::TableClient &tables, QString userId);

} // namespace tarvexa
