import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame

// One attached file or carried attachment: its name, its size and a remove button.
Rectangle {
    id: attachment

    required property AppServices app
    property string name
    property real size   // in bytes

    signal removeClicked()

    implicitHeight: 28
    implicitWidth: content.implicitWidth + 12
    radius: 6
    color: app.theme.bgSecondary
    border.color: app.theme.borderPrimary

    RowLayout {
        id: content
        anchors { fill: parent; leftMargin: 8; rightMargin: 4 }
        spacing: 6
        Label {
            text: attachment.name
            color: attachment.app.theme.textPrimary
            font.pixelSize: 12
            elide: Text.ElideMiddle
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.maximumWidth: Math.min(implicitWidth, 240)
        }
        Label {
            objectName: "attachmentSize"
            text: attachment.app.catalog.formats.f.fileSize(attachment.size)
            color: attachment.app.theme.textTertiary
            font.pixelSize: 11
        }
        AbstractButton {
            id: remove
            objectName: "removeAttachment"
            implicitWidth: 20
            implicitHeight: 20
            Accessible.name: attachment.app.catalog.tr.t("compose.remove", { name: attachment.name })
            contentItem: Label {
                text: "×"
                color: attachment.app.theme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: attachment.removeClicked()

            FocusRing {
                visible: remove.visualFocus
                ringColor: attachment.app.theme.accentBlue
            }
        }
    }
}
