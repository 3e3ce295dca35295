import QtQuick
import Tarvexa.Themes

// One board in a section: its colour dot, name and description, with the line's own buttons
// (or badge) at the right.
Item {
    id: line

    required property ThemeStore theme
    property string boardColor
    property string name
    property string description
    property bool shared: false
    default property alias trailing: actions.data

    width: parent ? parent.width : 400
    implicitHeight: Math.max(texts.implicitHeight, actions.implicitHeight) + 24

    ColorDot {
        id: dot
        x: 16
        y: 12 + 4
        boardColor: line.boardColor
    }
    Column {
        id: texts
        anchors { left: dot.right; leftMargin: 12; right: actions.left; rightMargin: 12 }
        y: 12
        spacing: 3
        Text {
            width: parent.width
            text: (line.shared ? "⇄ " : "") + line.name
            color: line.theme.textPrimary
            font.pixelSize: 14
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: line.description
            color: line.theme.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
    Row {
        id: actions
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 8
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: line.theme.borderSecondary
    }
}
