import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Compose
import Tarvexa.Viewer

// The detail pane beside the column of the open e-mail: the conversation with its answer
// form, or a new message on its own. What it shows lives in the conversation controller, so
// the pane can move to another column (or full screen) without losing anything.
Rectangle {
    id: pane

    property AppServices app
    property PanelState panels
    readonly property OpenConversation conversation: panels ? panels.controller("conversation") : null
    readonly property ComposeSession compose: conversation ? conversation.compose : null
    readonly property bool standaloneCompose: !!compose && compose.shown && compose.mode === "new"

    radius: 10
    color: app ? app.theme.bgCard : "white"
    border.color: app ? app.theme.borderPrimary : "gray"
    clip: true

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 75 } }

    EmailViewer {
        objectName: "emailViewer"
        anchors.fill: parent
        anchors.margins: 1
        visible: !!pane.conversation && pane.conversation.open && !pane.standaloneCompose
        app: pane.app
        conversation: pane.conversation
        narrow: pane.panels ? pane.panels.narrow : false
    }

    Loader {
        objectName: "standaloneCompose"
        anchors.fill: parent
        anchors.margins: 12
        active: pane.standaloneCompose
        sourceComponent: ComposeFormView {
            app: pane.app
            form: pane.compose.form
        }
    }

    SendFailureAlert {
        app: pane.app
        compose: pane.compose
    }
}
