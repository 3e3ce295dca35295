#pragma once

#include "realtime/postgres_binding.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace tarvexa::sandbox {

// A joined `realtime:<name>` topic on one socket.
struct RealtimeChannel
{
    QString topic;
    QJsonValue joinRef;
    QList<PostgresBinding> bindings;
    QString token;              // the access token the channel runs with
    QString userId;             // its `email` claim; empty when anonymous
    qint64 expiresAt = 0;       // the token's `exp` (Unix seconds on the token clock); 0: never
    QPointer<QTimer> expiry;    // closes the channel when the token runs out

    QString name() const { return topic.mid(QStringLiteral("realtime:").size()); }
};

} // namespace tarvexa::sandbox
