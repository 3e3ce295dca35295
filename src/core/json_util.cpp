/*
 * Serialises a JSON value to compact UTF-8 bytes; a value that is neither array nor object becomes
 * {}.
 */
#include "core/json_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvexa::json {

QByteArray compact(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace tarvexa::json
