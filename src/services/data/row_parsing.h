#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class QByteArray;

namespace tarvexa::data {

// Response bodies of the REST interface. A body that is not the promised shape is a clear
// DataError (code "invalid_response") naming what was wrong, never a silent empty list.
QJsonArray parseRowArray(const QByteArray &body);
QJsonObject parseRowObject(const QByteArray &body);

// Each element of a row array as a record; a non-object element is an invalid response.
template<typename Record>
QList<Record> recordsFrom(const QJsonArray &rows);

void throwNotAnObject(qsizetype index);

template<typename Record>
QList<Record> recordsFrom(const QJsonArray &rows)
{
    QList<Record> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonValue row = rows.at(i);
        if (!row.isObject())
            throwNotAnObject(i);
        out.append(Record::fromJson(row.toObject()));
    }
    return out;
}

} // namespace tarvexa::data
