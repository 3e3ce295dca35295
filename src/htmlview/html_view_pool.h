#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace tarvexa {

class MailWebEngine;

// The web views behind every mail view of one QML engine, and the single profile they share:
// off the record, no cookies, the request filter and the document scheme. A released view is
// cleared and kept for the next mail, so opening a mail does not start a new browser view.
// The engine owns it as a singleton, so the views go before the engine does.
class HtmlViewPool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // False when the mail view library could not be loaded (logged): bodies are shown as text.
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(int createdViews READ createdViews NOTIFY countsChanged)
    Q_PROPERTY(int idleViews READ idleViews NOTIFY countsChanged)
    Q_PROPERTY(int publishedDocuments READ publishedDocuments NOTIFY countsChanged)
public:
    static constexpr int maxIdleViews = 4;
    // With no mail shown for this long the idle views go: the renderer process then ends and
    // gives its memory back; the next mail starts a new one.
    static constexpr int idleReleaseMs = 5000;

    explicit HtmlViewPool(QQmlEngine *engine);
    ~HtmlViewPool() override;

    static HtmlViewPool *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static HtmlViewPool *of(QQmlEngine *engine);

    // A view for host, or null when the view component cannot be built (logged).
    QQuickItem *acquire(QObject *host);
    void release(QQuickItem *view);

    QUrl publish(const QByteArray &document, qsizetype firstPart);
    void withdraw(const QUrl &url);
    // The view shows the first screen of a document handed over in parts.
    void releaseRest(const QUrl &url);

    // The views' shared profile (a QQuickWebEngineProfile); null when the engine is missing.
    QObject *profile() const;
    bool available() const { return m_web != nullptr; }
    int createdViews() const { return int(m_views.size()); }
    int idleViews() const { return int(m_idle.size()); }
    int publishedDocuments() const;
    // No mail was shown for idleReleaseMs and the idle views are gone.
    bool released() const { return m_released; }

Q_SIGNALS:
    void countsChanged();

private:
    void releaseIdle();

    QQmlEngine *m_engine;
    QTimer m_idleRelease;
    bool m_released = false;
    std::unique_ptr<MailWebEngine> m_web;
    std::unique_ptr<QQmlComponent> m_component;
    QList<QQuickItem *> m_views;
    QList<QQuickItem *> m_idle;
};

} // namespace tarvexa
