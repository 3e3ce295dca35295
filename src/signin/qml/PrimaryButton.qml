import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The main action of a form, in the theme's accent.
Button {
    id: button

    required property AppServices app

    activeFocusOnTab: true
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.app.theme.bgPrimary
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    background: Rectangle {
        implicitHeight: 42
        implicitWidth: 160
        radius: 8
        color: button.app.theme.accentPrimary
        opacity: button.enabled ? (button.hovered ? 0.9 : 1) : 0.5
        border.width: button.activeFocus ? 2 : 0
        border.color: button.app.theme.borderActive
    }
}
