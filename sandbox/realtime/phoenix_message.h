#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa::sandbox {

// One Phoenix channel message. Refs are strings or null; which of them travel depends on the
// serializer version.
struct PhoenixMessage
{
    QJsonValue joinRef = QJsonValue::Null;
    QJsonValue ref = QJsonValue::Null;
    QString topic;
    QString event;
    QJsonObject payload;
};

} // namespace tarvexa::sandbox
