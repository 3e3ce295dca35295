/*
 * Puts one rule ahead of the server's routes that catches requests with a matching fault and
 * answers them in a changed way. FaultRule asks wantsFault() whether to step in; if so,
 * answerWithFault() takes the fault and either writes an error itself or sends the request through
 * the router a second time. The answer is collected on the ShapedSocket, altered and queued with
 * the fault's delay. m_dispatching is set during that second pass, so that the rule stands aside.
 */
#include "core/traffic_shaper.h"

#include "core/http_util.h"
#include "core/shaped_socket.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QMetaEnum>
#include <QPointer>
#include <QScopedValueRollback>

namespace tarvexa::sandbox {

namespace {

// Both wantsFault() and answerWithFault() use this spelling, so the check and the later take look
// for the same method.
QByteArray methodBytes(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return QByteArrayLiteral("GET");
    case M::Put: return QByteArrayLiteral("PUT");
    case M::Delete: return QByteArrayLiteral("DELETE");
    case M::Post: return QByteArrayLiteral("POST");
    case M::Head: return QByteArrayLiteral("HEAD");
    case M::Options: return QByteArrayLiteral("OPTIONS");
    case M::Patch: return QByteArrayLiteral("PATCH");
    default: return QByteArrayLiteral("OTHER");
    }
}

// "Service Unavailable" from the status enum's key "ServiceUnavailable".
QString reasonPhrase(int status)
{
    const char *key = QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(status);
    // The enum has no key for an unlisted status such as 599, which gets the general word instead.
    if (!key)
        return QStringLiteral("Error");
    QString phrase;
    for (const QChar c : QString::fromLatin1(key)) {
        if (c.isUpper() && !phrase.isEmpty())
            phrase += u' ';
        phrase += c;
    }
    return phrase;
}

// The error the real service behind the path gives: PostgREST's four keys under /rest/v1,
// GoTrue's shape under /auth/v1, the backend's {"detail"} elsewhere.
QHttpServerResponse faultResponse(const QHttpServerRequest &request, const HttpFault &fault)
{
    const QString path = request.url().path();
    const QString message = fault.message.isEmpty() ? reasonPhrase(fault.status) : fault.message;
    if (path.startsWith(QLatin1String("/rest/v1/")) || path == QLatin1String("/rest/v1")) {
        // A code set in the fault wins. Otherwise the status decides: 503 gives PGRST000 and 400
        // gives PGRST100.
        const QString code = !fault.code.isEmpty() ? fault.code
                             : fault.status >= 500 ? QStringLiteral("PGRST000")
                                                   : QStringLiteral("PGRST100");
        QHttpServerResponse response = http::json(QJsonObject{{QStringLiteral("code"), code},
                                                              {QStringLiteral("details"), QJsonValue::Null},
                                                              {QStringLiteral("hint"), QJsonValue::Null},
                                                              {QStringLiteral("message"), message}},
                                                  fault.status);
        response.addHeader(QByteArrayLiteral("Proxy-Status"), "PostgREST; error=" + code.toUtf8());
        return response;
    }
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return http::gotrueError(request, fault.status,
                                 fault.code.isEmpty() ? QStringLiteral("unexpected_failure") : fault.code, message);
    return http::detailError(fault.status, message);
}

} // namespace

// First in the router: takes a request only when a fault applies to it, so untouched requests
// reach their routes directly.
class FaultRule : public QHttpServerRouterRule
{
public:
    FaultRule(const QString &pathPattern, TrafficShaper *shaper, RouterHandler handler)
        : QHttpServerRouterRule(pathPattern, std::move(handler)), m_shaper(shaper)
    {
    }

protected:
    // Replaces the base class's test of path and method, so the pattern given at registration does
    // not limit which requests are caught.
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *) const override
    {
        return m_shaper->wantsFault(request);
    }

private:
    TrafficShaper *m_shaper;
};

TrafficShaper::TrafficShaper(QObject *parent) : QObject(parent) {}

QTcpServer *TrafficShaper::createTcpServer(QObject *parent)
{
    // The server may outlive the shaper; the QPointer then turns null and the latency becomes 0.
    // The value is fetched at each call, so a new setting also reaches open connections.
    return new ShapedTcpServer([self = QPointer<TrafficShaper>(this)] { return self ? self->latencyMs() : 0; }, parent);
}

void TrafficShaper::install(QHttpServer &server)
{
    // Kept for the second pass through the router, so the server must live as long as requests are
    // handled.
    m_server = &server;
    server.route<FaultRule>(QStringLiteral("/"), this,
                            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                                answerWithFault(request, std::move(responder));
                            });
}

// Only asks whether a fault fits; taking it is left to answerWithFault(). The m_dispatching test
// prevents endless recursion when a request is routed again.
bool TrafficShaper::wantsFault(const QHttpServerRequest &request) const
{
    const QString path = request.url().path();
    return !m_dispatching && !m_faults.isEmpty() && !path.startsWith(QLatin1String("/__sandbox/"))
           && m_faults.hits(methodBytes(request.method()), path);
}

void TrafficShaper::answerWithFault(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    auto *socket = qobject_cast<ShapedSocket *>(responder.socket());
    const auto fault = m_faults.take(methodBytes(request.method()), request.url().path());
    const auto routeOnward = [&] {
        // Restores the flag on every way out of the lambda, an exception included; left set, it
        // would switch off faults for later requests.
        QScopedValueRollback<bool> dispatching(m_dispatching, true);
        if (!m_server->router()->handleRequest(request, responder.socket()))
            http::detailError(404, QStringLiteral("Not Found")).write(std::move(responder));
    };
    // Without a shaped socket nothing can be collected or delayed, so the request simply goes to
    // its own route.
    if (!socket || !fault) {
        routeOnward();
        return;
    }
    // The answer is produced now, in full, and leaves the socket after the fault's delay.
    socket->beginAnswer();
    // Status 0 means that the real route answers and only the body or the timing is altered. The
    // route must write before it returns, as collecting ends right after.
    if (fault->status != 0)
        faultResponse(request, *fault).write(std::move(responder));
    else
        routeOnward();
    // endAnswer() runs first, as an argument, so collecting is over before sendLater() queues the
    // altered bytes.
    socket->sendLater(mangleAnswer(socket->endAnswer(), fault->body), fault->delayMs);
}

} // namespace tarvexa::sandbox
