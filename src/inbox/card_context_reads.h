#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa {

class BoardContents;
struct BoardData;

// What the cards the user can see show beside their own e-mail, read as they come into view:
// their tags and their thread's size and replied mark. What the load costs then follows the
// screen, not the mailbox. The first screen of every column is read with the load; a card that
// a column's view makes later (a tall window, a scroll) asks for itself, and the cards asked
// for within one turn of the event loop are read together.
class CardContextReads : public QObject
{
    Q_OBJECT
public:
    // Cards per column read with the load: more than a column shows on a tall screen with the
    // view's cache above and below.
    static constexpr int kFirstScreenCards = 20;

    explicit CardContextReads(BoardContents &contents, QObject *parent = nullptr);

    void setSource(std::shared_ptr<BoardData> data, QString userId);

    // The first cards of every column, in the order they are shown.
    QStringList firstScreenThreads() const;
    QStringList firstScreenEmailIds() const;

    // A new load: every card is asked for anew.
    void reset();
    // The tags of these cards are being read by the load.
    void tagsAsked(const QStringList &emailIds);

    // Reads the sizes of these threads now, unless they were read since the last
    // forgetThreads(). Reports its own failures (the cards then show no size).
    QCoro::Task<void> readThreads(QStringList threadIds);

    // A card is on screen.
    void shown(const QString &emailId, const QString &threadId);

    // The thread sizes read may be out of date (the columns were read again): the next read of
    // a thread goes to the table again. Sizes already shown stay until then.
    void forgetThreads();

private:
    QCoro::Task<void> readThreadBatch(QStringList threadIds);
    QCoro::Task<void> readTagBatch(QStringList emailIds);

    BoardContents &m_contents;
    std::shared_ptr<BoardData> m_data;
    QString m_userId;
    QSet<QString> m_askedThreads;
    QSet<QString> m_askedTags;
    QStringList m_queuedThreads;
    QStringList m_queuedTags;
    QTimer m_batch;
};

} // namespace tarvexa
