/*
 * Serves two endpoints for finding mail and checks what the client sent before the database is
 * asked. A search goes from the JSON body through criteriaFrom into a MailSearchCriteria and on to
 * searchMail; the sender list reads its limit and prefix from the URL and calls senderSuggestions.
 * Bad input ends as a 422 with a readable detail: the body's field checks throw Invalid, which
 * search catches, while senders answers directly. On both paths the user comes from the
 * authenticated request, not from the input.
 */
#include "search/search_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"
#include "search/mail_search.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QUrlQuery>

#include <cmath>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// The most a client may ask for; a larger number is refused with 422, not cut down to fit.
constexpr int kMaxResults = 100;
constexpr int kMaxSenders = 20;

// FastAPI's answer to a body that fails its model.
struct Invalid
{
    QString detail;
};

// A missing or null key counts as an empty list, but a lone text is refused, not wrapped. Entries
// are trimmed and blank ones dropped, so [" a ", "", "b"] gives a and b; duplicates stay.
QStringList textList(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw Invalid{key + QStringLiteral(" must be a list of texts")};
    QStringList items;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw Invalid{key + QStringLiteral(" must be a list of texts")};
        if (!item.toString().trimmed().isEmpty())
            items.append(item.toString().trimmed());
    }
    return items;
}

// An absent or null threshold or limit keeps the default of MailSearchCriteria, and an absent
// free_text becomes an empty text.
MailSearchCriteria criteriaFrom(const QJsonObject &body, const QString &userId)
{
    MailSearchCriteria c;
    c.userId = userId;
    c.tagIds = textList(body, QStringLiteral("tags"));
    c.senders = textList(body, QStringLiteral("senders"));
    const QJsonValue text = body.value(QStringLiteral("free_text"));
    if (!text.isUndefined() && !text.isNull() && !text.isString())
        throw Invalid{QStringLiteral("free_text must be a text")};
    c.freeText = text.toString();
    const QJsonValue threshold = body.value(QStringLiteral("threshold"));
    if (!threshold.isUndefined() && !threshold.isNull()) {
        if (!threshold.isDouble() || threshold.toDouble() < 0 || threshold.toDouble() > 1)
            throw Invalid{QStringLiteral("threshold must be a number from 0 to 1")};
        c.threshold = threshold.toDouble();
    }
    const QJsonValue limit = body.value(QStringLiteral("limit"));
    if (!limit.isUndefined() && !limit.isNull()) {
        // JSON has one number type, so 20.0 passes as 20 while 20.5 fails the floor test. The
        // range is checked on the double, because converting one that does not fit an int is
        // undefined.
        const double n = limit.toDouble(-1);
        if (!limit.isDouble() || n != std::floor(n) || n < 1 || n > kMaxResults)
            throw Invalid{QStringLiteral("limit must be a whole number from 1 to %1").arg(kMaxResults)};
        c.limit = int(n);
    }
    return c;
}

} // namespace

SearchService::SearchService(SandboxContext &context)
    : m_context(context)
{
}

void SearchService::install(QHttpServer &server)
{
    // The handlers keep `this`, so the service must live as long as the server can call them.
    server.route(QStringLiteral("/emails/search"), Method::Post,
                 authenticated(m_context, [this](const QHttpServerRequest &r, const BackendUser &u) { return search(r, u); }));
    server.route(QStringLiteral("/emails/senders"), Method::Get,
                 authenticated(m_context, [this](const QHttpServerRequest &r, const BackendUser &u) { return senders(r, u); }));
}

QHttpServerResponse SearchService::search(const QHttpServerRequest &request, const BackendUser &user)
{
    const auto body = http::jsonObjectBody(request);
    if (!body)
        return http::detailError(422, QStringLiteral("Body must be a JSON object"));
    try {
        const MailSearchCriteria criteria = criteriaFrom(*body, user.email);
        const QJsonArray emails = searchMail(*m_context.database, criteria);
        return http::json(QJsonObject{{QStringLiteral("emails"), emails}, {QStringLiteral("count"), emails.size()}});
    } catch (const Invalid &invalid) {
        return http::detailError(422, invalid.detail);
    }
}

QHttpServerResponse SearchService::senders(const QHttpServerRequest &request, const BackendUser &user)
{
    const QUrlQuery query(request.url());
    bool ok = true;
    int limit = 5;
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        // An empty or non-numeric value such as limit=abc clears ok and is refused; only a missing
        // limit means 5.
        limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1 || limit > kMaxSenders)
            return http::detailError(422, QStringLiteral("limit must be a whole number from 1 to %1").arg(kMaxSenders));
    }
    // Full decoding turns %40 into @, so an encoded address matches as typed.
    const QString prefix = query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    return http::json(QJsonObject{
        {QStringLiteral("senders"), senderSuggestions(*m_context.database, user.email, prefix, limit)}});
}

} // namespace tarvexa::sandbox
