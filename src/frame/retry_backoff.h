#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace tarvexa {

// Retries of something that failed, further apart each time, so a client never hammers a
// service that is already in trouble. Paused while nobody can see the result (a hidden
// window): an attempt that falls due then waits until it is resumed.
class RetryBackoff : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by what it retries")
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(int attempt READ attempt NOTIFY pendingChanged)
    // The view holds retries while its window is hidden.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
public:
    using Delays = QList<std::chrono::milliseconds>;
    // 2, 4, 8, 16, 32 s, then once a minute.
    static Delays defaultDelays();

    explicit RetryBackoff(QObject *parent = nullptr);

    // Delays of successive attempts; the last one repeats. Tests scale them down.
    void setDelays(Delays delays) { m_delays = std::move(delays); }
    // The next attempt, after the next delay.
    void schedule();
    // It worked (or is no longer wanted): no attempt pending, the next failure starts over.
    void reset();
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool pending() const { return m_pending; }
    // Attempts scheduled since the last reset.
    int attempt() const { return m_attempt; }

Q_SIGNALS:
    void due();
    void pendingChanged();
    void pausedChanged();

private:
    void fire();

    Delays m_delays = defaultDelays();
    QTimer m_timer;
    int m_attempt = 0;
    bool m_pending = false;
    bool m_paused = false;
    bool m_dueWhilePaused = false;
};

} // namespace tarvexa
