#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace tarvexa {

// Seconds of active reading of the open e-mail: a one-second ticker counts while the window is
// visible and the user did something (pointer, keys, wheel) in the last 15 seconds.
class ReadingTime : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;   // milliseconds, monotonic

    explicit ReadingTime(QObject *parent = nullptr);
    ~ReadingTime() override;

    void setClock(Clock clock) { m_now = std::move(clock); }
    void setWindowVisible(std::function<bool()> visible) { m_windowVisible = std::move(visible); }

    void start(const QString &emailId);
    // Stops counting; the id and seconds of what was read, for the caller to store.
    struct Result
    {
        QString emailId;
        int seconds = 0;
    };
    Result end();
    // Stops without a result: the page went away.
    void cancel();

    bool tracking() const { return !m_emailId.isEmpty(); }
    int seconds() const { return m_seconds; }

    // Exposed so that tests can drive the clock without waiting.
    void tick();
    void activity();
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopListening();

    static constexpr int kIdleMs = 15000;
    QTimer m_ticker;
    Clock m_now;
    std::function<bool()> m_windowVisible;
    QString m_emailId;
    int m_seconds = 0;
    qint64 m_lastActivity = 0;
    bool m_active = false;
    bool m_listening = false;
    bool m_windowShown = true;
};

} // namespace tarvexa
