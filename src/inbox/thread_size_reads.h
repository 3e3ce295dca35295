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

// The thread sizes (and replied marks) of the cards the user can see, read as they come into
// view: what the load costs then follows the screen, not the mailbox. The first screen of
// every column is read with the load; a card that a column's view makes later (a tall
// window, a scroll) asks for its thread, and the threads asked for within one turn of the
// event loop are read together.
class ThreadSizeReads : public QObject
{
    Q_OBJECT
public:
    // Cards per column read with the load: more than a column shows on a tall screen with the
    // view's cache above and below.
    static constexpr int kFirstScreenCards = 20;

    explicit ThreadSizeReads(BoardContents &contents, QObject *parent = nullptr);

    void setSource(std::shared_ptr<BoardData> data, QString userId);

    // The first cards of every column, in the order they are shown.
    QStringList firstScreenThreads() const;

    // Reads these threads now, unless they were read since the last forget(). Reports its
    // own failures (the cards then show no size).
    QCoro::Task<void> read(QStringList threadIds);

    // A card of this thread is on screen.
    void shown(const QString &threadId);

    // What was read may be out of date (the columns were read again): the next read of a thread
    // goes to the table again. Sizes already shown stay until then.
    void forget();

    bool busy() const { return m_running > 0 || m_batch.isActive(); }

Q_SIGNALS:
    // Every read asked for so far has been answered.
    void settled();

private:
    QCoro::Task<void> readBatch(QStringList threadIds);

    BoardContents &m_contents;
    std::shared_ptr<BoardData> m_data;
    QString m_userId;
    QSet<QString> m_asked;
    QStringList m_queued;
    QTimer m_batch;
    int m_running = 0;
};

} // namespace tarvexa
