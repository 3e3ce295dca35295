#pragma once

// One generateContent answer, read the way the chat panel needs it. `content` is the first
// candidate's content exactly as received (every part, thought signatures and unknown fields
// included), which is what goes back into the history.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarvexa::agent {

struct FunctionCall
{
    QString name;
    QJsonObject args;
    QString id; // empty when the model gave none
};

// What a tool call gave, sent back as {functionResponse: {name, response: {result}}}.
struct FunctionResponse
{
    QString name;
    QString result;
    QString id; // the call's id, when it had one
};

struct SafetyRating
{
    QString category;
    QString probability;
};

struct ModelAnswer
{
    QJsonObject content;            // first candidate's content; empty when none
    QList<FunctionCall> functionCalls;
    QString text;                   // the non-thought text parts joined; empty when none
    qint64 promptTokenCount = 0;
    qint64 candidatesTokenCount = 0;
    QString finishReason;
    QList<SafetyRating> safetyRatings;
    QString blockReason;            // promptFeedback.blockReason

    // Throws ModelError(InvalidAnswer) when the body is not an object.
    static ModelAnswer fromJson(const QJsonObject &body);
};

} // namespace tarvexa::agent
