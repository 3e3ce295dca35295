#pragma once

#include <QByteArray>
#include <QString>

namespace tarvexa::sandbox {

// A failure shaped like PostgREST's: HTTP status plus the four-key body. Parsing and SQL layers
// throw it so that every depth of a request can give up the same way and the endpoint answers
// once.
struct RestError
{
    int status = 400;
    QString code;
    QString message;
    QString details;   // null string → JSON null
    QString hint;      // null string → JSON null

    QByteArray body() const;

    static RestError parseFailure(const QString &message, const QString &details = {});
    static RestError unknownTable(const QString &table);
    static RestError unknownColumn(const QString &table, const QString &column);
    static RestError unknownBodyColumn(const QString &table, const QString &column);
    static RestError invalidInput(const QString &pgMessage);
    static RestError missingRelationship(const QString &table, const QString &relation);
    static RestError singleObjectMismatch(qint64 rows);
    static RestError rowLevelSecurity(const QString &table, bool anonymous);
    static RestError unfilteredWrite(const QByteArray &verb);
    static RestError rangeNotSatisfiable(qint64 offset, qint64 total);
};

} // namespace tarvexa::sandbox
