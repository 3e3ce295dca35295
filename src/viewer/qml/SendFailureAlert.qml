import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Compose

// A send that failed stops everything until the user has read why; the form keeps its
// content behind it. A failure of the network offers to send again.
Dialog {
    id: alert

    required property AppServices app
    required property ComposeSession compose

    objectName: "sendFailureAlert"
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    closePolicy: Popup.CloseOnEscape
    visible: !!compose && compose.sendFailure !== ""
    padding: 20
    background: Rectangle {
        radius: 10
        color: alert.app.theme.bgCard
        border.color: alert.app.theme.borderPrimary
    }
    onClosed: if (compose) compose.dismissSendFailure()

    contentItem: Label {
        objectName: "sendFailureText"
        text: alert.compose ? alert.compose.sendFailure : ""
        wrapMode: Text.Wrap
        color: alert.app.theme.textPrimary
    }
    footer: DialogButtonBox {
        background: null
        ViewerButton {
            objectName: "sendAgain"
            app: alert.app
            visible: !!alert.compose && alert.compose.sendRetryable
            text: alert.app.catalog.tr.t("compose.sendAgain")
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: {
                const session = alert.compose
                alert.close()
                session.retrySend()
            }
        }
        ViewerButton {
            objectName: "sendFailureOk"
            app: alert.app
            text: alert.app.catalog.tr.t("common.ok")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: alert.close()
        }
    }
}
