/*
 * Gathers the ids of cards as they appear and reads their tags and thread details in batches.
 * shown() queues an id the first time it is seen, a zero-interval timer sends both queues off
 * together, and the answers are written to BoardContents. The asked sets hold ids that are queued,
 * being read or already read, which keeps a card that scrolls in and out from causing a second
 * read. A failed read takes its ids out again so that they can be retried. readThreads() shares
 * the thread set but skips the queue and can be awaited.
 */
#include "inbox/card_context_reads.h"

#include "board/board_data.h"
#include "board/card_context.h"
#include "core/logging.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/thread_reads.h"

#include <QPointer>

namespace tarvexa {

CardContextReads::CardContextReads(BoardContents &contents, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
{
    // Starting a running timer only restarts it, so several calls to shown() in one turn end in a
    // single timeout.
    m_batch.setSingleShot(true);
    m_batch.setInterval(0);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        // The queues are emptied before the reads begin, so cards shown while those are running
        // form the next batch.
        QStringList threads = std::exchange(m_queuedThreads, {});
        QStringList tags = std::exchange(m_queuedTags, {});
        if (!threads.isEmpty())
            readThreadBatch(std::move(threads));
        if (!tags.isEmpty())
            readTagBatch(std::move(tags));
    });
}

void CardContextReads::setSource(std::shared_ptr<BoardData> data, QString userId)
{
    m_data = std::move(data);
    m_userId = std::move(userId);
    reset();
}

void CardContextReads::reset()
{
    // A timeout that is still pending finds both queues empty and does nothing.
    m_askedThreads.clear();
    m_askedTags.clear();
    m_queuedThreads.clear();
    m_queuedTags.clear();
}

QStringList CardContextReads::firstScreenThreads() const
{
    QStringList threads;
    for (const data::Board &board : m_contents.boards()) {
        const BoardColumn *column = m_contents.column(board.id);
        if (!column)
            continue;
        const QList<data::Email> &rows = column->cards()->rows();
        // The limit counts rows, not threads: a row without a thread id still uses one of the
        // twenty places, and two rows of one thread give its id twice, which readThreads() filters
        // out.
        for (qsizetype i = 0; i < rows.size() && i < kFirstScreenCards; ++i) {
            if (!rows.at(i).threadId.isEmpty())
                threads.append(rows.at(i).threadId);
        }
    }
    return threads;
}

QStringList CardContextReads::firstScreenEmailIds() const
{
    QStringList ids;
    for (const data::Board &board : m_contents.boards()) {
        const BoardColumn *column = m_contents.column(board.id);
        if (column)
            ids.append(column->cards()->emailIds().mid(0, kFirstScreenCards));
    }
    return ids;
}

void CardContextReads::tagsAsked(const QStringList &emailIds)
{
    for (const QString &id : emailIds)
        m_askedTags.insert(id);
}

void CardContextReads::shown(const QString &emailId, const QString &threadId)
{
    if (!m_data)
        return;
    if (!threadId.isEmpty() && !m_askedThreads.contains(threadId)) {
        m_askedThreads.insert(threadId);
        m_queuedThreads.append(threadId);
        m_batch.start();
    }
    if (!emailId.isEmpty() && !m_askedTags.contains(emailId)) {
        m_askedTags.insert(emailId);
        m_queuedTags.append(emailId);
        m_batch.start();
    }
}

void CardContextReads::forgetThreads()
{
    m_askedThreads.clear();
}

QCoro::Task<void> CardContextReads::readThreads(QStringList threadIds)
{
    QStringList wanted;
    for (const QString &thread : std::as_const(threadIds)) {
        if (!thread.isEmpty() && !m_askedThreads.contains(thread)) {
            // Marked inside the loop, so a repeated id is dropped as well: a, a, b becomes a, b.
            m_askedThreads.insert(thread);
            wanted.append(thread);
        }
    }
    if (!wanted.isEmpty())
        co_await readThreadBatch(std::move(wanted));
}

QCoro::Task<void> CardContextReads::readThreadBatch(QStringList threadIds)
{
    QPointer<CardContextReads> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    try {
        ThreadMeta meta = co_await readThreadMeta(data->tables, m_userId, threadIds);
        if (!self)
            co_return;
        CardContext &context = m_contents.editContext();
        for (const QString &thread : std::as_const(threadIds)) {
            // A thread missing from the answer gets the default count, so an older number does not
            // stay on its card.
            context.threadCounts.insert(thread, meta.counts.value(thread));
            if (meta.replied.contains(thread))
                context.repliedThreads.insert(thread);
            else
                context.repliedThreads.remove(thread);
        }
        // Signalled once after the loop, not once for each thread in the batch.
        m_contents.contextChanged();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Asked again when its card is next shown or the board is read again.
        for (const QString &thread : std::as_const(threadIds))
            m_askedThreads.remove(thread);
        qCWarning(lcInbox) << "Error loading thread info:" << error.what();
    }
}

QCoro::Task<void> CardContextReads::readTagBatch(QStringList emailIds)
{
    QPointer<CardContextReads> self(this);
    const std::shared_ptr<BoardData> data = m_data;
    if (!data)
        co_return;
    try {
        QHash<QString, QList<data::Tag>> tags = co_await data->tags.fetchTagsForEmails(emailIds);
        if (!self)
            co_return;
        // A card without tags is read too: it shows none, whatever it showed before.
        for (const QString &id : std::as_const(emailIds))
            if (!tags.contains(id))
                tags.insert(id, {});
        m_contents.mergeTags(tags);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Unmarked, so that the next shown() for these cards queues them again.
        for (const QString &id : std::as_const(emailIds))
            m_askedTags.remove(id);
        qCWarning(lcInbox) << "Error loading tags:" << error.what();
    }
}

} // namespace tarvexa
