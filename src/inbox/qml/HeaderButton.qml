import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// One header button: a label or a glyph, an active look, a tooltip and an optional badge.
AbstractButton {
    id: button

    required property AppServices app
    property string title
    property bool active: false
    property int badge: 0
    property url image

    implicitHeight: 32
    implicitWidth: Math.max(32, content.implicitWidth + 20)
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    Accessible.name: title !== "" ? title : text

    ToolTip.visible: hovered && title !== ""
    ToolTip.text: title
    ToolTip.delay: 400

    background: Rectangle {
        radius: 8
        color: button.active ? button.app.theme.bgActive
             : button.hovered && button.enabled ? button.app.theme.bgHover : "transparent"
        border.color: button.active ? button.app.theme.borderActive : button.app.theme.borderPrimary
        border.width: 1
    }
    contentItem: Label {
        id: content
        Image {
            anchors.centerIn: parent
            visible: button.image.toString() !== ""
            source: button.image
            sourceSize: Qt.size(16, 16)
        }
        text: button.text
        color: button.active ? button.app.theme.accentPrimary : button.app.theme.textPrimary
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusRing {
        visible: button.visualFocus
        ringColor: button.app.theme.accentBlue
    }

    Rectangle {
        objectName: "badge"
        visible: button.badge > 0
        anchors { right: parent.right; top: parent.top; rightMargin: -5; topMargin: -5 }
        width: Math.max(16, badgeText.implicitWidth + 8)
        height: 16
        radius: 8
        color: button.app.theme.accentRed
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: button.badge
            color: "white"
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }
}
