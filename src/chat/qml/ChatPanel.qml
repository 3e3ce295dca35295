import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Chat
import Tarvexa.Suggestions

// The chat: header, the conversation (or its connecting, failed and empty states), the
// suggestion's answer buttons and the input.
Rectangle {
    id: panel

    required property AppServices app
    required property GeminiChatPanel chat
    readonly property var tr: app.catalog.tr

    radius: 10
    color: app.theme.bgCard
    border.color: app.theme.borderPrimary
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 8
            Text { text: "✦"; font.pixelSize: 16; color: panel.app.theme.accentPrimary }
            Text {
                objectName: "chatTitle"
                Layout.fillWidth: true
                text: panel.tr.t("chat.title")
                font.pixelSize: 15
                font.bold: true
                color: panel.app.theme.textPrimary
            }
            ToolButton {
                objectName: "minimizeChatButton"
                visible: panel.chat && panel.chat.canMinimize
                text: "–"
                Accessible.name: panel.tr.t("chat.minimizeChat")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: panel.chat.minimize()
            }
            ToolButton {
                objectName: "closeChatButton"
                text: "✕"
                Accessible.name: panel.tr.t("chat.closeChat")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: panel.chat.close()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: panel.app.theme.borderPrimary }

        // Conversation
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "connectingState"
                anchors.centerIn: parent
                visible: panel.chat && panel.chat.connecting
                text: panel.tr.t("chat.connectingToAgent")
                color: panel.app.theme.textSecondary
            }
            Column {
                objectName: "errorState"
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                visible: panel.chat && !panel.chat.connecting && panel.chat.connectionError !== ""
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠️"; font.pixelSize: 22 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: panel.chat ? panel.chat.connectionError : ""
                    color: panel.app.theme.textRed
                }
                Button {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: panel.tr.t("chat.retry")
                    onClicked: panel.chat.retry()
                }
            }
            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                spacing: 6
                visible: panel.chat && !panel.chat.connecting && panel.chat.connectionError === ""
                         && panel.chat.messages.shownCount === 0 && !panel.chat.loading
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: panel.tr.t("chat.emptyState")
                    font.pixelSize: 16
                    color: panel.app.theme.textPrimary
                }
                Text {
                    objectName: "connectedLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: panel.chat && panel.chat.connected
                    text: panel.tr.t("chat.connectedTools", { n: panel.chat ? panel.chat.toolCount : 0 })
                    font.pixelSize: 12
                    color: panel.app.theme.textSecondary
                }
            }

            ListView {
                id: conversation
                objectName: "conversation"
                anchors.fill: parent
                anchors.margins: 10
                visible: panel.chat && !panel.chat.connecting && panel.chat.connectionError === ""
                         && (panel.chat.messages.shownCount > 0 || panel.chat.loading)
                clip: true
                spacing: 2
                model: panel.chat ? panel.chat.messages : null
                // Away from the bottom: the user scrolled up to read, new messages must not pull
                // the view down.
                property bool scrolledAway: false
                onContentYChanged: scrolledAway = (contentHeight - height - contentY + originY) > 50
                onCountChanged: if (!scrolledAway) follow.restart()
                Timer { id: follow; interval: 10; onTriggered: conversation.positionViewAtEnd() }
                delegate: ChatBubble {
                    app: panel.app
                    availableWidth: conversation.width
                }
                footer: Row {
                    visible: panel.chat && panel.chat.loading
                    height: visible ? 32 : 0
                    spacing: 8
                    BusyIndicator { width: 20; height: 20; running: parent.visible; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "loadingPhrase"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.chat ? panel.chat.phrase.text : ""
                        color: panel.app.theme.textSecondary
                        font.italic: true
                    }
                }
            }
        }

        SuggestionButtons {
            objectName: "suggestionButtons"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: visible ? 8 : 0
            app: panel.app
            manager: panel.chat ? panel.chat.suggestions : null
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: panel.app.theme.borderPrimary }

        // Input
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 8
            ScrollView {
                Layout.fillWidth: true
                Layout.maximumHeight: 120
                TextArea {
                    id: input
                    objectName: "chatInput"
                    wrapMode: TextEdit.Wrap
                    placeholderText: panel.chat && panel.chat.connected ? panel.tr.t("chat.placeholder")
                                                                        : panel.tr.t("chat.connectingPlaceholder")
                    Accessible.name: panel.tr.t("chat.typeMessage")
                    text: panel.chat ? panel.chat.input : ""
                    onTextChanged: if (panel.chat && panel.chat.input !== text) panel.chat.input = text
                    // Enter sends; Shift+Enter is a new line.
                    function enter(event) {
                        event.accepted = !(event.modifiers & Qt.ShiftModifier)
                        if (event.accepted)
                            panel.chat.send()
                    }
                    Keys.onReturnPressed: (event) => enter(event)
                    Keys.onEnterPressed: (event) => enter(event)
                }
            }
            Button {
                objectName: "sendButton"
                text: "➤"
                enabled: panel.chat && panel.chat.canSend
                Accessible.name: panel.tr.t("chat.sendMessage")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: panel.chat.send()
            }
        }
    }
}
