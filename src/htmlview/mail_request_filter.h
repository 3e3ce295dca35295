#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tarvexa {

// Lets through what a rendered mail needs and nothing else: the view's own document, and
// images, style sheets and fonts from the web. Frames, objects, scripts, audio and video, form
// posts, navigations, prefetches, pings, file: and every other scheme are blocked.
class MailRequestFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &url);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

} // namespace tarvexa
