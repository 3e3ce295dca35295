#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace tarvexa::agent {

// A model request that gave no usable answer. message() is fit for the conversation ("Error:
// {message}") and never holds the API key.
class ModelError : public std::runtime_error
{
public:
    enum class Kind {
        InvalidArgument, // 400: the request was refused (schema, history, ...)
        InvalidKey,      // 400 API_KEY_INVALID
        PermissionDenied,// 403: no key, or the key may not use the model
        NotFound,        // 404: unknown model
        Quota,           // 429: retryDelay() says when to try again, when the service said
        Unavailable,     // 500, 503, 504: the service's own trouble; try later
        Blocked,         // 200 without candidates: the prompt was blocked (blockReason)
        Network,         // no complete HTTP answer
        InvalidAnswer,   // an answer that is not the documented JSON
        Other,
    };

    ModelError(Kind kind, const QString &message, int status = 0,
               std::optional<std::chrono::seconds> retryDelay = std::nullopt)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_status(status), m_retryDelay(retryDelay)
    {
    }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    std::optional<std::chrono::seconds> retryDelay() const { return m_retryDelay; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
    int m_status;
    std::optional<std::chrono::seconds> m_retryDelay;
};

// The error for an HTTP answer that is not 200 (Google's {"error": {code, message, status,
// details}} envelope, or anything else).
ModelError modelErrorFromAnswer(int status, const QByteArray &body);

} // namespace tarvexa::agent
