#pragma once

#include <QList>

#include <chrono>

namespace tarvexa::data {

// The clocks of the realtime client, in one place so that tests can run them fast.
struct RealtimeTiming
{
    // The service drops sockets that stay silent for about a minute; 25 s keeps two beats
    // inside that window.
    std::chrono::milliseconds heartbeatInterval{25000};
    std::chrono::milliseconds pushTimeout{10000};
    // Back-off after losing the socket and after a failed join; the last step repeats.
    QList<std::chrono::milliseconds> reconnectDelays{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                                     std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
    QList<std::chrono::milliseconds> rejoinDelays{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                                  std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};

    RealtimeTiming scaled(double factor) const
    {
        auto scale = [factor](std::chrono::milliseconds d) {
            return std::chrono::milliseconds(qMax<qint64>(1, qint64(double(d.count()) * factor)));
        };
        RealtimeTiming out;
        out.heartbeatInterval = scale(heartbeatInterval);
        out.pushTimeout = scale(pushTimeout);
        out.reconnectDelays.clear();
        for (auto d : reconnectDelays)
            out.reconnectDelays.append(scale(d));
        out.rejoinDelays.clear();
        for (auto d : rejoinDelays)
            out.rejoinDelays.append(scale(d));
        return out;
    }

    static std::chrono::milliseconds step(const QList<std::chrono::milliseconds> &delays, int attempt)
    {
        if (delays.isEmpty())
            return std::chrono::milliseconds(0);
        return delays.at(qBound(0, attempt, int(delays.size()) - 1));
    }
};

} // namespace tarvexa::data
