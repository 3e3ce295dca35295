#pragma once

#include "services/data/realtime_channel.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa::data {
class RealtimeClient;
struct PostgresChange;
}

namespace tarvexa {

class BoardAccess;

// The shared boards of the user's teams as columns after the user's own: read with every load
// of the board and every refresh, followed on the "shared-board-emails" channel, and filled and
// emptied by drags into and out of them.
class SharedColumns : public QObject
{
    Q_OBJECT
public:
    // Change events close together read their board once.
    static constexpr int kCoalesceMs = 50;

    explicit SharedColumns(BoardAccess &board, QObject *parent = nullptr);
    ~SharedColumns() override;

    QSet<QString> sharedBoardIds() const;
    const QHash<QString, QJsonObject> &sharedBoardsById() const { return m_boards; }
    bool subscribed() const { return !m_channel.isNull(); }

    // The shared columns and their cards; the channel when there is a board to follow.
    QCoro::Task<void> loadSharedBoards();
    // One change on the channel: a board the user does not see, or the echo of the user's own
    // drop, is ignored; otherwise that board is read again. True when a read was wanted.
    bool applyChange(const data::PostgresChange &change);
    // A read of the board waits for the events close together to pass.
    bool reloadPending(const QString &boardId) const { return m_reloadPending.contains(boardId); }
    // The board's e-mails read again; only the newest read started sets the column, so a
    // slower, older answer never replaces a newer one. True when this read set it.
    // Why a column is read: the words its failure is logged with.
    enum class ReadCause { Change, Load, Refresh };
    QCoro::Task<bool> reload(QString boardId, ReadCause cause = ReadCause::Change);
    // A drop into or out of a shared column; answers the ids it touched.
    QCoro::Task<QStringList> moveShared(QString emailId, QString fromBoardId, QString toBoardId);

Q_SIGNALS:
    void sharedBoardsLoaded();
    // A read of the board's e-mails set its column.
    void columnRead(const QString &boardId);

private:
    void subscribeSharedBoardEmails();
    void unsubscribe();
    void scheduleReload(const QString &boardId);
    QCoro::Task<void> reloadAll();
    QCoro::Task<void> rereadOwnColumn(QString boardId);

    BoardAccess &m_board;
    QHash<QString, QJsonObject> m_boards;
    std::unique_ptr<data::RealtimeClient> m_realtime;
    QPointer<data::RealtimeChannel> m_channel;
    QHash<QString, quint64> m_readTurn;
    QSet<QString> m_reloadPending;
    quint64 m_loadTurn = 0;
};

} // namespace tarvexa
