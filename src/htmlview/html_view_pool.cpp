/*
 * Lends web views to hosts, takes them back for reuse and passes documents on to the mail web
 * engine. acquire() prefers an idle view and builds one only when none is left; release() parks
 * the view or deletes it. m_views lists both lent and idle views, m_idle only the parked ones, so
 * equal sizes mean that none is lent out. That state starts the timer behind releaseIdle(), and
 * the next acquire() stops it. Without an engine acquire() gives null and publish() an empty URL.
 */
#include "htmlview/html_view_pool.h"

#include "core/logging.h"
#include "htmlview/mail_web_engine.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace tarvexa {

HtmlViewPool::HtmlViewPool(QQmlEngine *engine)
    : m_engine(engine)
    , m_web(loadMailWebEngine())
{
    m_idleRelease.setSingleShot(true);
    m_idleRelease.setInterval(idleReleaseMs);
    connect(&m_idleRelease, &QTimer::timeout, this, &HtmlViewPool::releaseIdle);
}

void HtmlViewPool::releaseIdle()
{
    if (m_idle.size() != m_views.size() || m_idle.isEmpty())
        return;
    // Deleted rather than discarded: Qt WebEngine 6.4 crashes when a discarded page is
    // destroyed later. The profile and the scheme stay; only the pages go, and with the last
    // of them the renderer process.
    const QList<QQuickItem *> idle = std::exchange(m_idle, {});
    for (QQuickItem *view : idle) {
        m_views.removeOne(view);
        view->deleteLater();
    }
    m_released = true;
    Q_EMIT countsChanged();
}

HtmlViewPool::~HtmlViewPool()
{
    // Pages must be gone before their profile.
    const QList<QQuickItem *> views = std::exchange(m_views, {});
    m_idle.clear();
    // Deleted at once, since deleteLater() would let the pages outlive the profile that goes with
    // m_web below.
    qDeleteAll(views);
    m_component.reset();
    m_web.reset();
}

HtmlViewPool *HtmlViewPool::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new HtmlViewPool(qmlEngine);
}

HtmlViewPool *HtmlViewPool::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // The type id is negative while the QML module is not registered; callers then get null
    // instead of a pool.
    const int type = qmlTypeId("Tarvexa.HtmlView", 1, 0, "HtmlViewPool");
    return type < 0 ? nullptr : engine->singletonInstance<HtmlViewPool *>(type);
}

QObject *HtmlViewPool::profile() const
{
    return m_web ? m_web->profile() : nullptr;
}

QQuickItem *HtmlViewPool::acquire(QObject *host)
{
    if (!m_web)
        return nullptr;
    m_idleRelease.stop();
    m_released = false;
    QQuickItem *view = nullptr;
    if (!m_idle.isEmpty()) {
        // The view parked last is taken first.
        view = m_idle.takeLast();
    } else {
        if (!m_component) {
            m_component = std::make_unique<QQmlComponent>(
                m_engine, QUrl(QStringLiteral("qrc:/Tarvexa/HtmlView/qml/MailWebView.qml")));
        }
        const QVariantMap properties{{QStringLiteral("profile"), QVariant::fromValue<QObject *>(m_web->profile())}};
        // The unique_ptr destroys whatever was created if it turns out not to be an item;
        // ownership is given up only after the cast has succeeded.
        std::unique_ptr<QObject> created(m_component->createWithInitialProperties(properties));
        view = qobject_cast<QQuickItem *>(created.get());
        if (!view) {
            qCWarning(lcShell) << "The mail view could not be created:" << m_component->errorString();
            return nullptr;
        }
        created.release();
        // Keeps the QML engine's garbage collector from deleting a view that the pool still lists.
        QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        view->setParent(this);
        m_views << view;
    }
    view->setProperty("host", QVariant::fromValue(host));
    Q_EMIT countsChanged();
    return view;
}

void HtmlViewPool::release(QQuickItem *view)
{
    // Null and views this pool does not list, such as one already deleted as surplus, are ignored.
    if (!view || !m_views.contains(view))
        return;
    view->setProperty("host", QVariant::fromValue<QObject *>(nullptr));
    view->setParentItem(nullptr);
    view->setVisible(false);
    if (m_idle.size() < maxIdleViews) {
        view->setProperty("url", QUrl(QStringLiteral("about:blank")));
        m_idle << view;
    } else {
        // Taken off the list before the sizes are compared: when five lent views come back, four
        // are parked, the fifth goes, and 4 == 4 starts the timer.
        m_views.removeOne(view);
        view->deleteLater();
    }
    if (m_idle.size() == m_views.size())
        m_idleRelease.start();
    Q_EMIT countsChanged();
}

QUrl HtmlViewPool::publish(const QByteArray &document, qsizetype firstPart)
{
    if (!m_web)
        return {};
    const QUrl url = m_web->publish(document, firstPart);
    Q_EMIT countsChanged();
    return url;
}

void HtmlViewPool::withdraw(const QUrl &url)
{
    if (m_web)
        m_web->withdraw(url);
    Q_EMIT countsChanged();
}

void HtmlViewPool::releaseRest(const QUrl &url)
{
    if (m_web)
        m_web->releaseRest(url);
}

int HtmlViewPool::publishedDocuments() const
{
    return m_web ? int(m_web->publishedCount()) : 0;
}

} // namespace tarvexa
