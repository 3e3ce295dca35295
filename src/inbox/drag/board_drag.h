#pragma once

#include "inbox/drag/drag_geometry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

class QQuickItem;
Q_MOC_INCLUDE(<QtQuick/QQuickItem>)

namespace tarvexa {

class BoardColumn;
class BoardOperations;
class DropColumn;

// A card held with the mouse in the wide layout, from the press to the end of its release:
// click or drag, where its placeholder stands, the sideways auto-scroll, and what the drop
// stores. The view feeds it pointer positions in window coordinates; the column models hold
// the placeholder, so a column always shows its cards in the order they would be stored.
class BoardDrag : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool releasing READ releasing NOTIFY activeChanged)
    Q_PROPERTY(bool moved READ moved NOTIFY movedChanged)
    Q_PROPERTY(QString emailId READ emailId NOTIFY activeChanged)
    Q_PROPERTY(QString startBoardId READ startBoardId NOTIFY activeChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY activeChanged)
    Q_PROPERTY(QRectF cardRect READ cardRect NOTIFY cardRectChanged)
    Q_PROPERTY(qreal autoScrollSpeed READ autoScrollSpeed NOTIFY autoScrollSpeedChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(QQuickItem *layer READ layer WRITE setLayer NOTIFY layerChanged)
public:
    static constexpr int kReleaseMs = 300;
    static constexpr int kCrossColumnDelayMs = 500;
    static constexpr int kRecentlyMovedMs = 1000;

    BoardDrag(BoardOperations &board, QObject *parent = nullptr);
    ~BoardDrag() override;

    bool active() const { return m_active; }
    bool releasing() const { return m_releasing; }
    bool moved() const { return m_didMove; }
    QString emailId() const { return m_emailId; }
    QString startBoardId() const { return m_startBoardId; }
    QVariantMap card() const { return m_card; }
    QRectF cardRect() const { return m_cardRect; }
    qreal autoScrollSpeed() const { return m_speed; }
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    QQuickItem *layer() const;
    void setLayer(QQuickItem *layer);

    // The column grids, one per column card area shown in the wide layout.
    void registerGrid(const QString &boardId, DropColumn *grid);
    void unregisterGrid(const QString &boardId, DropColumn *grid);
    bool hasGrid(const QString &boardId) const { return m_grids.contains(boardId); }
    QList<drag_geometry::ColumnArea> areas() const;
    // Every grid, or one, lays its cards out again now.
    void relayoutGrids();
    void relayoutGrid(const QString &boardId);

    // A press on a card body; false when no drag may start there (Sent, marking mode, narrow
    // layout, a column without a grid, an earlier drop still being stored), and the view
    // treats the press as a click. `cardRect`
    // is the card's place in the window.
    Q_INVOKABLE bool press(const QString &emailId, const QString &boardId, QPointF point, QRectF cardRect);
    // An earlier drop is still being stored: a press now neither drags nor opens, since the
    // card under it may be about to move.
    Q_INVOKABLE bool storing() const { return m_dropsPending > 0; }
    Q_INVOKABLE void move(QPointF point);
    // The pointer let go (or the window took the pointer away).
    Q_INVOKABLE void release();
    // The row scrolled under the held card; the card may now cover another slot.
    Q_INVOKABLE void boardScrolled();

    // Drags into and out of shared columns go through the shares: `move` places or removes
    // the card there and answers every id it touched. Until one is set, shared columns neither
    // give nor take cards.
    using SharedMove = std::function<QCoro::Task<QStringList>(QString emailId, QString fromBoardId, QString toBoardId)>;
    void setSharedMoves(SharedMove move) { m_sharedMove = std::move(move); }
    bool handlesSharedMoves() const { return bool(m_sharedMove); }
    // The same move for a pick outside a drag; the ids it touched.
    QCoro::Task<QStringList> moveThroughShare(QString emailId, QString fromBoardId, QString toBoardId);
    bool acceptsDrags(const BoardColumn &column) const;

    // Ids that just left a column; change events about them are stale.
    bool recentlyMoved(const QString &emailId) const { return m_recentlyMoved.contains(emailId); }

Q_SIGNALS:
    void activeChanged();
    void movedChanged();
    void cardRectChanged();
    void autoScrollSpeedChanged();
    void windowWidthChanged();
    void layerChanged();
    // A drop has been handled completely (stored, or given up).
    void dropFinished();

private:
    void sortCheck();
    void moveTo(const drag_geometry::DropSlot &slot);
    QRectF slotRect(const drag_geometry::DropSlot &slot) const;
    void setSpeed(qreal speed);
    void setCardRect(const QRectF &rect);
    void endRelease();
    QCoro::Task<void> handleDrop(QString emailId, QString fromBoardId, drag_geometry::DropSlot slot, bool moved);
    void forgetLater(const QStringList &ids);
    bool storesOrder(const QString &boardId) const;

    BoardOperations &m_board;
    QHash<QString, DropColumn *> m_grids;
    QPointer<QQuickItem> m_layer;
    bool m_active = false;
    bool m_releasing = false;
    bool m_didMove = false;
    QString m_emailId;
    QString m_startBoardId;
    drag_geometry::DropSlot m_slot;
    QVariantMap m_card;
    QPointF m_start;
    QPointF m_grabOffset;
    QRectF m_cardRect;
    qreal m_speed = 0;
    qreal m_windowWidth = 0;
    drag_geometry::SortPacer m_pacer;
    QElapsedTimer m_clock;
    QTimer m_releaseTimer;
    QSet<QString> m_recentlyMoved;
    int m_dropsPending = 0;
    SharedMove m_sharedMove;
};

} // namespace tarvexa
