import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// The compose form: header, recipients, subject, the rich-text body with agent mode,
// attachments and the footer's actions. Every rule lives in `form`; this file lays out and binds.
FocusScope {
    id: view

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr
    readonly property bool editingDraft: form.mode === "new" && form.editingDraftId !== ""

    implicitWidth: 640
    implicitHeight: 560

    Keys.onEscapePressed: form.requestClose()

    Component.onCompleted: {
        form.catalog = app.catalog
        form.bodyDocument = body.textDocument
    }
    Component.onDestruction: if (form) form.releaseBodyDocument(body.textDocument)

    Connections {
        target: view.form
        function onFocusBodyRequested() { body.forceActiveFocus() }
        function onBodyCaretRequested(position) { body.cursorPosition = position }
    }

    component FormButton: Button {
        id: button
        property bool primary: false
        property string title
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        opacity: enabled ? 1 : 0.5
        font.pixelSize: 13
        Accessible.name: title !== "" ? title : text
        ToolTip.visible: hovered && title !== ""
        ToolTip.text: title
        ToolTip.delay: 400
        background: Rectangle {
            implicitHeight: 32
            implicitWidth: 64
            radius: 8
            color: button.primary ? view.app.theme.accentPrimary
                 : button.hovered ? view.app.theme.bgHover : view.app.theme.bgCard
            border.color: button.activeFocus ? view.app.theme.borderActive : view.app.theme.borderPrimary
        }
        contentItem: Label {
            text: button.text
            font: button.font
            color: button.primary ? "white" : view.app.theme.textPrimary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: view.app.theme.bgCard
        border.color: view.app.theme.borderPrimary
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16 }
        spacing: 8

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "composeTitle"
                text: view.editingDraft ? view.tr.t("compose.editDraft")
                    : view.form.mode === "new" ? view.tr.t("compose.newEmail")
                    : view.form.mode === "reply-all" ? view.tr.t("compose.replyAll")
                    : view.form.mode === "forward" ? view.tr.t("compose.forward")
                    : view.tr.t("compose.reply")
                color: view.app.theme.textPrimary
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Rectangle {
                objectName: "sendAsBadge"
                visible: view.form.sendAsUser !== ""
                implicitWidth: sendAs.implicitWidth + 12
                implicitHeight: sendAs.implicitHeight + 4
                radius: 4
                color: view.app.theme.accentRedBg
                Label {
                    id: sendAs
                    anchors.centerIn: parent
                    text: view.tr.t("compose.sendAs", { user: view.form.sendAsUser })
                    color: view.app.theme.textRed
                    font.pixelSize: 12
                }
            }
            Item { Layout.fillWidth: true }
            FormButton {
                objectName: "deleteDraftButton"
                visible: view.editingDraft
                text: "🗑"
                title: view.tr.t("compose.deleteDraft")
                onClicked: view.form.deleteDraft()
            }
            FormButton {
                objectName: "closeButton"
                visible: !view.form.confirmShown
                text: "✕"
                title: view.tr.t("common.close")
                onClicked: view.form.requestClose()
            }
            FormButton {
                objectName: "dontSaveButton"
                visible: view.form.confirmShown
                text: view.tr.t("compose.dontSave")
                onClicked: view.form.dontSave()
            }
            FormButton {
                objectName: "confirmSaveButton"
                visible: view.form.confirmShown
                primary: true
                enabled: !view.form.saving
                text: view.form.saving ? view.tr.t("compose.saving") : view.tr.t("compose.saveDraft")
                onClicked: view.form.saveDraft()
            }
        }

        RecipientRow {
            id: toRow
            objectName: "to"
            Layout.fillWidth: true
            app: view.app
            field: view.form.to
            label: view.tr.t("compose.to")
            placeholder: view.tr.t("compose.addRecipients")
        }
        RecipientRow {
            objectName: "cc"
            Layout.fillWidth: true
            app: view.app
            field: view.form.cc
            label: view.tr.t("compose.cc")
            placeholder: view.tr.t("compose.addCc")
            FormButton {
                objectName: "bccToggle"
                text: view.tr.t("compose.bcc")
                focusPolicy: Qt.TabFocus
                checkable: true
                checked: view.form.showBcc
                primary: view.form.showBcc
                onToggled: view.form.showBcc = checked
            }
        }
        RecipientRow {
            objectName: "bcc"
            visible: view.form.showBcc
            Layout.fillWidth: true
            app: view.app
            field: view.form.bcc
            label: view.tr.t("compose.bcc")
            placeholder: view.tr.t("compose.addBcc")
        }
        Label {
            objectName: "invalidAddress"
            visible: view.form.invalidAddress !== ""
            text: view.form.invalidMessage
            color: view.app.theme.textRed
            font.pixelSize: 12
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: view.tr.t("compose.subject")
                color: view.app.theme.textSecondary
                font.pixelSize: 13
                Layout.preferredWidth: 56
            }
            TextField {
                objectName: "subjectInput"
                Layout.fillWidth: true
                activeFocusOnTab: true
                selectByMouse: true
                font.pixelSize: 13
                color: view.app.theme.textPrimary
                Accessible.name: view.tr.t("compose.subject")
                background: null
                text: view.form.subject
                onTextEdited: view.form.subject = text
                Keys.onReturnPressed: (event) => { event.accepted = true }
                Keys.onEnterPressed: (event) => { event.accepted = true }
            }
            FormButton {
                objectName: "agentButton"
                focusPolicy: Qt.TabFocus   // a click must not take the body's selection away
                enabled: !view.form.extendLoading
                primary: view.form.extendMode
                text: view.tr.t("compose.agent")
                title: view.form.extendMode ? view.tr.t("compose.submitAI") : view.tr.t("compose.giveAI")
                onClicked: view.form.agentButton()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    running: view.form.extendLoading
                    visible: running
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: "transparent"
            border.color: body.activeFocus ? view.app.theme.borderActive : view.app.theme.borderPrimary

            ScrollView {
                anchors { fill: parent; margins: 1 }
                TextArea {
                    id: body
                    objectName: "bodyArea"
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    persistentSelection: true
                    activeFocusOnTab: true
                    font.pixelSize: 14
                    color: view.app.theme.textPrimary
                    placeholderText: view.tr.t("compose.writeMessage")
                    placeholderTextColor: view.app.theme.textMuted
                    Accessible.name: view.tr.t("compose.bodyDescription")
                    background: null

                    onCursorPositionChanged: view.form.setBodySelection(selectionStart, selectionEnd)
                    onSelectionStartChanged: view.form.setBodySelection(selectionStart, selectionEnd)
                    onSelectionEndChanged: view.form.setBodySelection(selectionStart, selectionEnd)
                    // A selection left behind in the body is not where the user is any more: an
                    // agent span asked for from elsewhere goes to the end, not over that text.
                    onActiveFocusChanged: if (!activeFocus) view.form.setBodySelection(cursorPosition, cursorPosition)

                    Keys.onPressed: (event) => {
                        const command = event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)
                        if (event.key === Qt.Key_F && command && (event.modifiers & Qt.ShiftModifier)) {
                            view.form.agentButton()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Tab && !command) {
                            body.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Backtab) {
                            body.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                    }
                }
            }
        }

        Flow {
            objectName: "attachments"
            Layout.fillWidth: true
            visible: view.form.files.count + view.form.refs.count > 0
            spacing: 6
            Repeater {
                model: view.form.files
                delegate: AttachmentRow {
                    required property int index
                    required property string sizeText
                    required name
                    app: view.app
                    onRemoveClicked: view.form.removeFile(index)
                }
            }
            Repeater {
                model: view.form.refs
                delegate: AttachmentRow {
                    required property int index
                    required property string sizeText
                    required name
                    app: view.app
                    onRemoveClicked: view.form.removeRef(index)
                }
            }
        }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FormButton {
                objectName: "attachButton"
                text: view.tr.t("compose.attach")
                onClicked: fileDialog.open()
            }
            Item { Layout.fillWidth: true }
            FormButton {
                objectName: "cancelButton"
                text: view.tr.t("common.cancel")
                onClicked: view.form.requestClose()
            }
            FormButton {
                objectName: "saveDraftButton"
                enabled: !view.form.saving
                text: view.form.saving ? view.tr.t("compose.saving") : view.tr.t("compose.saveDraft")
                onClicked: view.form.saveDraft()
            }
            FormButton {
                objectName: "sendButton"
                primary: true
                enabled: view.form.canSend
                text: view.form.sending ? view.tr.t("compose.sending") : view.tr.t("compose.send")
                onClicked: view.form.send(false)
            }
            FormButton {
                objectName: "sendCompleteButton"
                visible: view.form.isReplyMode
                primary: true
                enabled: view.form.canSend
                text: view.form.sending ? view.tr.t("compose.sending") : view.tr.t("compose.sendAndComplete")
                onClicked: view.form.send(true)
            }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: (drag) => { view.form.dragOver = drag.hasUrls }
        onExited: view.form.dragOver = false
        onDropped: (drop) => {
            view.form.dragOver = false
            if (drop.hasUrls) {
                view.form.addFiles(drop.urls)
                drop.accept(Qt.CopyAction)
            }
        }
    }

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: view.form.dragOver
        radius: 10
        color: Qt.rgba(view.app.theme.accentPrimary.r, view.app.theme.accentPrimary.g, view.app.theme.accentPrimary.b, 0.12)
        border.color: view.app.theme.accentPrimary
        border.width: 2
        Label {
            anchors.centerIn: parent
            text: view.tr.t("compose.dropFiles")
            color: view.app.theme.accentPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }

    FileDialog {
        id: fileDialog
        title: view.tr.t("compose.attach")
        fileMode: FileDialog.OpenFiles
        onAccepted: view.form.addFiles(selectedFiles)
    }
}
