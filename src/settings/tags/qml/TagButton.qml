import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The Tags page's buttons in the app's colours; `primary` in the accent.
Button {
    id: button

    required property AppServices app
    property bool primary: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: 13
    padding: 8
    horizontalPadding: 16
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        implicitHeight: 32
        radius: 8
        color: button.primary ? button.app.theme.accentPrimary
             : button.down ? button.app.theme.bgActive
             : button.hovered ? button.app.theme.bgHover : button.app.theme.bgCard
        border.width: button.primary ? 0 : 1
        border.color: button.app.theme.borderPrimary
        FocusRing {
            visible: button.visualFocus
            ringColor: button.app.theme.accentBlue
        }
    }
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.primary ? "white" : button.app.theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
