#pragma once

#include "board/card_context.h"
#include "services/data/board.h"
#include "services/data/email.h"
#include "services/data/tag.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantMap>

namespace tarvexa {

class BoardColumn;

// The board as last read: every board, one column per board with its cards, the user's tags,
// and what cards read besides their own e-mail. The page's parts (loading, system columns,
// card actions, marks) share this one instance.
class BoardContents : public QObject
{
    Q_OBJECT
public:
    explicit BoardContents(QObject *parent = nullptr);

    const QList<data::Board> &boards() const { return m_boards; }
    // Takes the boards and their colours; columns are made when first asked for.
    void setBoards(QList<data::Board> boards);
    QVariantMap boardColors() const { return m_boardColors; }

    BoardColumn *column(const QString &boardId) const { return m_columnById.value(boardId); }
    // The user's own board with that slug (never a shared column), or none.
    BoardColumn *columnBySlug(const QString &slug) const;
    // The board's column, made when missing, with the board's latest fields.
    BoardColumn *ensureColumn(const data::Board &board);
    QList<BoardColumn *> allColumns() const { return m_columnById.values(); }
    int draftsCount() const;

    const data::Email *findEmail(const QString &emailId) const;
    // Every loaded e-mail id, in board order.
    QStringList loadedEmailIds() const;
    // The thread of every loaded card that has one.
    QStringList loadedThreadIds() const;
    void removeEverywhere(const QSet<QString> &ids);

    const QList<data::Tag> &allTags() const { return m_allTags; }
    void setAllTags(QList<data::Tag> tags) { m_allTags = std::move(tags); }

    const CardContext &context() const { return m_context; }
    // Changes go through here; contextChanged() then redraws the cards once.
    CardContext &editContext() { return m_context; }
    void mergeTags(const QHash<QString, QList<data::Tag>> &tags);
    void contextChanged();
    // Cards redraw their marks at once; the off-screen counts follow on the next call.
    void marksChanged();

Q_SIGNALS:
    void boardsChanged();
    void cardContextChanged();
    void draftsCountChanged();
    // A column scrolled near its end and has more to show.
    void moreWanted(const QString &boardId);
    // Cards left their columns outside a drag; the grids follow.
    void cardsRemoved();
    // A board got its column (columns are made when first asked for).
    void columnMade(tarvexa::BoardColumn *column);
    // A view shows this card (see BoardColumnModel::setCardShown).
    void cardShown(const QString &emailId, const QString &threadId);

private:
    QList<data::Board> m_boards;
    QHash<QString, BoardColumn *> m_columnById;
    QList<data::Tag> m_allTags;
    QVariantMap m_boardColors;
    CardContext m_context;
};

} // namespace tarvexa
