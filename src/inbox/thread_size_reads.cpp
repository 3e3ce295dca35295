/*
 * Collects thread ids, reads their metadata in batches and writes the results into the CardContext
 * held by BoardContents. Ids come in through read(), which starts a batch directly, or shown(),
 * which queues them for a zero-interval timer; both end in readBatch(). The two paths share
 * m_asked, so an id already requested is skipped until forget(), setSource() or a failed read
 * removes it.
 */
#include "inbox/thread_size_reads.h"

#include "board/board_data.h"
#include "board/card_context.h"
#include "core/logging.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/thread_reads.h"

#include <QPointer>

namespace tarvexa {

ThreadSizeReads::ThreadSizeReads(BoardContents &contents, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(0);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        // Emptied before the read starts, so cards shown during it fill a fresh queue. It can
        // already be empty if setSource() cleared it while the timer was pending.
        QStringList threads = std::exchange(m_queued, {});
        if (!threads.isEmpty())
            readBatch(std::move(threads));
    });
}

void ThreadSizeReads::setSource(std::shared_ptr<BoardData> data, QString userId)
{
    m_data = std::move(data);
    m_userId = std::move(userId);
    m_asked.clear();
    m_queued.clear();
}

QStringList ThreadSizeReads::firstScreenThreads() const
{
    QStringList threads;
    for (const data::Board &board : m_contents.boards()) {
        const BoardColumn *column = m_contents.column(board.id);
        if (!column)
            continue;
        const QList<data::Email> &rows = column->cards()->rows();
        // Rows without a thread id still use up a place: if 2 of the first 20 rows lack one, the
        // column gives 18 ids.
        for (qsizetype i = 0; i < rows.size() && i < kFirstScreenCards; ++i) {
            if (!rows.at(i).threadId.isEmpty())
                threads.append(rows.at(i).threadId);
        }
    }
    return threads;
}

void ThreadSizeReads::shown(const QString &threadId)
{
    if (threadId.isEmpty() || !m_data || m_asked.contains(threadId))
        return;
    m_asked.insert(threadId);
    m_queued.append(threadId);
    m_batch.start();
}

void ThreadSizeReads::forget()
{
    m_asked.clear();
}

QCoro::Task<void> ThreadSizeReads::read(QStringList threadIds)
{
    QStringList wanted;
    for (const QString &thread : std::as_const(threadIds)) {
        if (!thread.isEmpty() && !m_asked.contains(thread)) {
            // Marked before the await, so a repeat in the list or a card shown meanwhile does not
            // ask again.
            m_asked.insert(thread);
            wanted.append(thread);
        }
    }
    if (!wanted.isEmpty())
        co_await readBatch(std::move(wanted));
}

QCoro::Task<void> ThreadSizeReads::readBatch(QStringList threadIds)
{
    QPointer<ThreadSizeReads> self(this);
    // This copy keeps the BoardData and its tables alive across the await even if setSource()
    // replaces m_data.
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    ++m_running;
    try {
        ThreadMeta meta = co_await readThreadMeta(data->tables, m_userId, threadIds);
        if (!self)
            co_return;
        CardContext &context = m_contents.editContext();
        for (const QString &thread : std::as_const(threadIds)) {
            // A thread missing from the answer gets a count of 0.
            context.threadCounts.insert(thread, meta.counts.value(thread));
            if (meta.replied.contains(thread))
                context.repliedThreads.insert(thread);
            else
                context.repliedThreads.remove(thread);
        }
        m_contents.contextChanged();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Asked again when its card is next shown or the board is read again.
        for (const QString &thread : std::as_const(threadIds))
            m_asked.remove(thread);
        qCWarning(lcInbox) << "Error loading thread info:" << error.what();
    }
    // Of two overlapping batches only the last to finish can emit, and not while queued threads
    // wait on the timer.
    if (--m_running == 0 && !m_batch.isActive())
        Q_EMIT settled();
}

} // namespace tarvexa
