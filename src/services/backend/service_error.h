#pragma once

#include <QString>

#include <stdexcept>

namespace tarvexa {

// A failed call to an outside service. what() is the text a screen may show as it is; status is
// the HTTP status when the peer answered (0 for transport and parse failures), code the
// service's machine-readable error code when it gave one.
class ServiceError : public std::runtime_error
{
public:
    // The peer answered, but not in the shape the endpoint promises.
    static constexpr auto kInvalidAnswerCode = "invalid_answer";
    // No complete answer: the connection failed, the transfer stalled, the body was over the cap.
    static constexpr auto kNetworkCode = "network";
    static constexpr auto kTimeoutCode = "timeout";
    static constexpr auto kResponseTooLargeCode = "response_too_large";

    explicit ServiceError(const QString &message, int status = 0, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_status(status), m_code(code)
    {
    }

    QString message() const { return QString::fromStdString(what()); }
    int status() const { return m_status; }
    QString code() const { return m_code; }

private:
    int m_status;
    QString m_code;
};

} // namespace tarvexa
