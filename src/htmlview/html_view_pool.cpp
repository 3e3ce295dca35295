#include "htmlview/html_view_pool.h"

#include "core/logging.h"
#include "htmlview/html_view_engine.h"
#include "htmlview/mail_document_handler.h"
#include "htmlview/mail_request_filter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>

namespace tarvexa {

HtmlViewPool::HtmlViewPool(QQmlEngine *engine)
    : m_engine(engine)
    , m_filter(std::make_unique<MailRequestFilter>())
    , m_documents(std::make_unique<MailDocumentHandler>())
    , m_profile(std::make_unique<QQuickWebEngineProfile>())
{
    m_profile->setOffTheRecord(true);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    // Tracking pixels get no cookie to read and set none.
    m_profile->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) {
        return false;
    });
    m_profile->setUrlRequestInterceptor(m_filter.get());
    m_profile->installUrlSchemeHandler(QByteArray(mailDocumentScheme), m_documents.get());
}

HtmlViewPool::~HtmlViewPool()
{
    // Pages must be gone before their profile.
    const QList<QQuickItem *> views = std::exchange(m_views, {});
    m_idle.clear();
    qDeleteAll(views);
    m_component.reset();
    m_profile.reset();
}

HtmlViewPool *HtmlViewPool::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new HtmlViewPool(qmlEngine);
}

HtmlViewPool *HtmlViewPool::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    const int type = qmlTypeId("Tarvexa.HtmlView", 1, 0, "HtmlViewPool");
    return type < 0 ? nullptr : engine->singletonInstance<HtmlViewPool *>(type);
}

QQuickItem *HtmlViewPool::acquire(QObject *host)
{
    QQuickItem *view = nullptr;
    if (!m_idle.isEmpty()) {
        view = m_idle.takeLast();
    } else {
        if (!m_component) {
            m_component = std::make_unique<QQmlComponent>(
                m_engine, QUrl(QStringLiteral("qrc:/Tarvexa/HtmlView/qml/MailWebView.qml")));
        }
        const QVariantMap properties{{QStringLiteral("profile"), QVariant::fromValue<QObject *>(m_profile.get())}};
        std::unique_ptr<QObject> created(m_component->createWithInitialProperties(properties));
        view = qobject_cast<QQuickItem *>(created.get());
        if (!view) {
            qCWarning(lcShell) << "The mail view could not be created:" << m_component->errorString();
            return nullptr;
        }
        created.release();
        QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        view->setParent(this);
        m_views << view;
    }
    view->setProperty("host", QVariant::fromValue(host));
    emit countsChanged();
    return view;
}

void HtmlViewPool::release(QQuickItem *view)
{
    if (!view || !m_views.contains(view))
        return;
    view->setProperty("host", QVariant::fromValue<QObject *>(nullptr));
    view->setParentItem(nullptr);
    view->setVisible(false);
    if (m_idle.size() < maxIdleViews) {
        view->setProperty("url", QUrl(QStringLiteral("about:blank")));
        m_idle << view;
    } else {
        m_views.removeOne(view);
        view->deleteLater();
    }
    emit countsChanged();
}

QUrl HtmlViewPool::publish(const QByteArray &document, qsizetype firstPart)
{
    const QUrl url = m_documents->publish(document, firstPart);
    emit countsChanged();
    return url;
}

void HtmlViewPool::withdraw(const QUrl &url)
{
    m_documents->withdraw(url);
    emit countsChanged();
}

void HtmlViewPool::releaseRest(const QUrl &url)
{
    m_documents->releaseRest(url);
}

int HtmlViewPool::publishedDocuments() const
{
    return int(m_documents->publishedCount());
}

} // namespace tarvexa
