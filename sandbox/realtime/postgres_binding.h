#pragma once

#include "realtime/change_filter.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

class TableCatalog;

// One entry of a join's `config.postgres_changes`: which row changes the channel wants.
struct PostgresBinding
{
    QJsonObject requested;   // as the client sent it; echoed back with `id`
    QString event;           // INSERT, UPDATE, DELETE or *
    QString schema;
    QString table;
    std::optional<ChangeFilter> filter;
    qint64 id = 0;
    QString problem;         // why the subscription cannot work; empty when it can

    static PostgresBinding fromJson(const QJsonObject &requested, const TableCatalog &catalog);

    QJsonObject reply() const;
    bool accepts(const QString &table, const QString &type, const QJsonObject &filteredRecord) const;
};

} // namespace tarvexa::sandbox
