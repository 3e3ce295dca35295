/*
 * Turns window and application events into queued refresh requests. Visibility and application
 * state feed m_visible, and a change from hidden to shown calls pageVisible, while gaining focus
 * calls windowFocused. With a user id set, both go through trigger, which subscribes the feed if
 * it has no channel and schedules flush.
 */
#include "inbox/live/window_activity.h"

#include "core/logging.h"
#include "inbox/live/notification_feed.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace tarvexa {

namespace {

bool shown(QWindow::Visibility visibility)
{
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

bool shown(Qt::ApplicationState state)
{
    // Inactive counts as shown: the application is visible then, just not in front.
    return state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
}

} // namespace

WindowActivity::WindowActivity(QObject *parent) : QObject(parent)
{
    // The cast gives null without a GUI application; then only the window's signals and direct
    // calls trigger anything.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // As long as no window is set, the application state decides alone.
            const bool nowShown = shown(state) && (!m_window || shown(m_window->visibility()));
            if (nowShown && !m_visible)
                pageVisible();
            m_visible = nowShown;
        });
        connect(app, &QCoreApplication::aboutToQuit, this, &WindowActivity::aboutToUnload);
    }
}

WindowActivity::~WindowActivity() = default;

void WindowActivity::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // The handlers read m_window rather than their sender, so an old window left connected would
    // set off checks of the new one.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // The starting state is taken over silently: setting a window that is already shown requests
    // no refresh.
    m_visible = window && shown(window->visibility());
    if (window) {
        connect(window, &QWindow::activeChanged, this, [this] {
            // The signal also fires when focus is lost, which must not refresh.
            if (m_window && m_window->isActive())
                windowFocused();
        });
        connect(window, &QWindow::visibilityChanged, this, &WindowActivity::onVisibility);
    }
    Q_EMIT windowChanged();
}

void WindowActivity::setFeed(NotificationFeed *feed)
{
    if (m_feed == feed)
        return;
    m_feed = feed;
    Q_EMIT feedChanged();
}

void WindowActivity::setUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    Q_EMIT userIdChanged();
}

void WindowActivity::onVisibility()
{
    const bool nowShown = m_window && shown(m_window->visibility());
    if (nowShown && !m_visible)
        pageVisible();
    m_visible = nowShown;
}

void WindowActivity::windowFocused()
{
    if (m_userId.isEmpty())
        return;
    qCInfo(lcInbox) << "[Notify] Window focused, refreshing data";
    trigger(true);
}

void WindowActivity::pageVisible()
{
    if (m_userId.isEmpty())
        return;
    qCInfo(lcInbox) << "[Notify] Page visible, refreshing data";
    trigger(false);
}

void WindowActivity::aboutToUnload()
{
    if (m_feed)
        m_feed->cleanupAllChannels();
}

void WindowActivity::trigger(bool focus)
{
    if (m_feed && !m_feed->hasChannel())
        m_feed->subscribeNotifications(m_userId);
    // Focus sticks until the flush, so focus and visibility in either order end in
    // refreshRequested(true).
    m_pendingFocus = m_pendingFocus || focus;
    if (m_pending)
        return;
    m_pending = true;
    // Restoring a window usually reports visibility and focus back to back; one re-read covers both.
    QTimer::singleShot(0, this, &WindowActivity::flush);
}

void WindowActivity::flush()
{
    const bool recountAfter = m_pendingFocus;
    // Both flags are cleared before the signal, so a trigger raised by one of its handlers
    // schedules another refresh instead of being swallowed.
    m_pending = false;
    m_pendingFocus = false;
    Q_EMIT refreshRequested(recountAfter);
}

} // namespace tarvexa
