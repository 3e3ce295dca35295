/*
 * Ties the board list, the columns and the shared card context together. ensureColumn makes
 * columns on demand, gives each a pointer to m_context and passes their signals on, so listeners
 * need not connect to every column. Lookups over m_boards follow board order; loops over
 * m_columnById also reach columns whose board has left the list, since setBoards removes none.
 */
#include "inbox/board_contents.h"

#include "board/column_kind.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"

namespace tarvexa {

BoardContents::BoardContents(QObject *parent)
    : QObject(parent)
{
}

void BoardContents::setBoards(QList<data::Board> boards)
{
    m_boards = std::move(boards);
    m_boardColors.clear();
    for (const data::Board &board : std::as_const(m_boards)) {
        if (board.color.isEmpty())
            continue;
        // A shared board with id "b7" and slug "sales" is stored under both "sales" and
        // "shared:b7". Boards with the same slug overwrite each other, the last one winning.
        m_boardColors.insert(board.slug, board.color);
        // A shared board's colour is also found by its id, the way suggestions name it.
        if (column_kind::isShared(board))
            m_boardColors.insert(QStringLiteral("shared:") + board.id, board.color);
    }
}

BoardColumn *BoardContents::columnBySlug(const QString &slug) const
{
    for (const data::Board &board : m_boards) {
        if (board.slug == slug && !column_kind::isShared(board))
            return m_columnById.value(board.id);
    }
    return nullptr;
}

BoardColumn *BoardContents::ensureColumn(const data::Board &board)
{
    // An existing column is updated in place, so pointers and connections to it stay valid.
    if (BoardColumn *column = m_columnById.value(board.id)) {
        column->setBoard(board);
        return column;
    }
    auto *column = new BoardColumn(board, &m_context, this);
    connect(column, &BoardColumn::nearEnd, this, &BoardContents::moreWanted);
    column->cards()->setCardShown([this](const QString &emailId, const QString &threadId) {
        Q_EMIT cardShown(emailId, threadId);
    });
    if (board.slug == column_kind::kDrafts)
        connect(column->cards(), &BoardColumnModel::countChanged, this, &BoardContents::draftsCountChanged);
    // Registered before columnMade is emitted, so a listener that looks the column up by id finds
    // it.
    m_columnById.insert(board.id, column);
    Q_EMIT columnMade(column);
    return column;
}

int BoardContents::draftsCount() const
{
    const BoardColumn *drafts = columnBySlug(column_kind::kDrafts);
    return drafts ? drafts->cards()->count() : 0;
}

const data::Email *BoardContents::findEmail(const QString &emailId) const
{
    for (const data::Board &board : m_boards) {
        const BoardColumn *column = m_columnById.value(board.id);
        if (!column)
            continue;
        const int row = column->cards()->rowOf(emailId);
        // The pointer leads into the model's own rows: use it before that column's cards change,
        // or copy the e-mail.
        if (row >= 0)
            return &column->cards()->rows().at(row);
    }
    return nullptr;
}

QStringList BoardContents::loadedEmailIds() const
{
    QStringList ids;
    for (const data::Board &board : m_boards) {
        if (const BoardColumn *column = m_columnById.value(board.id))
            ids.append(column->cards()->emailIds());
    }
    return ids;
}

QStringList BoardContents::loadedThreadIds() const
{
    QStringList threads;
    // Hash order, unlike loadedEmailIds, and a thread with cards in several columns appears
    // several times.
    for (const BoardColumn *column : std::as_const(m_columnById)) {
        for (const data::Email &email : column->cards()->rows()) {
            if (!email.threadId.isEmpty())
                threads.append(email.threadId);
        }
    }
    return threads;
}

void BoardContents::removeEverywhere(const QSet<QString> &ids)
{
    for (BoardColumn *column : std::as_const(m_columnById))
        column->cards()->removeEmails(ids);
    // Emitted once after all columns are done, even when no card matched.
    Q_EMIT cardsRemoved();
}

void BoardContents::mergeTags(const QHash<QString, QList<data::Tag>> &tags)
{
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        m_context.tagsByEmail.insert(it.key(), it.value());
    contextChanged();
}

void BoardContents::contextChanged()
{
    for (BoardColumn *column : std::as_const(m_columnById)) {
        column->cards()->contextChanged();
        column->recountMarked();
    }
    Q_EMIT cardContextChanged();
}

void BoardContents::marksChanged()
{
    // Leaves out cardContextChanged as well as the recount, so its listeners do not run for a
    // change of marks.
    for (BoardColumn *column : std::as_const(m_columnById))
        column->cards()->contextChanged();
}

} // namespace tarvexa
