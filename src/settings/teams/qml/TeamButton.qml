import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// A button of the teams page: filled (primary), outlined, or red outlined (danger).
Button {
    id: button

    required property ThemeStore theme
    property bool primary: false
    property bool danger: false

    implicitHeight: 36
    implicitWidth: Math.max(80, label.implicitWidth + 28)
    hoverEnabled: true
    Accessible.name: text

    contentItem: Text {
        id: label
        text: button.text
        color: button.primary ? "#ffffff" : (button.danger ? button.theme.textRed : button.theme.textPrimary)
        font.pixelSize: 14
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        opacity: button.enabled ? 1 : 0.55
        color: button.primary ? (button.hovered ? button.theme.accentPrimaryDark : button.theme.accentPrimary)
                              : (button.hovered ? button.theme.bgHover : button.theme.bgCard)
        border.width: button.primary ? 0 : 1
        border.color: button.danger ? button.theme.borderRed : button.theme.borderPrimary
    }
}
