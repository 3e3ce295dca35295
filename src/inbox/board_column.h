#pragma once

#include "services/data/board.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("inbox/board_column_model.h")
Q_MOC_INCLUDE("inbox/column_read_state.h")

namespace tarvexa {

class BoardColumnModel;
class ColumnReadState;
struct CardContext;

// One column of the board: its board, its cards and paging state, and where the page's
// layout puts it. Columns live as long as the page, keyed by board id, so a new load or a
// refresh updates the column the view already shows.
class BoardColumn : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(QString boardId READ boardId CONSTANT)
    Q_PROPERTY(QString slug READ slug NOTIFY boardChanged)
    Q_PROPERTY(QString name READ name NOTIFY boardChanged)
    // Catalog key of the title when the column has a fixed one ("new"), else empty.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY boardChanged)
    Q_PROPERTY(QString color READ color NOTIFY boardChanged)
    Q_PROPERTY(bool shared READ shared NOTIFY boardChanged)
    Q_PROPERTY(bool system READ system NOTIFY boardChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY boardChanged)
    Q_PROPERTY(tarvexa::BoardColumnModel *cards READ cards CONSTANT)
    Q_PROPERTY(tarvexa::ColumnReadState *readState READ readState CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY pagingChanged)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pagingChanged)
    Q_PROPERTY(qreal width READ width NOTIFY layoutChanged)
    Q_PROPERTY(bool minimised READ minimised NOTIFY layoutChanged)
    Q_PROPERTY(bool active READ active NOTIFY layoutChanged)
    Q_PROPERTY(bool disabled READ disabled NOTIFY layoutChanged)
    Q_PROPERTY(int markedAbove READ markedAbove NOTIFY markedChanged)
    Q_PROPERTY(int markedBelow READ markedBelow NOTIFY markedChanged)
public:
    static constexpr qreal kCardHeight = 112;
    static constexpr qreal kCardGap = 8;
    // Distance to the bottom of the card area below which the next page is read.
    static constexpr qreal kPagingDistance = 100;

    BoardColumn(const data::Board &board, const CardContext *context, QObject *parent = nullptr);

    const data::Board &board() const { return m_board; }
    void setBoard(const data::Board &board);
    QString boardId() const { return m_board.id; }
    QString slug() const { return m_board.slug; }
    QString name() const { return m_board.name; }
    QString titleKey() const;
    QString color() const;
    bool shared() const;
    bool system() const;
    bool sent() const;
    BoardColumnModel *cards() const { return m_cards; }
    ColumnReadState *readState() const { return m_readState; }

    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    // -1: a system column not read yet.
    int pageIndex() const { return m_pageIndex; }
    void setPaging(bool hasMore, int pageIndex);
    void setLoadingMore(bool loading);

    qreal width() const { return m_width; }
    bool minimised() const { return m_minimised; }
    bool active() const { return m_active; }
    bool disabled() const { return m_disabled; }
    void setLayout(qreal width, bool minimised, bool active, bool disabled);

    int markedAbove() const { return m_markedAbove; }
    int markedBelow() const { return m_markedBelow; }
    // Re-counts the marked cards outside the last known viewport.
    void recountMarked();

    // Every scroll of the card area: reads the next page near the bottom and re-counts the
    // marked cards scrolled out of sight.
    Q_INVOKABLE void viewportChanged(qreal contentY, qreal viewHeight, qreal contentHeight);
    // Asks the view to glide the card to the middle of the card area; false when the card is not
    // in this column or the column has not been laid out yet.
    bool scrollCardToMiddle(const QString &emailId);

Q_SIGNALS:
    void boardChanged();
    void pagingChanged();
    void layoutChanged();
    void markedChanged();
    void nearEnd(const QString &boardId);
    // Scroll offset of the card area, from its top, the view should glide to.
    void scrollToRequested(qreal contentY);

private:
    data::Board m_board;
    const CardContext *m_context;
    BoardColumnModel *m_cards;
    ColumnReadState *m_readState;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    int m_pageIndex = -1;
    qreal m_width = 0;
    bool m_minimised = false;
    bool m_active = false;
    bool m_disabled = false;
    int m_markedAbove = 0;
    int m_markedBelow = 0;
    qreal m_viewTop = 0;
    qreal m_viewHeight = 0;
    qreal m_contentHeight = 0;
};

} // namespace tarvexa
