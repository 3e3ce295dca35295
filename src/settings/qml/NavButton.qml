import QtQuick
import Tarvexa.Themes

// A sidebar entry: icon and label; the active one is marked.
Rectangle {
    id: button

    required property ThemeStore theme
    property string icon
    property string label
    property bool active: false
    property bool compact: false
    property color textColor: active ? theme.accentPrimary : theme.textSecondary

    signal clicked()

    implicitHeight: compact ? 32 : 40
    implicitWidth: row.implicitWidth + (compact ? 20 : 24)
    radius: 8
    color: active ? theme.bgActive : hover.hovered ? theme.bgHover : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checked: active

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: button.compact ? 10 : 12
        spacing: button.compact ? 6 : 12
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            color: button.textColor
            size: button.compact ? 15 : 18
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: button.active ? button.theme.textPrimary : button.textColor
            font.pixelSize: button.compact ? 13 : 14
            font.weight: button.active ? Font.DemiBold : Font.Medium
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: button.clicked() }
}
