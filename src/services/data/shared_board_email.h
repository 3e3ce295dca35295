#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvexa::data {

// A message placed on a shared board (table `shared_board_emails`); read from the change feed.
struct SharedBoardEmail
{
    QString sharedBoardId;
    QString emailId;

    static SharedBoardEmail fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
