#pragma once

#include "inbox/drag/drop_column.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
Q_MOC_INCLUDE(<QtQuick/QQuickItem>)
Q_MOC_INCLUDE("inbox/drag/board_drag.h")

namespace tarvexa {

class BoardColumn;
class BoardDrag;

// A column's card area taking part in dragging: declared next to the column's card list,
// it registers the list with the board's drag 50 ms after the area shows in the wide layout
// and leaves when the area goes, the layout turns narrow or the column changes.
class BoardGrid : public QObject, public QQmlParserStatus, public DropColumn
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tarvexa::BoardDrag *drag READ drag WRITE setDrag NOTIFY changed)
    Q_PROPERTY(tarvexa::BoardColumn *column READ column WRITE setColumn NOTIFY changed)
    // The column's card list (a ListView): its place and scroll are the area's.
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool registered READ registered NOTIFY registeredChanged)
public:
    static constexpr int kSetupDelayMs = 50;

    explicit BoardGrid(QObject *parent = nullptr);
    ~BoardGrid() override;

    BoardDrag *drag() const { return m_drag; }
    void setDrag(BoardDrag *drag);
    BoardColumn *column() const { return m_column; }
    void setColumn(BoardColumn *column);
    QQuickItem *area() const;
    void setArea(QQuickItem *area);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool registered() const { return !m_registeredId.isEmpty(); }

    drag_geometry::ColumnArea dropArea() const override;
    void relayout() override;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void registeredChanged();

private:
    void reconsider();
    void enrol();
    void leave();

    QPointer<BoardDrag> m_drag;
    QPointer<BoardColumn> m_column;
    QPointer<QQuickItem> m_area;
    bool m_enabled = true;
    bool m_complete = false;
    QString m_registeredId;
    QTimer m_setup;
};

} // namespace tarvexa
