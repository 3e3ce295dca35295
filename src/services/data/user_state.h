#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarvexa::data {

// The focus the backend puts on a suggestion, one row per user (table `user_states`).
struct UserState
{
    struct ActionButton
    {
        QString id;
        QString label;
    };

    QString userId;
    QString focusedSuggestionId;   // empty when null
    QString focusedAt;
    QList<ActionButton> actionButtons;
    bool hasActionButtons = false; // false when the column is null
    QJsonObject raw;

    static UserState fromJson(const QJsonObject &row);
    // The change that clears the focus: all three columns set to null.
    static QJsonObject clearedFocus();
};

} // namespace tarvexa::data
