#include "htmlview/html_view_engine.h"
#include "htmlview/mail_document_handler.h"
#include "htmlview/mail_request_filter.h"
#include "htmlview/mail_web_engine.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineUrlScheme>

namespace tarvexa {

namespace {

// Opaque origins: a document on this scheme can reach no other document, not even another
// mail's. Known to the engine before its first profile exists, as it must be.
void registerMailScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(mailDocumentScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

class IsolatedMailWeb final : public MailWebEngine
{
public:
    IsolatedMailWeb()
    {
        registerMailScheme();
        m_profile = std::make_unique<QQuickWebEngineProfile>();
        m_profile->setOffTheRecord(true);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
        // Tracking pixels get no cookie to read and set none.
        m_profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) {
            return false;
        });
        m_profile->setUrlRequestInterceptor(&m_filter);
        m_profile->installUrlSchemeHandler(QByteArray(mailDocumentScheme), &m_documents);
    }

    ~IsolatedMailWeb() override
    {
        // The profile refers to the filter and the handler: it goes first.
        m_profile.reset();
    }

    QObject *profile() override { return m_profile.get(); }
    QUrl publish(const QByteArray &document, qsizetype firstPart) override
    {
        return m_documents.publish(document, firstPart);
    }
    void withdraw(const QUrl &url) override { m_documents.withdraw(url); }
    void releaseRest(const QUrl &url) override { m_documents.releaseRest(url); }
    qsizetype publishedCount() const override { return m_documents.publishedCount(); }

private:
    MailRequestFilter m_filter;
    MailDocumentHandler m_documents;
    std::unique_ptr<QQuickWebEngineProfile> m_profile;
};

} // namespace

} // namespace tarvexa

extern "C" Q_DECL_EXPORT tarvexa::MailWebEngine *tarvexa_createMailWebEngine()
{
    return new tarvexa::IsolatedMailWeb;
}
