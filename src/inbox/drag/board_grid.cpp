/*
 * Registers a column's card area with the drag and reports its geometry on request. The setters
 * lead to reconsider(), which leaves at once when something is missing and otherwise starts a
 * single-shot timer that ends in enrol(). A non-empty m_registeredId is what counts as registered,
 * and it is also the key leave() needs to undo the registration.
 */
#include "inbox/drag/board_grid.h"

#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/drag/board_drag.h"

#include <QQuickItem>

namespace tarvexa {

BoardGrid::BoardGrid(QObject *parent)
    : QObject(parent)
{
    m_setup.setSingleShot(true);
    m_setup.setInterval(kSetupDelayMs);
    connect(&m_setup, &QTimer::timeout, this, &BoardGrid::enrol);
}

BoardGrid::~BoardGrid()
{
    leave();
}

void BoardGrid::setDrag(BoardDrag *drag)
{
    if (m_drag == drag)
        return;
    // Must come before the assignment: leave() unregisters through m_drag and would otherwise
    // address the new drag.
    leave();
    m_drag = drag;
    Q_EMIT changed();
    reconsider();
}

void BoardGrid::setColumn(BoardColumn *column)
{
    if (m_column == column)
        return;
    leave();
    m_column = column;
    Q_EMIT changed();
    reconsider();
}

QQuickItem *BoardGrid::area() const
{
    return m_area;
}

void BoardGrid::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    leave();
    m_area = area;
    Q_EMIT changed();
    reconsider();
}

void BoardGrid::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT changed();
    reconsider();
}

void BoardGrid::componentComplete()
{
    m_complete = true;
    reconsider();
}

void BoardGrid::reconsider()
{
    if (!m_complete)
        return;
    if (!m_enabled || !m_drag || !m_column || !m_area) {
        leave();
        return;
    }
    // Starting a running timer restarts it, so several property changes in a row end in one
    // enrolment.
    if (!registered())
        m_setup.start();
}

void BoardGrid::enrol()
{
    // Checked again because a QPointer can turn null during the delay without any setter running.
    if (!m_enabled || !m_drag || !m_column || !m_area || registered())
        return;
    m_registeredId = m_column->boardId();
    m_drag->registerGrid(m_registeredId, this);
    Q_EMIT registeredChanged();
}

void BoardGrid::leave()
{
    m_setup.stop();
    if (!registered())
        return;
    if (m_drag)
        m_drag->unregisterGrid(m_registeredId, this);
    m_registeredId.clear();
    Q_EMIT registeredChanged();
}

drag_geometry::ColumnArea BoardGrid::dropArea() const
{
    drag_geometry::ColumnArea area;
    if (!m_area || !m_column)
        return area;
    area.boardId = m_column->boardId();
    area.area = m_area->mapRectToScene(QRectF(0, 0, m_area->width(), m_area->height()));
    // A ListView's originY can move away from 0, so it is taken off: contentY 340 with originY 100
    // is a scroll of 240.
    area.scroll = m_area->property("contentY").toReal() - m_area->property("originY").toReal();
    area.count = m_column->cards()->count();
    area.acceptsDrops = m_drag && m_drag->acceptsDrags(*m_column);
    return area;
}

void BoardGrid::relayout()
{
    if (m_area)
        QMetaObject::invokeMethod(m_area, "forceLayout");
}

} // namespace tarvexa
