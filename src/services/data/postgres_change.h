#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace tarvexa::data {

// One row change delivered on a realtime channel.
struct PostgresChange
{
    QString schema;
    QString table;
    QString commitTimestamp;
    QString type;                 // "INSERT", "UPDATE" or "DELETE"
    QJsonObject record;           // new row; empty on DELETE
    QJsonObject oldRecord;        // usually only the primary key
    QJsonValue errors;            // null, or texts such as "payload too large"

    // From the `data` member of a change push.
    static PostgresChange fromData(const QJsonObject &data);
};

} // namespace tarvexa::data

Q_DECLARE_METATYPE(tarvexa::data::PostgresChange)
