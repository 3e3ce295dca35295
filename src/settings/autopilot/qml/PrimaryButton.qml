import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The page's main action, in the accent colour.
Button {
    id: button

    required property AppServices app

    implicitHeight: 36
    leftPadding: 16
    rightPadding: 16
    opacity: enabled ? 1 : 0.55
    background: Rectangle {
        radius: 8
        color: button.down ? button.app.theme.accentPrimaryDark : button.app.theme.accentPrimary
    }
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    FocusRing { visible: button.visualFocus; ringColor: button.app.theme.accentBlue }
}
