/*
 * Turns the HTTP status and body of a failed chat model request into a ModelError with a text to
 * show. The body is read leniently: one that is not JSON, or has no "error" object, just gives
 * empty values, so the status alone still picks the kind. The service's own message is appended
 * except for an invalid key and a used-up quota, whose texts say what to do instead.
 */
#include "services/agent/model_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tarvexa::agent {

namespace {

// RetryInfo's delay is a duration text such as "17s" or "1.5s".
std::optional<std::chrono::seconds> retryDelayOf(const QJsonArray &details)
{
    // Only the whole seconds are captured; a fraction adds one more, so the wait is not cut short:
    // "17s" gives 17 and "1.5s" gives 2. A detail without retryDelay yields an empty text, which
    // does not match, and the search goes on.
    static const QRegularExpression duration(QStringLiteral("^(\\d+)(?:\\.\\d+)?s$"));
    for (const QJsonValue &detail : details) {
        const QString text = detail.toObject().value(QLatin1String("retryDelay")).toString();
        const QRegularExpressionMatch match = duration.match(text);
        if (match.hasMatch())
            return std::chrono::seconds(match.captured(1).toLongLong() + (text.contains(u'.') ? 1 : 0));
    }
    return std::nullopt;
}

bool hasReason(const QJsonArray &details, QLatin1String reason)
{
    for (const QJsonValue &detail : details) {
        if (detail.toObject().value(QLatin1String("reason")).toString() == reason)
            return true;
    }
    return false;
}

} // namespace

ModelError modelErrorFromAnswer(int status, const QByteArray &body)
{
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    const QString serviceText = error.value(QLatin1String("message")).toString();
    const QString said = serviceText.isEmpty() ? QString() : QStringLiteral(": ") + serviceText;
    const QJsonArray details = error.value(QLatin1String("details")).toArray();
    using Kind = ModelError::Kind;

    // This has to come before the switch, where 400 means a refused request in general. Either the
    // reason code or the wording of the message is enough, so a body without details is still
    // recognised.
    if (status == 400 && (hasReason(details, QLatin1String("API_KEY_INVALID"))
                          || serviceText.contains(QLatin1String("API key not valid")))) {
        return ModelError(Kind::InvalidKey,
                          QStringLiteral("The chat model's API key is not valid; check chat_model_api_key"), status);
    }
    switch (status) {
    case 400:
        return ModelError(Kind::InvalidArgument, QStringLiteral("The chat model refused the request") + said, status);
    case 401:
    case 403:
        return ModelError(Kind::PermissionDenied,
                          QStringLiteral("The chat model refused the API key (missing, or without access to "
                                         "the model)") + said, status);
    case 404:
        return ModelError(Kind::NotFound, QStringLiteral("The chat model was not found") + said, status);
    case 429: {
        const auto delay = retryDelayOf(details);
        // A delay of 17 reads "; try again in 17 s". The same delay travels in the error for
        // callers that want the number.
        const QString when = delay ? QStringLiteral("; try again in %1 s").arg(delay->count())
                                   : QStringLiteral("; try again later");
        return ModelError(Kind::Quota, QStringLiteral("The chat model's quota or rate limit is used up") + when,
                          status, delay);
    }
    case 500:
    case 503:
    case 504:
        // arg() runs before the service's text is appended, so a "%1" inside that text is not
        // taken for a placeholder.
        return ModelError(Kind::Unavailable,
                          QStringLiteral("The chat model is unavailable right now (HTTP %1); try again later")
                                  .arg(status) + said, status);
    default:
        return ModelError(Kind::Other, QStringLiteral("The chat model answered HTTP %1").arg(status) + said, status);
    }
}

} // namespace tarvexa::agent
