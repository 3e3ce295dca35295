#pragma once

#include "inbox/keyed_rows.h"

#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class BoardColumn;

// The columns the page shows, left to right. Changes arrive as row moves, so a system column
// slides in beside columns that keep their delegates and scroll positions.
class BoardColumnList : public KeyedRows<BoardColumn *>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ColumnRole = Qt::UserRole + 1,   // the BoardColumn
        BoardIdRole,
        SlugRole,
    };
    Q_ENUM(Role)

    using KeyedRows<BoardColumn *>::KeyedRows;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    void setColumns(QList<BoardColumn *> columns);
    Q_INVOKABLE int indexOfSlug(const QString &slug) const;
    Q_INVOKABLE tarvexa::BoardColumn *at(int index) const;

Q_SIGNALS:
    void countChanged();

protected:
    QString rowKey(BoardColumn *const &row) const override;
    bool rowChanged(BoardColumn *const &, BoardColumn *const &) const override { return false; }
};

} // namespace tarvexa
