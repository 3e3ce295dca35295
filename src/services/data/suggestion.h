#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarvexa::data {

// A group of messages the AI proposes one action for (table `suggestions`).
struct Suggestion
{
    struct ToolCall
    {
        QString tool;              // e.g. "move_emails"
        QJsonObject arguments;     // e.g. {"board_slug": "…"}
    };

    QString id;
    QString userId;
    QString status;                // "pending", "rejected" or a backend state
    QString resolvedAt;
    QList<ToolCall> toolCalls;     // the first entry is the suggested action
    QJsonObject raw;               // the descriptive fields the suggestions screen reads

    static Suggestion fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
