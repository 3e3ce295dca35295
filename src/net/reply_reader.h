#pragma once

#include "net/http_response.h"

#include <QNetworkRequest>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <stdexcept>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace tarvexa::net {

// What every service request may cost at most. A peer that stops sending, or sends without
// end, must not hold the interface thread's memory or a caller's await forever.
struct ReplyLimits
{
    static constexpr qint64 kDefaultMaxBytes = 64 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTransferTimeout{30000};

    // Largest body taken; a larger one (announced or received) is abandoned.
    qint64 maxBytes = kDefaultMaxBytes;
    // Longest stretch without any data moving either way; 0 waits forever.
    std::chrono::milliseconds transferTimeout = kDefaultTransferTimeout;
};

// A request that got no complete HTTP answer. message() is fit for a screen: it names the host
// and what went wrong, never the body.
class ReplyError : public std::runtime_error
{
public:
    enum class Kind { Transport, TooLarge, TimedOut };

    ReplyError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

struct OutgoingRequest
{
    QNetworkRequest request;
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
    // Sent instead of body when set; the reply takes ownership.
    QHttpMultiPart *multiPart = nullptr;
};

// Sends the request under the limits and reads the whole answer. HTTP error statuses come back
// as responses for the caller to judge; a transport failure, a body over the cap or a stalled
// transfer throws ReplyError. The reply is freed either way.
QCoro::Task<HttpResponse> exchange(QNetworkAccessManager &network, OutgoingRequest outgoing,
                                   ReplyLimits limits = {});

} // namespace tarvexa::net
