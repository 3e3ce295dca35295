import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The viewer's buttons in the app's colours; `image` names an icon of the module instead of text.
Button {
    id: button

    required property AppServices app
    property string title
    property string image
    property bool quiet: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: 13
    padding: 8
    horizontalPadding: image !== "" ? 8 : 14
    icon.source: image !== "" ? "../icons/" + image + ".svg" : ""
    icon.width: 16
    icon.height: 16
    opacity: enabled ? 1 : 0.5
    Accessible.name: title !== "" ? title : text
    ToolTip.visible: hovered && title !== ""
    ToolTip.text: title
    ToolTip.delay: 400

    background: Rectangle {
        implicitHeight: 32
        radius: 8
        color: button.down ? button.app.theme.bgActive
             : button.hovered ? button.app.theme.bgHover
             : button.quiet ? "transparent" : button.app.theme.bgCard
        border.color: button.quiet ? "transparent" : button.app.theme.borderPrimary
        FocusRing {
            visible: button.visualFocus
            ringColor: button.app.theme.accentBlue
        }
    }
    contentItem: Item {
        implicitWidth: button.image !== "" ? button.icon.width : label.implicitWidth
        implicitHeight: Math.max(button.icon.height, label.implicitHeight)
        Image {
            anchors.centerIn: parent
            visible: button.image !== ""
            source: button.icon.source
            sourceSize: Qt.size(button.icon.width, button.icon.height)
        }
        Label {
            id: label
            anchors.centerIn: parent
            visible: button.image === ""
            text: button.text
            font: button.font
            color: button.quiet ? button.app.theme.accentPrimary : button.app.theme.textPrimary
        }
    }
}
