/*
 * Awaits one network reply while watching its size, then copies status, body and headers into a
 * plain response. HTTP errors such as 404 are returned, not thrown.
 */
#include "services/backend/reply_reader.h"

#include "services/backend/service_error.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>

#include <memory>

namespace tarvexa {

QCoro::Task<HttpResponse> readReply(QNetworkReply *reply, qint64 maxBytes)
{
    // Frees the reply on every way out, throws included; deleteLater leaves it alive until the
    // event loop runs.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });

    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes, &tooLarge](qint64 received, qint64) {
                         if (received > maxBytes && !tooLarge) {
                             // Set before abort(), so a signal raised during the abort cannot
                             // enter this branch again.
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    if (!reply->isFinished())
        co_await reply;
    // The handler refers to a local flag, and the reply outlives this coroutine.
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, reply, nullptr);

    // Tested before the status, because an aborted reply may already hold a 200.
    if (tooLarge) {
        throw ServiceError(QStringLiteral("Response too large (more than %1 bytes)").arg(maxBytes));
    }
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status == 0) {
        throw ServiceError(reply->errorString());
    }
    response.body = reply->readAll();
    const auto pairs = reply->rawHeaderPairs();
    for (const auto &pair : pairs)
        response.headers.append({pair.first, pair.second});
    co_return response;
}

} // namespace tarvexa
