/*
 * Builds the error replies of the sandbox's chat model in the form Google's API uses. The named
 * helpers each fix a status code, status name and wording, and all go through error(), which wraps
 * them in the envelope and hands it to http::json.
 */
#include "agent/chat_model_errors.h"

#include "core/http_util.h"

#include <QJsonObject>

namespace tarvexa::sandbox::chat_model {

// The code goes out twice, in the body and as the code passed to http::json, so the two cannot
// differ.
QHttpServerResponse error(int code, const QString &status, const QString &message, const QJsonArray &details)
{
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}, {QStringLiteral("status"), status}};
    if (!details.isEmpty())
        body.insert(QStringLiteral("details"), details);
    return http::json(QJsonObject{{QStringLiteral("error"), body}}, code);
}

QHttpServerResponse invalidArgument(const QString &message)
{
    return error(400, QStringLiteral("INVALID_ARGUMENT"), message);
}

QHttpServerResponse invalidApiKey()
{
    // A bad key shares 400 INVALID_ARGUMENT with malformed requests; the reason in this detail is
    // what tells a client the two apart.
    const QJsonObject info{{QStringLiteral("@type"), QStringLiteral("type.googleapis.com/google.rpc.ErrorInfo")},
                           {QStringLiteral("reason"), QStringLiteral("API_KEY_INVALID")},
                           {QStringLiteral("domain"), QStringLiteral("googleapis.com")},
                           {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("service"), QStringLiteral("generativelanguage.googleapis.com")}}}};
    return error(400, QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("API key not valid. Please pass a valid API key."), {info});
}

QHttpServerResponse missingApiKey()
{
    return error(403, QStringLiteral("PERMISSION_DENIED"),
                 QStringLiteral("Method doesn't allow unregistered callers (callers without established identity). "
                                "Please use API Key or other form of API consumer identity to call this API."));
}

QHttpServerResponse modelNotFound(const QString &model)
{
    // The text adds "models/" itself, so the model is passed without that prefix.
    return error(404, QStringLiteral("NOT_FOUND"),
                 QStringLiteral("models/%1 is not found for API version v1beta, or is not supported for generateContent. "
                                "Call ListModels to see the list of available models and their supported methods.")
                     .arg(model));
}

} // namespace tarvexa::sandbox::chat_model
