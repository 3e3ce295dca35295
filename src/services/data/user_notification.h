#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// The per-user change counters the backend raises (table `user_notifications`); read from
// the change feed only.
struct UserNotification
{
    QString userId;
    qint64 emailsVersion = 0;
    qint64 suggestionsVersion = 0;
    qint64 userStateVersion = 0;
    qint64 autopilotVersion = 0;

    static UserNotification fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
