import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Compose

// Files dragged over the form: the overlay while they hover, attached when dropped.
DropArea {
    id: drop

    required property AppServices app
    required property ComposeForm form

    onEntered: (drag) => { form.dragOver = drag.hasUrls }
    onExited: form.dragOver = false
    onDropped: (event) => {
        form.dragOver = false
        if (event.hasUrls) {
            form.addFiles(event.urls)
            event.accept(Qt.CopyAction)
        }
    }

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: drop.form.dragOver
        radius: 10
        color: Qt.rgba(drop.app.theme.accentPrimary.r, drop.app.theme.accentPrimary.g, drop.app.theme.accentPrimary.b, 0.12)
        border.color: drop.app.theme.accentPrimary
        border.width: 2
        Label {
            anchors.centerIn: parent
            text: drop.app.catalog.tr.t("compose.dropFiles")
            color: drop.app.theme.accentPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }
}
