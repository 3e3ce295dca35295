#pragma once

#include "net/url_query.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tarvexa {

// One call under the backend convention: method, path below the base URL (segments already
// encoded where the endpoint wants it), query items (always encoded) and an optional JSON body.
struct BackendRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QString path;
    net::QueryItems query;
    std::optional<QJsonValue> body;

    static BackendRequest get(const QString &path, net::QueryItems query = {})
    {
        return {QByteArrayLiteral("GET"), path, std::move(query), std::nullopt};
    }
    static BackendRequest post(const QString &path, std::optional<QJsonValue> body = std::nullopt,
                               net::QueryItems query = {})
    {
        return {QByteArrayLiteral("POST"), path, std::move(query), std::move(body)};
    }
    static BackendRequest put(const QString &path, QJsonValue body)
    {
        return {QByteArrayLiteral("PUT"), path, {}, std::move(body)};
    }
    static BackendRequest patch(const QString &path, QJsonValue body)
    {
        return {QByteArrayLiteral("PATCH"), path, {}, std::move(body)};
    }
    static BackendRequest remove(const QString &path)
    {
        return {QByteArrayLiteral("DELETE"), path, {}, std::nullopt};
    }
};

} // namespace tarvexa
