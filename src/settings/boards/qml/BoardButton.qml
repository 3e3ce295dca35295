import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// The page's buttons: filled for the main action of a form, outlined otherwise, red to remove.
Button {
    id: button

    required property ThemeStore theme
    property bool primary: false
    property bool danger: false

    activeFocusOnTab: true
    padding: 0
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 32
    font.pixelSize: 13
    Accessible.name: text

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.primary ? "#ffffff" : (button.danger ? button.theme.textRed : button.theme.textPrimary)
        opacity: button.enabled ? 1 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: button.primary ? button.theme.accentPrimary
                              : (button.hovered ? button.theme.bgHover : "transparent")
        opacity: button.enabled ? 1 : 0.5
        border.width: button.primary ? 0 : 1
        border.color: button.activeFocus ? button.theme.borderActive
                                         : (button.danger ? button.theme.borderRed : button.theme.borderPrimary)
    }
}
