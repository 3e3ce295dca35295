#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// One touch on a card in the narrow layout: a tap opens, a sideways swipe trashes (right) or
// opens the move picker (left), an up-or-down gesture is left to the list's scrolling. The
// card view feeds it positions; times come from its own clock unless given (tests).
class SwipeGesture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal offset READ offset NOTIFY changed)
    Q_PROPERTY(qreal trashOpacity READ trashOpacity NOTIFY changed)
    Q_PROPERTY(qreal moveOpacity READ moveOpacity NOTIFY changed)
    Q_PROPERTY(bool horizontal READ horizontal NOTIFY changed)
    Q_PROPERTY(bool tracking READ tracking NOTIFY changed)
public:
    static constexpr qreal kDecideDistance = 8;
    static constexpr qreal kCommitDistance = 80;
    static constexpr qreal kMaxOffset = 120;
    static constexpr qreal kCommitSpeed = 0.5;   // px per ms
    static constexpr qint64 kTapMs = 300;

    enum class Outcome { None, Tap, Trash, Move };
    Q_ENUM(Outcome)

    explicit SwipeGesture(QObject *parent = nullptr);

    qreal offset() const { return m_offset; }
    qreal trashOpacity() const { return m_offset > 0 ? std::min<qreal>(m_offset / kCommitDistance, 1) : 0; }
    qreal moveOpacity() const { return m_offset < 0 ? std::min<qreal>(-m_offset / kCommitDistance, 1) : 0; }
    bool horizontal() const { return m_decision == Decision::Horizontal; }
    // A touch is in progress (the card follows it without animation).
    bool tracking() const { return m_tracking; }

    Q_INVOKABLE void begin(QPointF point, qint64 timeMs = -1);
    Q_INVOKABLE void update(QPointF point, qint64 timeMs = -1);
    // What the touch amounts to; the card returns to rest either way.
    Q_INVOKABLE tarvexa::SwipeGesture::Outcome end(QPointF point, qint64 timeMs = -1);
    // The touch was taken over (by the list's scrolling): back to rest, nothing happens.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    enum class Decision { Undecided, Horizontal, Vertical };
    qint64 now(qint64 given) const;
    void rest();

    QElapsedTimer m_clock;
    QPointF m_start;
    qint64 m_startMs = 0;
    Decision m_decision = Decision::Undecided;
    qreal m_offset = 0;
    bool m_tracking = false;
};

} // namespace tarvexa
