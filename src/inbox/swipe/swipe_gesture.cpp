/*
 * Classifies one drag as a tap, a swipe to either side or nothing. begin stores the start, update
 * settles the direction and moves the offset, and end judges the drag after returning everything
 * to rest.
 */
#include "inbox/swipe/swipe_gesture.h"

#include <algorithm>
#include <cmath>

namespace tarvexa {

SwipeGesture::SwipeGesture(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
}

qint64 SwipeGesture::now(qint64 given) const
{
    // A negative time means none was given. begin and end must use the same source, or their
    // difference is no duration.
    return given >= 0 ? given : m_clock.elapsed();
}

void SwipeGesture::begin(QPointF point, qint64 timeMs)
{
    m_start = point;
    m_startMs = now(timeMs);
    m_decision = Decision::Undecided;
    m_offset = 0;
    m_tracking = true;
    Q_EMIT changed();
}

void SwipeGesture::update(QPointF point, qint64 timeMs)
{
    Q_UNUSED(timeMs)
    if (!m_tracking)
        return;
    const qreal dx = point.x() - m_start.x();
    const qreal dy = point.y() - m_start.y();
    if (m_decision == Decision::Undecided) {
        if (std::abs(dx) <= kDecideDistance && std::abs(dy) <= kDecideDistance)
            return;
        // The direction stays fixed for the rest of the drag; equal distances count as horizontal.
        m_decision = std::abs(dy) > std::abs(dx) ? Decision::Vertical : Decision::Horizontal;
        Q_EMIT changed();
    }
    if (m_decision != Decision::Horizontal)
        return;
    m_offset = std::clamp(dx, -kMaxOffset, kMaxOffset);
    Q_EMIT changed();
}

SwipeGesture::Outcome SwipeGesture::end(QPointF point, qint64 timeMs)
{
    if (!m_tracking)
        return Outcome::None;
    // The release point may be the first one far enough out to settle the direction.
    update(point, timeMs);
    const qint64 duration = now(timeMs) - m_startMs;
    // Saved before rest() resets it.
    const Decision decision = m_decision;
    const qreal dx = point.x() - m_start.x();
    rest();
    if (decision == Decision::Undecided)
        return duration <= kTapMs ? Outcome::Tap : Outcome::None;
    if (decision == Decision::Vertical)
        return Outcome::None;
    // Distance per millisecond: 60 in 120 ms is 0.5. A zero duration would divide by zero, so the
    // distance itself stands in.
    const qreal speed = duration > 0 ? std::abs(dx) / qreal(duration) : std::abs(dx);
    // Either enough distance or enough speed commits the swipe.
    if (std::abs(dx) < kCommitDistance && speed < kCommitSpeed)
        return Outcome::None;
    return dx > 0 ? Outcome::Trash : Outcome::Move;
}

void SwipeGesture::cancel()
{
    rest();
}

void SwipeGesture::rest()
{
    m_tracking = false;
    m_decision = Decision::Undecided;
    m_offset = 0;
    Q_EMIT changed();
}

} // namespace tarvexa
