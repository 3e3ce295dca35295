/*
 * Passes pointer movement on to the drag in scene coordinates and keeps the link between layer and
 * drag the same on both sides.
 */
#include "inbox/drag/board_drag_layer.h"

#include "inbox/drag/board_drag.h"

#include <QMouseEvent>

namespace tarvexa {

BoardDragLayer::BoardDragLayer(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

BoardDragLayer::~BoardDragLayer()
{
    // The drag may have been given another layer since, so its link is cleared only while it still
    // names this one.
    if (m_drag && m_drag->layer() == this)
        m_drag->setLayer(nullptr);
}

void BoardDragLayer::setDrag(BoardDrag *drag)
{
    if (m_drag == drag)
        return;
    if (m_drag && m_drag->layer() == this)
        m_drag->setLayer(nullptr);
    m_drag = drag;
    if (m_drag)
        m_drag->setLayer(this);
    Q_EMIT dragChanged();
}

void BoardDragLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag)
        m_drag->move(event->scenePosition());
    event->accept();
}

void BoardDragLayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag) {
        // The last position goes in first, because release() carries no point of its own.
        m_drag->move(event->scenePosition());
        m_drag->release();
    }
    event->accept();
}

void BoardDragLayer::mouseUngrabEvent()
{
    // The window took the pointer away (a dialog, focus loss): the card is let go where it is.
    if (m_drag)
        m_drag->release();
}

} // namespace tarvexa
