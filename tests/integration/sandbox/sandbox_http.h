#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace tarvexa::testing {

// One finished HTTP exchange, as the sandbox tests look at it.
struct HttpReply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString networkError;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray jsonArray() const { return QJsonDocument::fromJson(body).array(); }
    QByteArray header(const QByteArray &name) const;
    QUrl location() const { return QUrl::fromEncoded(header("location")); }
};

// Synchronous requests with QNetworkAccessManager (redirects are not followed).
HttpReply httpSend(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                   const QList<QPair<QByteArray, QByteArray>> &headers = {});
HttpReply httpJson(const QByteArray &method, const QUrl &url, const QJsonObject &body,
                   const QList<QPair<QByteArray, QByteArray>> &headers = {});

} // namespace tarvexa::testing
