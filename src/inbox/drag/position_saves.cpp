/*
 * Gathers save requests per column behind a restartable timer, then writes the column's order and
 * wakes the callers that joined. Callers wait on a shared batch: it is pending until the timer
 * fires, then belongs to the running write, while later requests collect in a new one.
 */
#include "inbox/drag/position_saves.h"

#include "core/logging.h"

#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroSignal>

#include <exception>

namespace tarvexa {

// The callers that joined one write; they are released together when it has finished.
class PositionSaves::Batch : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

PositionSaves::PositionSaves(OrderReader reader, Writer writer, QObject *parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_writer(std::move(writer))
{
}

PositionSaves::~PositionSaves()
{
    // A column can hold two batches at once, one being written and one queued behind it.
    for (const Column &column : std::as_const(m_columns)) {
        if (column.writing)
            Q_EMIT column.writing->finished();
        if (column.pending)
            Q_EMIT column.pending->finished();
    }
}

bool PositionSaves::saving(const QString &boardId) const
{
    // `value` yields a default entry for an unknown column, so asking adds nothing to the hash.
    return m_columns.value(boardId).saving;
}

QCoro::Task<void> PositionSaves::save(QString boardId)
{
    Column &column = m_columns[boardId];
    if (column.saving) {
        // The order may have changed since the running write read it: it is written once more
        // when that write ends, and this caller waits for that.
        qCInfo(lcInbox) << "saveBoardPositions: Already saving";
        if (!column.pending)
            column.pending = std::make_shared<Batch>();
        const std::shared_ptr<Batch> next = column.pending;
        co_await qCoro(next.get(), &Batch::finished);
        co_return;
    }
    if (!column.timer) {
        column.timer = new QTimer(this);
        column.timer->setSingleShot(true);
        // Set once per column, so a later `setDebounce` reaches only columns that have no timer
        // yet.
        column.timer->setInterval(m_debounce);
        connect(column.timer, &QTimer::timeout, this, [this, boardId] { write(boardId); });
    }
    if (!column.pending)
        column.pending = std::make_shared<Batch>();
    // Restarts a running timer: with 100 ms, requests at 0 and 60 ms give one write at 160 ms.
    column.timer->start();
    const std::shared_ptr<Batch> batch = column.pending;
    co_await qCoro(batch.get(), &Batch::finished);
}

QCoro::Task<void> PositionSaves::write(QString boardId)
{
    QPointer<PositionSaves> self(this);
    // Detached before the order is read, so a request arriving during the write starts a new
    // batch.
    const std::shared_ptr<Batch> batch = std::exchange(m_columns[boardId].pending, nullptr);
    const std::optional<QStringList> order = m_reader(boardId);
    // With no order or an empty one nothing is written, but the callers are still released below.
    if (order && !order->isEmpty()) {
        Column &writing = m_columns[boardId];
        writing.saving = true;
        writing.writing = batch;
        try {
            co_await m_writer(boardId, *order);
            qCInfo(lcInbox).noquote() << "saveBoardPositions: Saved" << order->size() << "positions for board"
                                      << boardId;
        } catch (const std::exception &error) {
            qCWarning(lcInbox) << "Failed to save board positions:" << error.what();
        }
        // Gone meanwhile: its destructor has released this write's callers.
        if (!self)
            co_return;
        // Looked up again, since columns added during the wait may have rehashed the hash and
        // invalidated `writing`.
        Column &column = m_columns[boardId];
        column.saving = false;
        column.writing.reset();
        if (column.pending)
            column.timer->start();
    }
    if (batch)
        Q_EMIT batch->finished();
}

} // namespace tarvexa

#include "position_saves.moc"
