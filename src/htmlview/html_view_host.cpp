#include "htmlview/html_view_host.h"

#include "core/logging.h"
#include "htmlview/html_view_pool.h"
#include "htmlview/mail_document.h"
#include "shell/shell_bridge.h"

#include <QMouseEvent>
#include <QQmlEngine>

#include <algorithm>

namespace tarvexa {

namespace {

// Chromium reports the content size with the frames it draws; a document as tall as the one
// before gives no report, and its height is taken once the load has been quiet this long.
constexpr int settleMs = 150;

} // namespace

HtmlViewHost::HtmlViewHost(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFiltersChildMouseEvents(true);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &HtmlViewHost::commitHeight);
}

HtmlViewHost::~HtmlViewHost()
{
    releaseView();
}

void HtmlViewHost::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    Q_EMIT htmlChanged();
    render();
}

void HtmlViewHost::setShellBridge(ShellBridge *bridge)
{
    if (bridge == m_bridge)
        return;
    m_bridge = bridge;
    Q_EMIT shellBridgeChanged();
}

bool HtmlViewHost::allowsNavigation(const QUrl &url, bool mainFrame, bool linkClicked) const
{
    return mainFrame && !linkClicked && !m_documentUrl.isEmpty() && url == m_documentUrl;
}

void HtmlViewHost::openLink(const QUrl &url, bool userInitiated)
{
    const Qt::MouseButton button = std::exchange(m_lastButton, Qt::LeftButton);
    const Qt::KeyboardModifiers modifiers = std::exchange(m_lastModifiers, Qt::NoModifier);
    if (!userInitiated)
        return;
    const QString href = url.toString(QUrl::FullyEncoded);
    const QString scheme = url.scheme().toLower();
    QString decision = QStringLiteral("ignore");
    // Every link in a mail points out of the program, so each one is treated as asking to
    // leave; the rule still decides by button, keys and scheme. Script and inline-data links
    // never reach it.
    if (m_bridge && scheme != u"javascript" && scheme != u"data") {
        for (const MisleadingLink &link : std::as_const(m_misleading)) {
            if (link.target.host().compare(url.host(), Qt::CaseInsensitive) != 0)
                continue;
            m_pendingButton = button;
            m_pendingModifiers = modifiers;
            setPendingLink(url, link.shownHost);
            Q_EMIT linkActivated(href, QStringLiteral("confirm"));
            return;
        }
        decision = m_bridge->handleLinkClick(href, QStringLiteral("_blank"), int(button), int(modifiers));
    }
    Q_EMIT linkActivated(href, decision);
}

void HtmlViewHost::openPendingLink()
{
    const QUrl url = m_pendingLink;
    if (url.isEmpty())
        return;
    setPendingLink({}, {});
    const QString href = url.toString(QUrl::FullyEncoded);
    const QString decision = m_bridge ? m_bridge->handleLinkClick(href, QStringLiteral("_blank"), int(m_pendingButton),
                                                                 int(m_pendingModifiers))
                                      : QStringLiteral("ignore");
    Q_EMIT linkActivated(href, decision);
}

void HtmlViewHost::dropPendingLink()
{
    setPendingLink({}, {});
}

void HtmlViewHost::setPendingLink(const QUrl &url, const QString &shownHost)
{
    if (url == m_pendingLink && shownHost == m_pendingShownHost)
        return;
    m_pendingLink = url;
    m_pendingShownHost = shownHost;
    Q_EMIT pendingLinkChanged();
}

void HtmlViewHost::loadingChanged(const QUrl &url, bool finished, bool succeeded)
{
    if (url != m_documentUrl) {
        // A navigation the view refused (a link or form aimed at the view itself) still ends
        // as a load of its own, and takes a document asked for meanwhile down with it: the
        // next mail would never show. It is asked for again.
        if (finished && !m_started && m_view && !m_documentUrl.isEmpty())
            m_view->setProperty("url", m_documentUrl);
        return;
    }
    if (!finished) {
        m_started = true;
        return;
    }
    if (!succeeded) {
        qCWarning(lcShell) << "A mail body could not be rendered";
        return;
    }
    m_loaded = true;
    if (m_measuring)
        m_settle.start();
}

void HtmlViewHost::contentsSizeChanged(const QSizeF &size)
{
    if (!m_view)
        return;
    if (m_measuring) {
        // The load ends only when the last image has arrived, long after the text is laid
        // out, so the body is shown at the first report of the new document and later
        // reports correct it below. A blank view only ever reports the view's own height.
        if ((m_started || m_loaded) && size.height() > m_view->height() + 1)
            commitHeight();
        return;
    }
    // The reported size is never smaller than the view: a view as tall as its content can
    // only learn that it grew (late images, fonts), while one held below its content by the
    // height limit follows the content both ways.
    const bool capped = m_view->height() < m_contentHeight;
    if (size.height() > m_contentHeight || (capped && size.height() > 0)) {
        setContentHeight(size.height());
        m_view->setHeight(viewHeight());
    }
}

void HtmlViewHost::renderAgain()
{
    render();
}

void HtmlViewHost::componentComplete()
{
    QQuickItem::componentComplete();
    if (window())
        attachView();
}

void HtmlViewHost::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange || !isComponentComplete())
        return;
    if (data.window)
        attachView();
    else
        releaseView();
}

void HtmlViewHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (!m_view || qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        return;
    m_view->setWidth(newGeometry.width());
    // Text wraps differently at another width: measure again.
    if (!m_documentUrl.isEmpty())
        startMeasuring();
}

bool HtmlViewHost::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    // The web view tells which link was followed but not how; the outside-link rule needs the
    // button and keys of the click.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_lastButton = mouse->button();
        m_lastModifiers = mouse->modifiers();
    }
    return QQuickItem::childMouseEventFilter(item, event);
}

void HtmlViewHost::attachView()
{
    if (m_view)
        return;
    if (!m_pool)
        m_pool = HtmlViewPool::of(qmlEngine(this));
    if (!m_pool) {
        qCWarning(lcShell) << "A mail view needs the Tarvexa.HtmlView module in its QML engine";
        return;
    }
    m_view = m_pool->acquire(this);
    if (!m_view)
        return;
    m_view->setParentItem(this);
    m_view->setPosition({0, 0});
    m_view->setWidth(width());
    m_view->setVisible(true);
    Q_EMIT webViewChanged();
    render();
}

void HtmlViewHost::releaseView()
{
    m_settle.stop();
    if (m_pool && !m_documentUrl.isEmpty())
        m_pool->withdraw(m_documentUrl);
    m_documentUrl.clear();
    if (!m_view)
        return;
    QQuickItem *view = m_view;
    m_view.clear();
    if (m_pool)
        m_pool->release(view);
    Q_EMIT webViewChanged();
}

void HtmlViewHost::render()
{
    if (!m_view || !m_pool)
        return;
    if (!m_documentUrl.isEmpty())
        m_pool->withdraw(m_documentUrl);
    const QByteArray document = isolatedMailDocument(m_html);
    m_misleading = misleadingLinks(m_html);
    setPendingLink({}, {});
    const qsizetype firstPart = firstScreenLength(document);
    // A long document is measured at the height it will most likely be shown at, so that the
    // first screen Chromium paints is already the one shown; measured from a sliver, it would
    // wait for a second frame at the new size, which Chromium paints only when it has laid
    // out the whole document.
    m_probeHeight = m_maxViewHeight > 0 && firstPart < document.size() ? m_maxViewHeight : 1;
    m_documentUrl = m_pool->publish(document, firstPart);
    Q_EMIT documentUrlChanged();
    m_loaded = false;
    m_started = false;
    setReady(false);
    startMeasuring();
    m_view->setProperty("url", m_documentUrl);
}

void HtmlViewHost::startMeasuring()
{
    // The reported content size is never smaller than the view: a report above the probe's
    // height is the content's, one at it says only that the content fits.
    m_measuring = true;
    m_view->setHeight(m_probeHeight);
    if (m_loaded)
        m_settle.start();
}

void HtmlViewHost::commitHeight()
{
    if (!m_view)
        return;
    // A new document starts without a size until its first frame; its report is awaited.
    const qreal height = m_view->property("contentsSize").toSizeF().height();
    if (height <= 0)
        return;
    if (m_probeHeight > 1 && height <= m_probeHeight + 1) {
        // Shorter than it looked: measure it from a sliver.
        m_probeHeight = 1;
        startMeasuring();
        return;
    }
    m_measuring = false;
    if (m_pool)
        m_pool->releaseRest(m_documentUrl);
    setContentHeight(height);
    m_view->setHeight(viewHeight());
    setReady(true);
}

qreal HtmlViewHost::viewHeight() const
{
    return m_maxViewHeight > 0 ? std::min(m_contentHeight, m_maxViewHeight) : m_contentHeight;
}

void HtmlViewHost::setMaxViewHeight(qreal height)
{
    if (qFuzzyCompare(height, m_maxViewHeight))
        return;
    m_maxViewHeight = height;
    if (m_view && !m_measuring && m_contentHeight > 0)
        m_view->setHeight(viewHeight());
    Q_EMIT maxViewHeightChanged();
}

void HtmlViewHost::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    Q_EMIT readyChanged();
}

void HtmlViewHost::setContentHeight(qreal height)
{
    if (qFuzzyCompare(height, m_contentHeight))
        return;
    m_contentHeight = height;
    Q_EMIT contentHeightChanged();
}

} // namespace tarvexa
