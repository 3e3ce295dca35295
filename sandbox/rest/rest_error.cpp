/*
 * Builds the errors of the REST layer and serialises them to JSON. The factories pair an HTTP
 * status and a code with the wording for one kind of failure, and the caller supplies the parts
 * that vary. They return the error, so nothing happens until the caller throws it. body() leaves
 * the status out, so whoever answers the request must send it separately.
 */
#include "rest/rest_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvexa::sandbox {

namespace {

// Tests isNull, not isEmpty: an empty but non-null string is sent as "", while the `{}` the
// factories pass for an absent text becomes JSON null.
QJsonValue nullable(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

QByteArray RestError::body() const
{
    // QJsonObject sorts its keys, so the order written here does not show in the output.
    const QJsonObject object{{QStringLiteral("code"), code},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("details"), nullable(details)},
                             {QStringLiteral("hint"), nullable(hint)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

RestError RestError::parseFailure(const QString &message, const QString &details)
{
    return {400, QStringLiteral("PGRST100"), message, details, {}};
}

RestError RestError::unknownTable(const QString &table)
{
    return {404, QStringLiteral("PGRST205"),
            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(table), {}, {}};
}

RestError RestError::unknownColumn(const QString &table, const QString &column)
{
    return {400, QStringLiteral("42703"),
            QStringLiteral("column %1.%2 does not exist").arg(table, column), {}, {}};
}

RestError RestError::unknownBodyColumn(const QString &table, const QString &column)
{
    return {400, QStringLiteral("PGRST204"),
            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table),
            {}, {}};
}

RestError RestError::invalidInput(const QString &pgMessage)
{
    return {400, QStringLiteral("22P02"), pgMessage, {}, {}};
}

RestError RestError::missingRelationship(const QString &table, const QString &relation)
{
    // arg(table, relation) fills both markers in one pass, so a `%2` inside a table name is not
    // replaced.
    return {400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(table, relation),
            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the "
                           "schema 'public', but no matches were found.")
                .arg(table, relation),
            {}};
}

RestError RestError::singleObjectMismatch(qint64 rows)
{
    return {406, QStringLiteral("PGRST116"),
            QStringLiteral("Cannot coerce the result to a single JSON object"),
            QStringLiteral("The result contains %1 rows").arg(rows), {}};
}

RestError RestError::rowLevelSecurity(const QString &table, bool anonymous)
{
    // The same refusal is 401 for an anonymous caller, who could still sign in, and 403 for a
    // known one.
    return {anonymous ? 401 : 403, QStringLiteral("42501"),
            QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table),
            {}, {}};
}

RestError RestError::unfilteredWrite(const QByteArray &verb)
{
    return {400, QStringLiteral("21000"),
            QStringLiteral("%1 requires a WHERE clause").arg(QString::fromLatin1(verb)), {}, {}};
}

RestError RestError::rangeNotSatisfiable(qint64 offset, qint64 total)
{
    // Chained arg() calls do no harm here because a number cannot bring in a new marker.
    return {416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
            QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                .arg(offset)
                .arg(total),
            {}};
}

} // namespace tarvexa::sandbox
