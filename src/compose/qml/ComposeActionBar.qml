import QtQuick
import Tarvexa.Frame
import Tarvexa.Compose

// The footer: Attach on the left; Cancel, Save Draft, Send and, for replies, Send & Complete on
// the right. Where the row does not fit, Attach keeps a line of its own above the others, and
// where those do not fit either, the two send buttons go below Cancel and Save Draft. The
// buttons stay in reading order in every arrangement, and so does Tab.
Item {
    id: bar

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr
    readonly property real gap: 8
    readonly property real lineHeight: attach.implicitHeight
    readonly property real closingWidth: cancel.implicitWidth + gap + saveDraft.implicitWidth
    readonly property real sendingWidth: send.implicitWidth + (sendComplete.visible ? gap + sendComplete.implicitWidth : 0)
    readonly property real actionsWidth: closingWidth + gap + sendingWidth
    // How many lines the buttons take: 1, 2 (Attach above) or 3 (the sends below as well).
    readonly property int lines: attach.implicitWidth + gap + actionsWidth <= width ? 1
                               : actionsWidth <= width ? 2 : 3

    objectName: "composeActions"
    implicitHeight: lines * lineHeight + (lines - 1) * gap

    ComposeButton {
        id: attach
        objectName: "attachButton"
        app: bar.app
        text: bar.tr.t("compose.attach")
        onClicked: if (picker.item) picker.item.open()
    }
    ComposeButton {
        id: cancel
        objectName: "cancelButton"
        x: bar.width - (bar.lines === 3 ? bar.closingWidth : bar.actionsWidth)
        y: bar.lines === 1 ? 0 : bar.lineHeight + bar.gap
        app: bar.app
        text: bar.tr.t("common.cancel")
        onClicked: bar.form.requestClose()
    }
    ComposeButton {
        id: saveDraft
        objectName: "saveDraftButton"
        x: cancel.x + cancel.width + bar.gap
        y: cancel.y
        app: bar.app
        enabled: !bar.form.saving
        text: bar.form.saving ? bar.tr.t("compose.saving") : bar.tr.t("compose.saveDraft")
        onClicked: bar.form.saveDraft()
    }
    ComposeButton {
        id: send
        objectName: "sendButton"
        x: bar.width - bar.sendingWidth
        y: bar.lines === 3 ? 2 * (bar.lineHeight + bar.gap) : cancel.y
        app: bar.app
        primary: true
        enabled: bar.form.canSend
        text: bar.form.sending ? bar.tr.t("compose.sending") : bar.tr.t("compose.send")
        onClicked: bar.form.send(false)
    }
    ComposeButton {
        id: sendComplete
        objectName: "sendCompleteButton"
        x: send.x + send.width + bar.gap
        y: send.y
        app: bar.app
        visible: bar.form.isReplyMode
        primary: true
        enabled: bar.form.canSend
        text: bar.form.sending ? bar.tr.t("compose.sending") : bar.tr.t("compose.sendAndComplete")
        onClicked: bar.form.send(true)
    }

    // Loaded by address, not by type: should the dialog's module be missing, Attach does
    // nothing and the rest of the form still loads.
    Loader {
        id: picker
        source: Qt.resolvedUrl("AttachFileDialog.qml")
        visible: false   // holds no item of its own
        onLoaded: item.title = Qt.binding(() => bar.tr.t("compose.attach"))
    }
    Connections {
        target: picker.item
        function onChosen(urls) { bar.form.addFiles(urls) }
    }
}
