#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// The user's preferences (table `users`, keyed by `email`).
struct UserProfile
{
    QString email;
    QString language;
    QString agentLanguage;
    QString timezone;              // IANA name or "auto"
    QString timeFormat;            // "12h" or "24h"
    QString mailProvider;
    QString theme;
    QJsonObject raw;

    static UserProfile fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
