/*
 * Exposes the shown columns to the view as list rows. A row is a pointer to a column object, and
 * changes inside a column reach the view through that object's own signals, not through this
 * model.
 */
#include "inbox/board_column_list.h"

#include "inbox/board_column.h"

namespace tarvexa {

QVariant BoardColumnList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    BoardColumn *column = m_rows.at(index.row());
    switch (role) {
    case ColumnRole:
        return QVariant::fromValue(column);
    case BoardIdRole:
        return column->boardId();
    case SlugRole:
        return column->slug();
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardColumnList::roleNames() const
{
    return {{ColumnRole, "column"}, {BoardIdRole, "boardId"}, {SlugRole, "slug"}};
}

void BoardColumnList::setColumns(QList<BoardColumn *> columns)
{
    // Taken before the sync so that a mere reordering does not announce a new count.
    const int before = rowCount();
    syncRows(std::move(columns));
    if (before != rowCount())
        Q_EMIT countChanged();
}

// Gives the first match from the left, or -1, for which at() returns null.
int BoardColumnList::indexOfSlug(const QString &slug) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->slug() == slug)
            return i;
    }
    return -1;
}

BoardColumn *BoardColumnList::at(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

// Rows are matched by board id, which, unlike the slug, is a constant property of the column.
QString BoardColumnList::rowKey(BoardColumn *const &row) const
{
    return row->boardId();
}

} // namespace tarvexa
