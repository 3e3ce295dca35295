#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class BoardDrag;

// The window-wide layer a held card travels in. It takes the pointer over from the card
// that was pressed, so the drag goes on while the card's own row moves between columns, and
// it never takes a press of its own.
class BoardDragLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::BoardDrag *drag READ drag WRITE setDrag NOTIFY dragChanged)
public:
    explicit BoardDragLayer(QQuickItem *parent = nullptr);
    ~BoardDragLayer() override;

    BoardDrag *drag() const { return m_drag; }
    void setDrag(BoardDrag *drag);

    bool contains(const QPointF &) const override { return false; }

Q_SIGNALS:
    void dragChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    QPointer<BoardDrag> m_drag;
};

} // namespace tarvexa
