#pragma once

#include "htmlview/link_texts.h"
#include "shell/shell_bridge.h"

#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class HtmlViewPool;

// Holds one pooled web view while it shows an HTML body, fits the view's height to the
// content, keeps it on its own document and hands link clicks to the outside-link rule.
// IsolatedHtmlView wraps it with the collapsed and fade presentation.
class HtmlViewHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(tarvexa::ShellBridge *shellBridge READ shellBridge WRITE setShellBridge NOTIFY shellBridgeChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    // The web view is never taller than this (0: as tall as the content); a longer page
    // scrolls inside it. Chromium paints, and the scene graph copies, the whole view.
    Q_PROPERTY(qreal maxViewHeight READ maxViewHeight WRITE setMaxViewHeight NOTIFY maxViewHeightChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QUrl documentUrl READ documentUrl NOTIFY documentUrlChanged)
    Q_PROPERTY(QQuickItem *webView READ webView NOTIFY webViewChanged)
    // A clicked link whose text named another host, held until the user has seen where it
    // goes (empty while none is held).
    Q_PROPERTY(QString pendingLink READ pendingLink NOTIFY pendingLinkChanged)
    Q_PROPERTY(QString pendingShownHost READ pendingShownHost NOTIFY pendingLinkChanged)
public:
    explicit HtmlViewHost(QQuickItem *parent = nullptr);
    ~HtmlViewHost() override;

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    ShellBridge *shellBridge() const { return m_bridge; }
    void setShellBridge(ShellBridge *bridge);
    qreal contentHeight() const { return m_contentHeight; }
    qreal maxViewHeight() const { return m_maxViewHeight; }
    void setMaxViewHeight(qreal height);
    bool isReady() const { return m_ready; }
    QUrl documentUrl() const { return m_documentUrl; }
    QQuickItem *webView() const { return m_view; }
    QString pendingLink() const { return m_pendingLink.toString(QUrl::FullyEncoded); }
    QString pendingShownHost() const { return m_pendingShownHost; }
    // The held link: opened as the outside-link rule says, or dropped.
    Q_INVOKABLE void openPendingLink();
    Q_INVOKABLE void dropPendingLink();

    // Called by the pooled view.
    // Only the view's own document, and never again by a link to it: a mail that loads itself
    // anew fetches its images again and tells the sender it is being read.
    Q_INVOKABLE bool allowsNavigation(const QUrl &url, bool mainFrame, bool linkClicked) const;
    Q_INVOKABLE void openLink(const QUrl &url, bool userInitiated);
    Q_INVOKABLE void loadingChanged(const QUrl &url, bool finished, bool succeeded);
    Q_INVOKABLE void contentsSizeChanged(const QSizeF &size);
    Q_INVOKABLE void renderAgain();

Q_SIGNALS:
    void htmlChanged();
    void shellBridgeChanged();
    void contentHeightChanged();
    void maxViewHeightChanged();
    void readyChanged();
    void documentUrlChanged();
    void webViewChanged();
    void pendingLinkChanged();
    // A link in the body was clicked; decision is the outside-link rule's answer ("external",
    // "view" or "ignore"), or "confirm" while a misleading link waits for the user. The view
    // itself never follows a link.
    void linkActivated(const QString &href, const QString &decision);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private:
    qreal viewHeight() const;
    void attachView();
    void releaseView();
    void render();
    void startMeasuring();
    void commitHeight();
    void setReady(bool ready);
    void setContentHeight(qreal height);
    void setPendingLink(const QUrl &url, const QString &shownHost);

    QString m_html;
    QPointer<ShellBridge> m_bridge;
    QPointer<HtmlViewPool> m_pool;
    QPointer<QQuickItem> m_view;
    QUrl m_documentUrl;
    QList<MisleadingLink> m_misleading;
    QUrl m_pendingLink;
    QString m_pendingShownHost;
    Qt::MouseButton m_pendingButton = Qt::LeftButton;
    Qt::KeyboardModifiers m_pendingModifiers;
    qreal m_contentHeight = 0;
    qreal m_maxViewHeight = 0;
    qreal m_probeHeight = 1;  // the view's height while the content is measured
    bool m_ready = false;
    bool m_started = false;   // the view has begun loading this document
    bool m_loaded = false;
    bool m_measuring = false;
    Qt::MouseButton m_lastButton = Qt::LeftButton;
    Qt::KeyboardModifiers m_lastModifiers;
    QTimer m_settle;
};

} // namespace tarvexa
