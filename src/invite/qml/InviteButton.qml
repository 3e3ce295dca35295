import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// A full-width button of the invitation card; the primary one is filled.
Button {
    id: button

    required property ThemeStore theme
    property bool primary: true

    width: parent ? parent.width : implicitWidth
    height: 40
    hoverEnabled: true
    Accessible.name: text

    contentItem: Text {
        text: button.text
        color: button.primary ? "#ffffff" : button.theme.textPrimary
        font.pixelSize: 14
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        opacity: button.enabled ? 1 : 0.6
        color: button.primary ? (button.hovered ? button.theme.accentPrimaryDark : button.theme.accentPrimary)
                              : (button.hovered ? button.theme.bgHover : button.theme.bgCard)
        border.width: button.primary ? 0 : 1
        border.color: button.theme.borderPrimary
    }
}
