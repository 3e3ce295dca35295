#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardAccess;
class ThreadEntryModel;

namespace compose {
class ConversationAccess;
}

// The tags of the open thread's messages: what each one carries, shown on its entry and kept
// in step with the board's cards, the user's tags to offer for it, and adding or removing one.
// Every change goes through the board, so the cards and the entries never disagree.
class ConversationTags : public QObject
{
    Q_OBJECT
public:
    ConversationTags(BoardAccess &board, const compose::ConversationAccess &conversation, ThreadEntryModel &entries,
                     QObject *parent = nullptr);

    // Every tag of the user, as {id, name, color}.
    QVariantList allTags() const;
    // The user's tags matching the query that the entry does not carry yet.
    QVariantList suggestions(const QString &emailId, const QString &query) const;
    // Shows the board's tags of each message of the thread on its entry.
    void publish();

    void add(const QString &tagId, const QString &emailId);
    void remove(const QString &tagId, const QString &emailId);
    QCoro::Task<void> addTask(QString tagId, QString emailId);
    QCoro::Task<void> removeTask(QString tagId, QString emailId);

Q_SIGNALS:
    // The entries show other tags.
    void changed();

private:
    BoardAccess &m_board;
    const compose::ConversationAccess &m_conversation;
    ThreadEntryModel &m_entries;
};

} // namespace tarvexa
