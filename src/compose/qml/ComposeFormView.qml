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

    implicitWidth: 640
    implicitHeight: 560

    Keys.onEscapePressed: form.requestClose()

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
