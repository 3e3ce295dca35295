import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// A button of the compose form; `title` is its tooltip and accessible name where the text is a
// symbol.
Button {
    id: button

    required property AppServices app
    property bool primary: false
    property string title

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    font.pixelSize: 13
    Accessible.name: title !== "" ? title : text
    ToolTip.visible: hovered && title !== ""
    ToolTip.text: title
    ToolTip.delay: 400
    background: Rectangle {
        implicitHeight: 32
        implicitWidth: 64
        radius: 8
        color: button.primary ? button.app.theme.accentPrimary
             : button.hovered ? button.app.theme.bgHover : button.app.theme.bgCard
        border.color: button.app.theme.borderPrimary

        FocusRing {
            visible: button.visualFocus
            ringColor: button.app.theme.accentBlue
        }
    }
    contentItem: Label {
        text: button.text
        font: button.font
        color: button.primary ? "white" : button.app.theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
