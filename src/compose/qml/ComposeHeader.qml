import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// The form's title with the send-as badge, and on the right the draft's trash button and either
// the close button or the close question's two answers. Title and badge shorten before the
// buttons do; where the answers leave the title too little room, they go on a line below it.
Item {
    id: header

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr
    readonly property bool editingDraft: form.mode === "new" && form.editingDraftId !== ""
    readonly property real gap: 8
    readonly property bool answersBelow: form.confirmShown && titleRow.implicitWidth + gap + actions.implicitWidth > width

    implicitHeight: answersBelow ? titleRow.implicitHeight + gap + actions.implicitHeight
                                 : Math.max(titleRow.implicitHeight, actions.implicitHeight)

    // The badge takes at most half the line; the title what the badge leaves.
    Item {
        id: titleRow
        width: header.answersBelow ? header.width : header.width - header.gap - actions.width
        height: header.answersBelow ? implicitHeight : header.height
        implicitWidth: title.implicitWidth + (badge.visible ? header.gap + badge.implicitWidth : 0)
        implicitHeight: Math.max(title.implicitHeight, badge.visible ? badge.implicitHeight : 0)

        Label {
            id: title
            objectName: "composeTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, titleRow.width - (badge.visible ? header.gap + badge.width : 0))
            text: header.editingDraft ? header.tr.t("compose.editDraft")
                : header.form.mode === "new" ? header.tr.t("compose.newEmail")
                : header.form.mode === "reply-all" ? header.tr.t("compose.replyAll")
                : header.form.mode === "forward" ? header.tr.t("compose.forward")
                : header.tr.t("compose.reply")
            color: header.app.theme.textPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Rectangle {
            id: badge
            objectName: "sendAsBadge"
            visible: header.form.sendAsUser !== ""
            anchors.verticalCenter: parent.verticalCenter
            x: title.width + header.gap
            width: Math.min(implicitWidth, titleRow.width / 2)
            implicitWidth: sendAs.implicitWidth + 12
            implicitHeight: sendAs.implicitHeight + 4
            radius: 4
            color: header.app.theme.accentRedBg
            Label {
                id: sendAs
                anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
                verticalAlignment: Text.AlignVCenter
                text: header.tr.t("compose.sendAs", { user: header.form.sendAsUser })
                color: header.app.theme.textRed
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }

    RowLayout {
        id: actions
        anchors.right: parent.right
        y: header.answersBelow ? titleRow.height + header.gap : 0
        height: header.answersBelow ? implicitHeight : header.height
        spacing: header.gap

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
}
