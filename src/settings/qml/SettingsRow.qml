import QtQuick
import Tarvexa.Themes

// One row of a section: label and description at the left, the value or control at the right
// (below them when the row is narrow).
Item {
    id: row

    required property ThemeStore theme
    property string label
    property string description
    property bool last: false
    default property alias control: slot.data

    readonly property bool stacked: width < 560
    readonly property real controlWidth: stacked ? width - 40 : Math.min(280, width * 0.45)

    implicitHeight: stacked ? texts.implicitHeight + slot.childrenRect.height + 44
                            : Math.max(texts.implicitHeight, slot.childrenRect.height) + 32

    Column {
        id: texts
        x: 20
        y: row.stacked ? 16 : (row.height - implicitHeight) / 2
        width: row.stacked ? row.width - 40 : row.width - row.controlWidth - 60
        spacing: 3
        Text {
            width: parent.width
            text: row.label
            color: row.theme.textPrimary
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: row.description
            color: row.theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: slot
        x: row.stacked ? 20 : row.width - row.controlWidth - 20
        y: row.stacked ? texts.y + texts.implicitHeight + 12 : (row.height - childrenRect.height) / 2
        width: row.controlWidth
        height: childrenRect.height
    }
    Rectangle {
        visible: !row.last
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 20; rightMargin: 20 }
        height: 1
        color: row.theme.borderPrimary
    }
}
