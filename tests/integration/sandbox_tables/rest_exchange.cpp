/*
 * Turns Qt's asynchronous networking into a blocking call: `exchange()` builds the request, runs
 * an event loop until the reply finishes, then copies status, body and headers into a `RestReply`.
 * The accessors read only those copies, so they keep working after the reply object is deleted.
 */
#include "rest_exchange.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

QByteArray RestReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonValue RestReply::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    // An empty or unparsable body ends up here, which lets `rows()` and `code()` fall back to an
    // empty array and an empty string.
    return QJsonValue::Undefined;
}

RestReply exchange(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                   const HeaderList &headers, const QByteArray &body, int timeoutMs)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nullptr;
    if (method == "HEAD") {
        reply = network.head(request);
    } else {
        auto *buffer = new QBuffer;
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        reply = network.sendCustomRequest(request, method, buffer);
        // The send reads from the buffer asynchronously, so the reply takes ownership and the two
        // are deleted together.
        buffer->setParent(reply);
    }
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A spy attached after the signal has fired would wait out the whole timeout.
    if (!reply->isFinished())
        finished.wait(timeoutMs);
    RestReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
