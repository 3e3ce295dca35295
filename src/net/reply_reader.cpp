#include "net/reply_reader.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace tarvexa::net {

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QNetworkReply *send(QNetworkAccessManager &network, const OutgoingRequest &outgoing)
{
    const QNetworkRequest &request = outgoing.request;
    if (outgoing.multiPart) {
        QNetworkReply *reply = network.sendCustomRequest(request, outgoing.method, outgoing.multiPart);
        outgoing.multiPart->setParent(reply);
        return reply;
    }
    // HEAD has its own call: sent as a custom verb, the reply would wait for a body that never comes.
    if (outgoing.method == "HEAD")
        return network.head(request);
    if (outgoing.method == "GET" && outgoing.body.isEmpty())
        return network.get(request);
    return network.sendCustomRequest(request, outgoing.method, outgoing.body);
}

QString hostOf(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    return url.port() < 0 ? url.host() : url.host() + u':' + QString::number(url.port());
}

QString describeDuration(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(duration.count() / 1000);
    return QStringLiteral("%1 ms").arg(duration.count());
}

// Below 200 the reply's error codes are connection, proxy and cancellation failures; from 200 on
// they mirror HTTP statuses, which are the caller's to judge.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

} // namespace

QCoro::Task<HttpResponse> exchange(QNetworkAccessManager &network, OutgoingRequest outgoing,
                                   ReplyLimits limits)
{
    outgoing.request.setTransferTimeout(int(limits.transferTimeout.count()));
    const QString host = hostOf(outgoing.request);
    std::unique_ptr<QNetworkReply, ReplyDeleter> owner(send(network, outgoing));
    QNetworkReply *reply = owner.get();

    bool tooLarge = false;
    const qint64 maxBytes = limits.maxBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes, &tooLarge](qint64 received, qint64 announced) {
                         if (!tooLarge && (received > maxBytes || announced > maxBytes)) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    if (!reply->isFinished())
        co_await reply;
    // The flag lives in this frame; no late progress signal may reach it once the frame is gone.
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, reply, nullptr);

    if (tooLarge) {
        throw ReplyError(ReplyError::Kind::TooLarge,
                         QStringLiteral("Response from %1 exceeds %2 bytes").arg(host).arg(maxBytes));
    }
    const QNetworkReply::NetworkError error = reply->error();
    // Nothing but the transfer timeout cancels a reply this function still awaits.
    if ((error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        && limits.transferTimeout.count() > 0) {
        throw ReplyError(ReplyError::Kind::TimedOut,
                         QStringLiteral("No data from %1 for %2; the request was abandoned")
                             .arg(host, describeDuration(limits.transferTimeout)));
    }
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status == 0 || isTransportError(error))
        throw ReplyError(ReplyError::Kind::Transport, reply->errorString());
    response.body = reply->readAll();
    const auto pairs = reply->rawHeaderPairs();
    for (const auto &pair : pairs)
        response.headers.append({pair.first, pair.second});
    co_return response;
}

} // namespace tarvexa::net
