#pragma once

#include "services/backend/backend_request.h"
#include "services/backend/http_response.h"
#include "net/reply_reader.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>

class QHttpMultiPart;
class QNetworkAccessManager;
class QUrl;

namespace tarvexa {

class SessionSource;

// What authFetch sends: method, raw body and headers that win over the convention's.
struct FetchOptions
{
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
    HeaderList headers;
};

// The one way to the backend REST service: base URL + path, JSON, the session's bearer token
// and one cookie jar shared by every request. It keeps no session of its own; each call asks
// the session source again, so a renewed token is used from the next call on.
class BackendClient : public QObject
{
    Q_OBJECT
public:
    BackendClient(const QString &baseUrl, SessionSource *session, QObject *parent = nullptr);
    ~BackendClient() override;

    QString baseUrl() const { return m_baseUrl; }
    // The backend's WebSocket base: same host, "wss" when the base is https, else "ws".
    QString webSocketBaseUrl() const;
    QUrl url(const QString &path, const net::QueryItems &query = {}) const;
    // The access manager whose cookie jar every backend call shares.
    QNetworkAccessManager *network() const { return m_network; }
    // Body cap and stall timeout of every call (the shared reader's defaults unless set).
    void setReplyLimits(const net::ReplyLimits &limits) { m_limits = limits; }
    net::ReplyLimits replyLimits() const { return m_limits; }

    // The access token to send now (renewed first when about to expire); empty when signed out.
    QCoro::Task<QString> getAccessToken() const;
    // Content-Type JSON, plus the bearer token when there is one.
    QCoro::Task<HeaderList> getAuthHeaders() const;
    // Sends as given; the status is not judged.
    QCoro::Task<HttpResponse> authFetch(QUrl url, FetchOptions options = {});

    // Non-2xx fails with the body's `detail`, else with fallback.
    QCoro::Task<QJsonValue> strict(BackendRequest request, QString fallback);
    // The parsed body whatever the status.
    QCoro::Task<QJsonValue> lenient(BackendRequest request);
    // The parsed body with its status, for endpoints whose callers judge both.
    QCoro::Task<JsonReply> judged(BackendRequest request);
    // Whether the status was 2xx; the body is not read.
    QCoro::Task<bool> statusOnly(BackendRequest request);
    // The raw answer, for bodies that are not JSON.
    QCoro::Task<HttpResponse> send(BackendRequest request);
    // Multipart upload with only the bearer header so that Qt sets the content type and its
    // boundary. Takes ownership of multiPart.
    QCoro::Task<HttpResponse> postMultipart(QString path, QHttpMultiPart *multiPart);

private:
    QPointer<SessionSource> m_session;
    QString m_baseUrl;
    QNetworkAccessManager *m_network;
    net::ReplyLimits m_limits;
};

} // namespace tarvexa
