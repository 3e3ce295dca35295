#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// The link of a tag to a message (table `email_tags`); the pair is unique.
struct EmailTag
{
    QString emailId;
    QString tagId;

    static EmailTag fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
};

} // namespace tarvexa::data
