import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// The form's title with the send-as badge, and on the right the draft's trash button and either
// the close button or the close question's two answers.
RowLayout {
    id: header

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr
    readonly property bool editingDraft: form.mode === "new" && form.editingDraftId !== ""

    spacing: 8

    Label {
        objectName: "composeTitle"
        text: header.editingDraft ? header.tr.t("compose.editDraft")
            : header.form.mode === "new" ? header.tr.t("compose.newEmail")
            : header.form.mode === "reply-all" ? header.tr.t("compose.replyAll")
            : header.form.mode === "forward" ? header.tr.t("compose.forward")
            : header.tr.t("compose.reply")
        color: header.app.theme.textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Rectangle {
        objectName: "sendAsBadge"
        visible: header.form.sendAsUser !== ""
        implicitWidth: sendAs.implicitWidth + 12
        implicitHeight: sendAs.implicitHeight + 4
        radius: 4
        color: header.app.theme.accentRedBg
        Label {
            id: sendAs
            anchors.centerIn: parent
            text: header.tr.t("compose.sendAs", { user: header.form.sendAsUser })
            color: header.app.theme.textRed
            font.pixelSize: 12
        }
    }
    Item { Layout.fillWidth: true }
    ComposeButton {
        objectName: "deleteDraftButton"
        app: header.app
        visible: header.editingDraft
        text: "🗑"
        title: header.tr.t("compose.deleteDraft")
        onClicked: header.form.deleteDraft()
    }
    ComposeButton {
        objectName: "closeButton"
        app: header.app
        visible: !header.form.confirmShown
        text: "✕"
        title: header.tr.t("common.close")
        onClicked: header.form.requestClose()
    }
    ComposeButton {
        objectName: "dontSaveButton"
        app: header.app
        visible: header.form.confirmShown
        text: header.tr.t("compose.dontSave")
        onClicked: header.form.dontSave()
    }
    ComposeButton {
        objectName: "confirmSaveButton"
        app: header.app
        visible: header.form.confirmShown
        primary: true
        enabled: !header.form.saving
        text: header.form.saving ? header.tr.t("compose.saving") : header.tr.t("compose.saveDraft")
        onClicked: header.form.saveDraft()
    }
}
