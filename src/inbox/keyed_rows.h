#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <algorithm>

namespace tarvexa {

// A list model that takes each new list as a set of row moves rather than a reset: rows that
// stay keep their delegates (and so the scroll position and any hover or animation state),
// rows that went are removed, rows that came are inserted where they belong.
template<typename Row>
class KeyedRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<Row> &rows() const { return m_rows; }

protected:
    virtual QString rowKey(const Row &row) const = 0;
    // Whether an existing row must be redrawn after an update.
    virtual bool rowChanged(const Row &before, const Row &after) const = 0;

    void syncRows(QList<Row> next)
    {
        // Later rows with a key already seen go; the rest close up, moved rather than copied:
        // a first fill is thousands of records, and each copy of them is fresh memory.
        QSet<QString> wanted;
        wanted.reserve(next.size());
        qsizetype kept = 0;
        for (qsizetype i = 0; i < next.size(); ++i) {
            const qsizetype seen = wanted.size();
            wanted.insert(rowKey(next.at(i)));
            if (wanted.size() == seen)
                continue;
            if (kept != i)
                next[kept] = std::move(next[i]);
            ++kept;
        }
        next.resize(kept);
        if (m_rows.isEmpty()) {
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size()) - 1);
                m_rows = std::move(next);
                endInsertRows();
            }
            return;
        }
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (!wanted.contains(rowKey(m_rows.at(i)))) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        QSet<QString> present;
        present.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            present.insert(rowKey(row));
        for (int i = 0; i < next.size(); ++i) {
            const QString key = rowKey(next.at(i));
            if (!present.contains(key)) {
                // A run of new rows goes in as one insertion: a view takes the first fill of a
                // column of thousands of cards in one step, not one per card.
                int end = i + 1;
                while (end < next.size() && !present.contains(rowKey(next.at(end))))
                    ++end;
                beginInsertRows({}, i, end - 1);
                if (i == m_rows.size()) {
                    m_rows.append(next.mid(i, end - i));
                } else {
                    for (int j = i; j < end; ++j)
                        m_rows.insert(j, next.at(j));
                }
                endInsertRows();
                i = end - 1;
                continue;
            }
            const int at = i < m_rows.size() && rowKey(m_rows.at(i)) == key ? i : indexFrom(key, i);
            if (at != i) {
                beginMoveRows({}, at, at, {}, i);
                m_rows.move(at, i);
                endMoveRows();
            }
            if (rowChanged(m_rows.at(i), next.at(i))) {
                m_rows[i] = next.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            } else {
                m_rows[i] = next.at(i);
            }
        }
    }

    void appendRows(const QList<Row> &more)
    {
        QList<Row> next = m_rows;
        next.append(more);
        syncRows(std::move(next));
    }

    void removeKeys(const QSet<QString> &keys)
    {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (keys.contains(rowKey(m_rows.at(i)))) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
    }

    // One row to a new index; `to` is where it stands afterwards.
    void moveRowTo(int from, int to)
    {
        if (from == to || from < 0 || to < 0 || from >= m_rows.size() || to >= m_rows.size())
            return;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }

    Row takeRowAt(int i)
    {
        beginRemoveRows({}, i, i);
        Row row = m_rows.takeAt(i);
        endRemoveRows();
        return row;
    }

    void insertRowAt(int i, const Row &row)
    {
        i = std::clamp(i, 0, int(m_rows.size()));
        beginInsertRows({}, i, i);
        m_rows.insert(i, row);
        endInsertRows();
    }

    void rowsRedrawn(const QList<int> &roles)
    {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), roles);
    }

    QList<Row> m_rows;

private:
    int indexFrom(const QString &key, int from) const
    {
        for (int j = from + 1; j < m_rows.size(); ++j) {
            if (rowKey(m_rows.at(j)) == key)
                return j;
        }
        return -1;
    }
};

} // namespace tarvexa
