import QtQuick
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// The footer: Attach on the left; Cancel, Save Draft, Send and, for replies, Send & Complete.
RowLayout {
    id: bar

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr

    spacing: 8

    ComposeButton {
        objectName: "attachButton"
        app: bar.app
        text: bar.tr.t("compose.attach")
        onClicked: if (picker.item) picker.item.open()
    }
    Item { Layout.fillWidth: true }
    ComposeButton {
        objectName: "cancelButton"
        app: bar.app
        text: bar.tr.t("common.cancel")
        onClicked: bar.form.requestClose()
    }
    ComposeButton {
        objectName: "saveDraftButton"
        app: bar.app
        enabled: !bar.form.saving
        text: bar.form.saving ? bar.tr.t("compose.saving") : bar.tr.t("compose.saveDraft")
        onClicked: bar.form.saveDraft()
    }
    ComposeButton {
        objectName: "sendButton"
        app: bar.app
        primary: true
        enabled: bar.form.canSend
        text: bar.form.sending ? bar.tr.t("compose.sending") : bar.tr.t("compose.send")
        onClicked: bar.form.send(false)
    }
    ComposeButton {
        objectName: "sendCompleteButton"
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
        visible: false   // holds no item of its own; out of the row's layout
        onLoaded: item.title = Qt.binding(() => bar.tr.t("compose.attach"))
    }
    Connections {
        target: picker.item
        function onChosen(urls) { bar.form.addFiles(urls) }
    }
}
