import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// A selected tag (in its colour) or sender, with its remove button.
Rectangle {
    id: chip

    required property AppServices app
    required property string text
    property string tint: ""
    property bool removable: true
    property bool capitals: false
    // The remove button is read out as this and the chip's text.
    property string removeLabel: ""
    signal removeClicked()
    signal chosen()

    readonly property color base: tint !== "" ? tint : app.theme.accentPrimary
    implicitWidth: content.implicitWidth + 16
    implicitHeight: 26
    radius: 13
    color: Qt.rgba(base.r, base.g, base.b, 0.15)
    border.width: 1
    border.color: Qt.rgba(base.r, base.g, base.b, 0.5)

    MouseArea {
        anchors.fill: parent
        enabled: !chip.removable
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.chosen()
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.capitals ? chip.text.toUpperCase() : chip.text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: chip.tint !== "" ? chip.tint : chip.app.theme.textPrimary
        }
        AbstractButton {
            objectName: "removeChip"
            visible: chip.removable
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            Accessible.name: chip.removeLabel + " " + chip.text
            contentItem: Text {
                text: "×"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 13
                color: chip.app.theme.textSecondary
            }
            background: null
            onClicked: chip.removeClicked()
        }
    }
}
