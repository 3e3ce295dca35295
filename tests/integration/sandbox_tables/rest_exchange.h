#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One finished HTTP exchange with the sandbox, kept whole so that tests can look at status,
// headers and body after the reply object is gone.
struct RestReply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    QJsonValue json() const;
    QJsonArray rows() const { return json().toArray(); }
    QString code() const { return json().toObject().value(QStringLiteral("code")).toString(); }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Sends one request and waits for its end. `query` is appended verbatim (already encoded).
RestReply exchange(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                   const HeaderList &headers, const QByteArray &body = {}, int timeoutMs = 10000);

// Percent-encodes a filter value the way a careful client does (`+` → `%2B`).
QString encoded(const QString &value);
