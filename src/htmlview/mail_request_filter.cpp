/*
 * Decides by resource type first and then by scheme, as a list of what may pass; the interceptor
 * blocks a request when allows() says no and leaves it untouched otherwise.
 */
#include "htmlview/mail_request_filter.h"

#include "htmlview/html_view_engine.h"

namespace tarvexa {

bool MailRequestFilter::allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return scheme == QLatin1String(mailDocumentScheme);
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return scheme == u"http" || scheme == u"https";
    // A subframe lands here even when it asks for the mail document's own scheme.
    default:
        return false;
    }
}

void MailRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.resourceType(), info.requestUrl()))
        info.block(true);
}

} // namespace tarvexa
