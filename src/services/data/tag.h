#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// A label the user or the system puts on messages (table `tags`).
struct Tag
{
    QString id;
    QString name;
    QString color;
    QString description;
    QString userId;
    bool isSystemTag = false;     // system tags cannot be deleted
    QJsonObject raw;

    static Tag fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
