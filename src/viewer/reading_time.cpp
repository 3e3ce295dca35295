/*
 * Counts the seconds a user actively spends on one e-mail. start() arms a one-second ticker and an
 * application-wide event filter; input and window events then update the active flag and the time
 * of last activity, and tick() adds a second only while both allow it. end() hands out the total
 * and resets, cancel() only resets.
 */
#include "viewer/reading_time.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace tarvexa {

namespace {

qint64 monotonicNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

bool anyWindowShown()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        // isVisible() stays true for a minimised window, so the window state is checked as well.
        if (window->isVisible() && window->visibility() != QWindow::Minimized)
            return true;
    }
    return false;
}

} // namespace

ReadingTime::ReadingTime(QObject *parent)
    : QObject(parent)
    , m_now(monotonicNow)
    , m_windowVisible(anyWindowShown)
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &ReadingTime::tick);
}

ReadingTime::~ReadingTime()
{
    stopListening();
}

void ReadingTime::start(const QString &emailId)
{
    m_emailId = emailId;
    m_seconds = 0;
    m_lastActivity = m_now();
    // A window that is hidden from the start reads nothing until it shows.
    m_windowShown = m_windowVisible();
    m_active = m_windowShown;
    // The core instance: the program's is a QGuiApplication, a test's may not be.
    if (QCoreApplication *app = QCoreApplication::instance(); app && !m_listening) {
        app->installEventFilter(this);
        m_listening = true;
    }
    m_ticker.start();
}

ReadingTime::Result ReadingTime::end()
{
    // Taken before cancel() clears the id and the count.
    Result result{m_emailId, m_seconds};
    cancel();
    return result;
}

void ReadingTime::cancel()
{
    stopListening();
    m_emailId.clear();
    m_seconds = 0;
    m_lastActivity = 0;
    m_active = false;
}

void ReadingTime::stopListening()
{
    m_ticker.stop();
    // The application object may already be gone when the destructor gets here.
    if (QCoreApplication *app = QCoreApplication::instance(); app && m_listening)
        app->removeEventFilter(this);
    m_listening = false;
}

void ReadingTime::tick()
{
    // The limit is exclusive: 14999 ms after the last activity a tick still counts, at 15000 ms it
    // does not.
    if (tracking() && m_active && m_now() - m_lastActivity < kIdleMs)
        ++m_seconds;
}

void ReadingTime::activity()
{
    m_lastActivity = m_now();
    if (!m_active && m_windowVisible())
        m_active = true;
}

void ReadingTime::visibilityChanged(bool visible)
{
    if (!visible) {
        m_active = false;
        return;
    }
    m_lastActivity = m_now();
    m_active = true;
}

bool ReadingTime::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        activity();
        break;
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        if (qobject_cast<QWindow *>(watched)) {
            const bool visible = m_windowVisible();
            // Only a real change passes. visibilityChanged(true) also renews the last activity, so
            // repeated Expose events of a shown window would otherwise keep an idle reader
            // counting.
            if (visible != m_windowShown) {
                m_windowShown = visible;
                visibilityChanged(visible);
            }
        }
        break;
    default:
        break;
    }
    // The filter only observes; false lets the event go on to its receiver.
    return false;
}

} // namespace tarvexa
