#pragma once

#include <QObject>

namespace tarvexa::sandbox {

// The clock access tokens are issued (`iat`, `exp`) and checked by, everywhere in the sandbox.
// Tests move it (POST /__sandbox/clock) so that a token is born expired or runs out at once,
// instead of waiting for a real one to lapse. Everything else (row times, refresh-token windows,
// timers) keeps the real time.
class TokenClock : public QObject
{
    Q_OBJECT
public:
    // How far the clock may be moved either way: ten years, far beyond any token lifetime.
    static constexpr qint64 kMaxOffsetSeconds = 10LL * 366 * 24 * 3600;

    using QObject::QObject;

    // Unix seconds: the real time plus the offset.
    qint64 nowSeconds() const;
    qint64 nowMSecs() const;
    qint64 offsetSeconds() const { return m_offsetSeconds; }
    void setOffsetSeconds(qint64 seconds);

Q_SIGNALS:
    // The offset changed: whoever holds a token's end (a realtime channel) looks at it again.
    void moved();

private:
    qint64 m_offsetSeconds = 0;
};

} // namespace tarvexa::sandbox
