/*
 * Reads one answer body into a flat ModelAnswer. Only the first candidate counts: its content is
 * kept whole for the history, while text and function calls are picked out of its parts. Missing
 * or wrongly typed fields become empty values or 0 instead of errors, so the caller has to judge
 * an empty answer.
 */
#include "services/agent/model_answer.h"

#include <QJsonArray>

namespace tarvexa::agent {

namespace {

// int64 counts may come as JSON strings; missing ones mean 0.
qint64 count(const QJsonValue &value)
{
    // The string "1234" gives 1234, and text that is no number gives 0.
    if (value.isString())
        return value.toString().toLongLong();
    return value.toInteger();
}

} // namespace

ModelAnswer ModelAnswer::fromJson(const QJsonObject &body)
{
    ModelAnswer answer;
    // at(0) on an empty array yields an undefined value, so without candidates the fields read
    // from it stay empty.
    const QJsonObject candidate = body.value(QLatin1String("candidates")).toArray().at(0).toObject();
    answer.content = candidate.value(QLatin1String("content")).toObject();
    answer.finishReason = candidate.value(QLatin1String("finishReason")).toString();
    for (const QJsonValue &rating : candidate.value(QLatin1String("safetyRatings")).toArray()) {
        answer.safetyRatings.append({rating.toObject().value(QLatin1String("category")).toString(),
                                     rating.toObject().value(QLatin1String("probability")).toString()});
    }
    for (const QJsonValue &partValue : answer.content.value(QLatin1String("parts")).toArray()) {
        const QJsonObject part = partValue.toObject();
        // Parts "a" marked as thought, "b", a call, then "c" give the text "bc" and one call; the
        // thought remains in content.
        if (part.contains(QLatin1String("functionCall"))) {
            const QJsonObject call = part.value(QLatin1String("functionCall")).toObject();
            answer.functionCalls.append({call.value(QLatin1String("name")).toString(),
                                         call.value(QLatin1String("args")).toObject(),
                                         call.value(QLatin1String("id")).toString()});
        } else if (part.contains(QLatin1String("text")) && !part.value(QLatin1String("thought")).toBool()) {
            answer.text += part.value(QLatin1String("text")).toString();
        }
    }
    const QJsonObject usage = body.value(QLatin1String("usageMetadata")).toObject();
    answer.promptTokenCount = count(usage.value(QLatin1String("promptTokenCount")));
    answer.candidatesTokenCount = count(usage.value(QLatin1String("candidatesTokenCount")));
    // Read from the body itself, because a blocked prompt can come without candidates.
    answer.blockReason =
        body.value(QLatin1String("promptFeedback")).toObject().value(QLatin1String("blockReason")).toString();
    return answer;
}

} // namespace tarvexa::agent
