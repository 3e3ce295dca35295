#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace tarvexa {

// Whether the services can be reached, said in one quiet line while they cannot. The board's
// own refresh is the probe: one that finds no service makes the board offline and another
// refresh is asked for, further apart each time ("Try now" asks at once); the first refresh
// that gets through ends it, having read the board afresh. A lost live channel asks for a
// refresh at once, so a loss is noticed without waiting for the next change.
class OfflineWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    // Whole seconds to the next attempt while offline.
    Q_PROPERTY(int secondsToRetry READ secondsToRetry NOTIFY secondsToRetryChanged)
public:
    using Delays = QList<std::chrono::milliseconds>;

    explicit OfflineWatch(QObject *parent = nullptr);

    bool offline() const { return m_offline; }
    int secondsToRetry() const;
    // Tests shorten them.
    void setDelays(Delays delays) { m_delays = std::move(delays); }

    // What the board's refresh found: no service (true) or any other failure (false).
    Q_INVOKABLE void refreshFailed(bool unreachable);
    Q_INVOKABLE void refreshSucceeded();
    // The live channel's state, as its status text.
    Q_INVOKABLE void liveStatus(const QString &status);
    Q_INVOKABLE void tryNow();

Q_SIGNALS:
    void offlineChanged();
    void secondsToRetryChanged();
    // The board should be refreshed now.
    void refreshWanted();

private:
    void schedule();

    Delays m_delays;
    int m_attempt = 0;
    bool m_offline = false;
    int m_lastSeconds = 0;
    QTimer m_retry;
    QTimer m_tick;
    QElapsedTimer m_since;
};

} // namespace tarvexa
