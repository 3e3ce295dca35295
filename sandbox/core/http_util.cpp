/*
 * Reads what a handler needs from a request (headers, query items, bearer token, JSON body) and
 * builds answers in the shapes of the Supabase gateway, GoTrue and the backend. The readers report
 * absence through an empty value or nullopt and leave the reaction to the caller; checkApiKey goes
 * further and returns the finished 401. The JSON answers are all built by json(). GoTrue answers
 * add a version header, and wantsVersionedErrors decides both that header and the error body's
 * shape, so the two agree.
 */
#include "core/http_util.h"

#include "core/sandbox_context.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace tarvexa::sandbox::http {

// The first header of that name wins when it is repeated. An absent header and a blank one both
// come back empty; hasHeader tells them apart.
QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &h : request.headers()) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second.trimmed();
    }
    return {};
}

bool hasHeader(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &h : request.headers()) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> queryItems(const QUrl &url)
{
    QList<QPair<QString, QString>> items;
    // The query is split while still encoded, so %26 or %3D inside a value does not act as a
    // separator. Fully encoded text is ASCII, so toLatin1 loses nothing.
    const QByteArray raw = url.query(QUrl::FullyEncoded).toLatin1();
    if (raw.isEmpty())
        return items;
    for (QByteArray pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        // This has to come before percent-decoding: "a+b%2Bc" gives "a b+c", while the other order
        // would turn the encoded plus into a space too.
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        // Only the first '=' splits, so "id=eq.a=b" has the key "id" and the value "eq.a=b". An
        // item without '=' is a key with an empty value.
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

// Gives the first value of a repeated key. A key present without a value gives an empty string,
// not nullopt.
std::optional<QString> queryValue(const QUrl &url, const QString &key)
{
    for (const auto &item : queryItems(url)) {
        if (item.first == key)
            return item.second;
    }
    return std::nullopt;
}

QByteArray bearerToken(const QHttpServerRequest &request)
{
    const QByteArray auth = header(request, "authorization");
    // The scheme and its space take 7 characters, so a longer size means a token follows.
    if (auth.size() > 7 && auth.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return auth.mid(7).trimmed();
    return {};
}

std::optional<QJsonObject> jsonObjectBody(const QHttpServerRequest &request)
{
    const QByteArray body = request.body().trimmed();
    if (body.isEmpty())
        return QJsonObject();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QHttpServerResponse::StatusCode status(int code)
{
    return static_cast<QHttpServerResponse::StatusCode>(code);
}

QHttpServerResponse json(const QJsonValue &value, int statusCode)
{
    QByteArray bytes;
    // A QJsonDocument holds only an object or an array at its top level, so a scalar is wrapped in
    // an array and the brackets are cut off again: "[null]" becomes "null]" and then "null".
    if (value.isObject())
        bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        bytes = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return QHttpServerResponse(QByteArrayLiteral("application/json"), bytes, status(statusCode));
}

QHttpServerResponse empty(int statusCode)
{
    return QHttpServerResponse(status(statusCode));
}

QHttpServerResponse html(const QByteArray &page, int statusCode)
{
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), page, status(statusCode));
}

QHttpServerResponse redirect(const QUrl &location, int statusCode)
{
    // The encoded URL is escaped once more for the page, because an '&' between query items has to
    // be written as an entity inside href. The Location header takes it unescaped.
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"),
                                 QByteArrayLiteral("<a href=\"") + QString::fromUtf8(location.toEncoded()).toHtmlEscaped().toUtf8()
                                     + QByteArrayLiteral("\">Found</a>.\n"),
                                 status(statusCode));
    response.setHeader(QByteArrayLiteral("Location"), location.toEncoded());
    return response;
}

std::optional<QHttpServerResponse> checkApiKey(const QHttpServerRequest &request, const SandboxContext &context)
{
    // The header takes precedence; the query parameter is read only when the header is absent or
    // blank.
    QByteArray key = header(request, "apikey");
    if (key.isEmpty()) {
        if (const auto q = queryValue(request.url(), QStringLiteral("apikey")))
            key = q->toUtf8();
    }
    if (key.isEmpty()) {
        return json(QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")},
                                {QStringLiteral("hint"), QStringLiteral("No `apikey` request header or url param was found.")}},
                    401);
    }
    if (key != context.anonKey.toUtf8()) {
        return json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")},
                                {QStringLiteral("hint"), QStringLiteral("Double check your Supabase `anon` or `service_role` API key.")}},
                    401);
    }
    return std::nullopt;
}

namespace {

// True when the request asks for the 2024-01-01 (or newer) error shape.
bool wantsVersionedErrors(const QHttpServerRequest &request, QByteArray *version)
{
    const QByteArray v = header(request, "x-supabase-api-version");
    if (version)
        *version = v;
    // Dates written year-month-day sort as bytes in date order, so a plain comparison is enough:
    // "2024-01-01" passes and "2023-12-31" does not.
    return !v.isEmpty() && v >= QByteArrayLiteral("2024-01-01");
}

} // namespace

void addGotrueHeaders(const QHttpServerRequest &request, QHttpServerResponse &response)
{
    QByteArray version;
    // The answer names 2024-01-01 even when the request asks for a later date.
    if (wantsVersionedErrors(request, &version))
        response.setHeader(QByteArrayLiteral("X-Supabase-Api-Version"), QByteArrayLiteral("2024-01-01"));
}

QHttpServerResponse gotrueJson(const QHttpServerRequest &request, const QJsonValue &value, int statusCode)
{
    QHttpServerResponse response = json(value, statusCode);
    addGotrueHeaders(request, response);
    return response;
}

QHttpServerResponse gotrueError(const QHttpServerRequest &request, int statusCode, const QString &code,
                                const QString &message, const QJsonObject &extra)
{
    QJsonObject body;
    // `code` changes its type between the shapes: the text code here, the numeric status in the
    // legacy branch, where the text moves to `error_code`.
    if (wantsVersionedErrors(request, nullptr)) {
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("message"), message);
    } else {
        body.insert(QStringLiteral("code"), statusCode);
        body.insert(QStringLiteral("error_code"), code);
        body.insert(QStringLiteral("msg"), message);
        if (statusCode >= 500)
            body.insert(QStringLiteral("error_id"), randomToken(16, u"0123456789abcdef"));
    }
    // Merged last, so an extra key with the name of a standard one replaces it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    QHttpServerResponse response = json(body, statusCode);
    response.setHeader(QByteArrayLiteral("x-sb-error-code"), code.toUtf8());
    addGotrueHeaders(request, response);
    return response;
}

QHttpServerResponse detailError(int statusCode, const QString &detail)
{
    return json(QJsonObject{{QStringLiteral("detail"), detail}}, statusCode);
}

QString randomToken(int length, QStringView alphabet)
{
    QString out;
    out.reserve(length);
    auto *rng = QRandomGenerator::system();
    // bounded(n) gives 0 to n - 1, a valid index for each draw as long as the alphabet is not
    // empty.
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(rng->bounded(static_cast<quint32>(alphabet.size()))));
    return out;
}

} // namespace tarvexa::sandbox::http
