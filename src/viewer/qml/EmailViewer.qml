import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose
import Tarvexa.Viewer

// One open conversation: the header with the addresses, the actions, the answer being
// written, and the messages newest first. It only shows the conversation controller's state
// and hands every action back to it.
FocusScope {
    id: viewer

    required property AppServices app
    required property OpenConversation conversation
    property bool narrow: false
    readonly property var tr: app.catalog.tr
    readonly property ComposeSession compose: conversation ? conversation.compose : null
    readonly property bool askingToClose: !!compose && compose.shown && compose.closeConfirmLocation === "email"

    // Escape closes (asking first about an answer being written); the arrows walk the column.
    Keys.onEscapePressed: conversation.requestClose()
    Keys.onUpPressed: conversation.openNeighbour(-1)
    Keys.onDownPressed: conversation.openNeighbour(1)
    // The keys go to the viewer whenever it shows a conversation: also when it becomes
    // visible only after the e-mail opened (a click on a card opens the pane that way).
    function takeKeys() {
        if (viewer.visible && viewer.conversation && viewer.conversation.open)
            viewer.forceActiveFocus()
    }
    onVisibleChanged: takeKeys()
    Component.onCompleted: takeKeys()
    Connections {
        target: viewer.conversation
        function onOpenedChanged() {
            entries.contentY = 0
            viewer.takeKeys()
        }
    }

    component CopyAddress: RowLayout {
        id: copy
        required property string address
        spacing: 2
        Label {
            text: copy.address
            color: viewer.app.theme.textPrimary
            elide: Text.ElideRight
            Layout.maximumWidth: 260
        }
        ViewerButton {
            objectName: "copy:" + copy.address
            app: viewer.app
            quiet: true
            title: viewer.tr.t("viewer.copyAddress")
            image: viewer.conversation.copiedAddresses.indexOf(copy.address) >= 0 ? "check" : "copy"
            icon.width: 13
            icon.height: 13
            padding: 4
            horizontalPadding: 4
            onClicked: viewer.conversation.copyAddress(copy.address)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        // Header: subject, and the close button or the save-or-discard question.
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "viewerSubject"
                Layout.fillWidth: true
                text: viewer.conversation.subject
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: viewer.app.theme.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            ViewerButton {
                objectName: "closeEmail"
                app: viewer.app
                quiet: true
                visible: !viewer.askingToClose
                text: "✕"
                title: viewer.tr.t("common.close")
                onClicked: viewer.conversation.requestClose()
            }
            ViewerButton {
                objectName: "viewerDontSave"
                app: viewer.app
                visible: viewer.askingToClose
                text: viewer.tr.t("compose.dontSave")
                title: text
                onClicked: viewer.compose.discardCompose()
            }
            ViewerButton {
                objectName: "viewerSaveDraft"
                app: viewer.app
                visible: viewer.askingToClose
                text: viewer.compose && viewer.compose.saving ? viewer.tr.t("common.saving") : viewer.tr.t("compose.saveDraft")
                title: viewer.tr.t("compose.saveDraft")
                enabled: !!viewer.compose && !viewer.compose.saving
                onClicked: viewer.compose.saveDraft()
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Label { text: viewer.tr.t("viewer.from"); color: viewer.app.theme.textSecondary }
            CopyAddress { address: viewer.conversation.fromEmail }
            Label { visible: viewer.conversation.ccEmails.length > 0; text: "|  " + viewer.tr.t("viewer.cc"); color: viewer.app.theme.textSecondary }
            Repeater {
                model: viewer.conversation.ccEmails
                CopyAddress { required property string modelData; address: modelData }
            }
            Label { visible: viewer.conversation.bccEmails.length > 0; text: "|  " + viewer.tr.t("viewer.bcc"); color: viewer.app.theme.textSecondary }
            Repeater {
                model: viewer.conversation.bccEmails
                CopyAddress { required property string modelData; address: modelData }
            }
        }

        // Actions; the answers wrap onto a second line where the pane is narrow.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Flow {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6
                ViewerButton { objectName: "reply"; app: viewer.app; text: viewer.tr.t("compose.reply"); onClicked: viewer.compose.openReply("reply") }
                ViewerButton { objectName: "replyAll"; app: viewer.app; text: viewer.tr.t("compose.replyAll"); onClicked: viewer.compose.openReply("reply-all") }
                ViewerButton { objectName: "forward"; app: viewer.app; text: viewer.tr.t("compose.forward"); onClicked: viewer.compose.openForward() }
            }
            ViewerButton { objectName: "trashOpen"; app: viewer.app; image: "trash"; title: viewer.tr.t("inbox.moveToTrash"); onClicked: viewer.conversation.trash() }
            ViewerButton { objectName: "completeOpen"; app: viewer.app; image: "check"; title: viewer.tr.t("inbox.markAsComplete"); onClicked: viewer.conversation.complete() }
        }

        Flickable {
            id: entries
            objectName: "threadEntries"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: stack.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: stack
                width: entries.width
                spacing: 12

                Loader {
                    objectName: "embeddedCompose"
                    width: parent.width
                    height: active ? 520 : 0
                    active: !!viewer.compose && viewer.compose.shown && viewer.compose.mode !== "new"
                    sourceComponent: ComposeFormView {
                        app: viewer.app
                        form: viewer.compose.form
                    }
                }

                Label {
                    objectName: "loadingConversation"
                    visible: viewer.conversation.loadingThread
                    text: viewer.tr.t("compose.loadingConversation")
                    color: viewer.app.theme.textSecondary
                }

                Row {
                    objectName: "threadFailed"
                    visible: viewer.conversation.threadFailed && !viewer.conversation.loadingThread
                    spacing: 10
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: viewer.tr.t("viewer.threadFailed")
                        color: viewer.app.theme.textRed
                    }
                    ViewerButton {
                        objectName: "threadTryAgain"
                        app: viewer.app
                        text: viewer.tr.t("common.tryAgain")
                        onClicked: viewer.conversation.retryThread()
                    }
                }

                Repeater {
                    model: viewer.conversation.loadingThread ? null : viewer.conversation.entries
                    ThreadEntryView {
                        width: stack.width
                        app: viewer.app
                        conversation: viewer.conversation
                        flickable: entries
                    }
                }
            }
        }
    }

    DownloadNotice {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 16
        app: viewer.app
        conversation: viewer.conversation
    }
}
