import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Settings.Boards

// The question a destructive action asks, modal over the page until answered.
Dialog {
    id: dialog

    required property AppServices app
    required property PendingConfirmation confirmation

    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    closePolicy: Popup.CloseOnEscape
    visible: confirmation.asking
    padding: 20
    background: Rectangle {
        radius: 10
        color: dialog.app.theme.bgCard
        border.color: dialog.app.theme.borderPrimary
    }
    onRejected: confirmation.dismiss()

    contentItem: Column {
        objectName: "confirmDialog"
        spacing: 16
        Text {
            objectName: "confirmText"
            width: parent.width
            text: dialog.confirmation.text
            color: dialog.app.theme.textPrimary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            BoardButton {
                objectName: "confirmCancel"
                theme: dialog.app.theme
                text: dialog.app.catalog.tr.t("common.cancel")
                onClicked: dialog.confirmation.dismiss()
            }
            BoardButton {
                objectName: "confirmAccept"
                theme: dialog.app.theme
                danger: true
                text: dialog.app.catalog.tr.t("common.confirm")
                onClicked: dialog.confirmation.accept()
            }
        }
    }
}
