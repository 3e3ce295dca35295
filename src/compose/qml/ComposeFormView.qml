import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// The compose form: header, recipients, subject, the rich-text body with agent mode,
// attachments and the footer's actions. Every rule lives in `form`; these files lay out and bind.
FocusScope {
    id: view

    required property AppServices app
    required property ComposeForm form

    readonly property var tr: app.catalog.tr
    // One label column for every line, as wide as its widest label but never a third of the form.
    readonly property real labelWidth: Math.min(width / 3, Math.max(56, toRow.labelImplicitWidth, ccRow.labelImplicitWidth,
                                                                  bccRow.labelImplicitWidth, subjectLabel.implicitWidth))

    implicitWidth: 640
    implicitHeight: 560

    Keys.onEscapePressed: form.requestClose()

    // Tab goes round the form's controls as they are read, and stays in the form.
    FocusCycle { root: view }

    Component.onCompleted: form.catalog = app.catalog

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: view.app.theme.bgCard
        border.color: view.app.theme.borderPrimary
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16 }
        spacing: 8

        ComposeHeader {
            Layout.fillWidth: true
            app: view.app
            form: view.form
        }

        RecipientRow {
            id: toRow
            objectName: "to"
            Layout.fillWidth: true
            labelWidth: view.labelWidth
            app: view.app
            field: view.form.to
            label: view.tr.t("compose.to")
            placeholder: view.tr.t("compose.addRecipients")
        }
        RecipientRow {
            id: ccRow
            objectName: "cc"
            Layout.fillWidth: true
            labelWidth: view.labelWidth
            app: view.app
            field: view.form.cc
            label: view.tr.t("compose.cc")
            placeholder: view.tr.t("compose.addCc")
            ComposeButton {
                objectName: "bccToggle"
                app: view.app
                text: view.tr.t("compose.bcc")
                focusPolicy: Qt.TabFocus
                checkable: true
                checked: view.form.showBcc
                primary: view.form.showBcc
                onToggled: view.form.showBcc = checked
            }
        }
        RecipientRow {
            id: bccRow
            objectName: "bcc"
            visible: view.form.showBcc
            Layout.fillWidth: true
            labelWidth: view.labelWidth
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
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                id: subjectLabel
                text: view.tr.t("compose.subject")
                color: view.app.theme.textSecondary
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.preferredWidth: view.labelWidth
                Layout.minimumWidth: view.labelWidth
                Layout.maximumWidth: view.labelWidth
            }
            // A long subject scrolls inside its field instead of widening the line.
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                implicitHeight: subject.implicitHeight

                TextField {
                    id: subject
                    objectName: "subjectInput"
                    width: parent.width
                    clip: true
                    activeFocusOnTab: true
                    selectByMouse: true
                    font.pixelSize: 13
                    color: view.app.theme.textPrimary
                    Accessible.name: view.tr.t("compose.subject")
                    background: null
                    text: view.form.subject
                    onTextEdited: view.form.subject = text
                    // A subject filled in for the user (a reply's) shows from its start.
                    onTextChanged: if (!activeFocus) cursorPosition = 0
                    Keys.onReturnPressed: (event) => { event.accepted = true }
                    Keys.onEnterPressed: (event) => { event.accepted = true }
                }
                FocusRing {
                    visible: subject.activeFocus && (subject.focusReason === Qt.TabFocusReason || subject.focusReason === Qt.BacktabFocusReason)
                    ringColor: view.app.theme.accentBlue
                }
            }
            ComposeButton {
                objectName: "agentButton"
                app: view.app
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

        ComposeBodyEditor {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 96
            app: view.app
            form: view.form
        }

        ComposeAttachmentList {
            Layout.fillWidth: true
            app: view.app
            form: view.form
        }

        ComposeActionBar {
            Layout.fillWidth: true
            app: view.app
            form: view.form
        }
    }

    ComposeDropOverlay {
        anchors.fill: parent
        app: view.app
        form: view.form
    }
}
