/*
 * Turns a response body into a Qt JSON array or object. Both parsers go through parseDocument,
 * which throws on malformed text, and then check the top-level type, so syntax and shape errors
 * reach the caller under the same DataError code with different messages.
 */
#include "services/data/row_parsing.h"

#include "services/data/data_error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tarvexa::data {

namespace {

QJsonDocument parseDocument(const QByteArray &body)
{
    // An empty body is a parse error too, so a caller that accepts one must test for it first.
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DataError(QStringLiteral("Invalid JSON in response at offset %1: %2")
                            .arg(error.offset)
                            .arg(error.errorString()),
                        QString::fromLatin1(DataError::kInvalidResponseCode));
    }
    return document;
}

} // namespace

QJsonArray parseRowArray(const QByteArray &body)
{
    const QJsonDocument document = parseDocument(body);
    // Without this check array() would give an empty list for an object body, which looks like a
    // read that matched no rows.
    if (!document.isArray()) {
        throw DataError(QStringLiteral("Expected a JSON array of rows in response"),
                        QString::fromLatin1(DataError::kInvalidResponseCode));
    }
    return document.array();
}

QJsonObject parseRowObject(const QByteArray &body)
{
    const QJsonDocument document = parseDocument(body);
    if (!document.isObject()) {
        throw DataError(QStringLiteral("Expected a JSON object in response"),
                        QString::fromLatin1(DataError::kInvalidResponseCode));
    }
    return document.object();
}

void throwNotAnObject(qsizetype index)
{
    throw DataError(QStringLiteral("Row %1 of the response is not a JSON object").arg(index),
                    QString::fromLatin1(DataError::kInvalidResponseCode));
}

} // namespace tarvexa::data
