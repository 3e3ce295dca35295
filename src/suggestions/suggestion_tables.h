#pragma once

#include "services/data/email.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

namespace tarvexa::data {
class TableClient;
}

namespace tarvexa::suggestions {

// The user's focus as the backend left it in `user_states`.
struct UserFocus
{
    QString suggestionId;     // empty: nothing focused
    QJsonValue actionButtons; // a list of {id, label}, or anything else when there are none
};

struct LoadedSuggestion
{
    QJsonObject row;            // the `suggestions` row
    QList<data::Email> emails;  // its e-mails that are not excluded, in the order read
};

// Zero or one row; none when the user has no state row yet.
QCoro::Task<std::optional<UserFocus>> readUserFocus(data::TableClient &tables, QString userId);
QCoro::Task<QJsonObject> readSuggestion(data::TableClient &tables, QString suggestionId);
QCoro::Task<QList<data::Email>> readIncludedEmails(data::TableClient &tables, QString suggestionId);
QCoro::Task<void> rejectSuggestion(data::TableClient &tables, QString suggestionId);
// An e-mail joins the suggestion again (or for the first time); excluded rows stay, flagged,
// so the backend still knows the user took it out.
QCoro::Task<void> includeEmail(data::TableClient &tables, QString suggestionId, QString emailId);
QCoro::Task<void> excludeEmail(data::TableClient &tables, QString suggestionId, QString emailId);
// Drops the focus and the answer buttons: nothing is shown for them any more.
QCoro::Task<void> clearUserFocus(data::TableClient &tables, QString userId);

} // namespace tarvexa::suggestions
