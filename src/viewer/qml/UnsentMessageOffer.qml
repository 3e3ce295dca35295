import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose
import Tarvexa.Viewer

// After a crash or a kill, the message that was being written is offered back once.
Rectangle {
    id: offer

    property AppServices app
    property PanelState panels
    readonly property OpenConversation conversation: panels ? panels.controller("conversation") : null
    readonly property ComposeSession compose: conversation ? conversation.compose : null
    readonly property var tr: app.catalog.tr

    objectName: "unsentOffer"
    visible: !!compose && compose.unsentOffered
    implicitHeight: visible ? row.implicitHeight + 24 : 0
    radius: 10
    color: app.theme.bgCard
    border.color: app.theme.borderActive

    Component.onCompleted: if (compose) compose.findUnsent()

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: offer.app.theme.textPrimary
            text: offer.tr.t("compose.unsentFound", { subject: offer.compose && offer.compose.unsentSubject !== "" ? offer.compose.unsentSubject : offer.tr.t("inbox.noSubject") })
        }
        ViewerButton {
            objectName: "dropUnsent"
            app: offer.app
            text: offer.tr.t("compose.discardUnsent")
            onClicked: offer.compose.dropUnsent()
        }
        ViewerButton {
            objectName: "restoreUnsent"
            app: offer.app
            text: offer.tr.t("compose.restore")
            onClicked: offer.compose.restoreUnsent()
        }
    }
}
