#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// One column of the inbox board (table `boards`).
struct Board
{
    QString id;
    QString name;
    QString slug;
    QString color;
    QString description;
    qint64 displayOrder = 0;      // negative hides the board from the normal list
    bool isDefault = false;
    bool isPreprocessing = false;
    bool isHidden = false;
    QString userId;
    QJsonObject raw;

    static Board fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
