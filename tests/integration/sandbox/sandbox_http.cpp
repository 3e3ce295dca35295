/*
 * Makes QNetworkAccessManager's asynchronous requests look like plain function calls: httpSend
 * runs a local event loop until the reply is finished or 20 seconds have passed, then copies the
 * result into an HttpReply. httpJson adds the content type, serialises the body and goes the same
 * way.
 */
#include "sandbox_http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tarvexa::testing {

// Returns the first match; a missing header and an empty one look the same.
QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpReply httpSend(const QByteArray &method, const QUrl &url, const QByteArray &body,
                   const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when the function returns
    // is dropped with it.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpReply out;
    // The loop ends for either reason, and this tells the timeout from the finished reply.
    if (!reply->isFinished()) {
        reply->abort();
        out.networkError = QStringLiteral("timeout");
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    // Qt reports 4xx and 5xx answers as errors too. A status other than 0 means the server did
    // answer, so such replies are left without a networkError.
    if (reply->error() != QNetworkReply::NoError && out.status == 0)
        out.networkError = reply->errorString();
    reply->deleteLater();
    return out;
}

HttpReply httpJson(const QByteArray &method, const QUrl &url, const QJsonObject &body,
                   const QList<QPair<QByteArray, QByteArray>> &headers)
{
    auto all = headers;
    all.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json;charset=UTF-8")});
    return httpSend(method, url, QJsonDocument(body).toJson(QJsonDocument::Compact), all);
}

} // namespace tarvexa::testing
