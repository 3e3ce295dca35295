/*
 * Builds request URLs from parts, encoding keys, values and path segments separately so that their
 * own characters cannot act as separators.
 */
#include "net/url_query.h"

namespace tarvexa::net {

QString encodeQuery(const QueryItems &items)
{
    QString query;
    for (const auto &[key, value] : items) {
        if (!query.isEmpty())
            query += u'&';
        query += QString::fromLatin1(QUrl::toPercentEncoding(key));
        query += u'=';
        query += QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return query;
}

QUrl buildUrl(const QString &base, const QString &path, const QueryItems &items)
{
    QUrl url(base + path);
    // Strict mode keeps the escapes as encoded: key "q" with value "a+b" stays "q=a%2Bb".
    if (!items.isEmpty())
        url.setQuery(encodeQuery(items), QUrl::StrictMode);
    return url;
}

QString encodeSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace tarvexa::net
