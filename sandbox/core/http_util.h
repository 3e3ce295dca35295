#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct SandboxContext;

namespace http {

// Header lookup by name, case-insensitive (HTTP/2 and Node send lower case). Empty when absent.
QByteArray header(const QHttpServerRequest &request, QByteArrayView name);
bool hasHeader(const QHttpServerRequest &request, QByteArrayView name);

// Query items of a URL, percent-decoded, with '+' decoded as a space (the services' parsers do).
// Keys keep their order and may repeat.
QList<QPair<QString, QString>> queryItems(const QUrl &url);
std::optional<QString> queryValue(const QUrl &url, const QString &key);

// The bearer token of the Authorization header, empty when there is none.
QByteArray bearerToken(const QHttpServerRequest &request);

// The body parsed as a JSON object; nullopt when it is not one. An empty body gives {}.
std::optional<QJsonObject> jsonObjectBody(const QHttpServerRequest &request);

QHttpServerResponse::StatusCode status(int code);
QHttpServerResponse json(const QJsonValue &value, int statusCode = 200);
QHttpServerResponse empty(int statusCode);
QHttpServerResponse html(const QByteArray &page, int statusCode = 200);
QHttpServerResponse redirect(const QUrl &location, int statusCode = 302);

// Supabase API gateway: the `apikey` header (or `apikey` query parameter) must be the project's
// key. Missing → 401 "No API key found in request"; wrong → 401 "Invalid API key". nullopt when
// the key is good.
std::optional<QHttpServerResponse> checkApiKey(const QHttpServerRequest &request, const SandboxContext &context);

// GoTrue error body: the API version 2024-01-01 shape when the request carries
// X-Supabase-Api-Version ≥ 2024-01-01 (the header is echoed), else the legacy shape with `code` as
// the status number. Sets x-sb-error-code. `extra` keys are merged into the body.
QHttpServerResponse gotrueError(const QHttpServerRequest &request, int statusCode, const QString &code,
                                const QString &message, const QJsonObject &extra = {});
// A GoTrue success answer, echoing X-Supabase-Api-Version when the request had it.
QHttpServerResponse gotrueJson(const QHttpServerRequest &request, const QJsonValue &value, int statusCode = 200);
void addGotrueHeaders(const QHttpServerRequest &request, QHttpServerResponse &response);

// Backend (FastAPI-style) error: {"detail": "..."}.
QHttpServerResponse detailError(int statusCode, const QString &detail);

// Random text from an unbiased alphabet, using the system CSPRNG.
QString randomToken(int length, QStringView alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789");

} // namespace http
} // namespace tarvexa::sandbox
