import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Inbox

// One conversation in a column: sender and signals, subject, a two-line excerpt, and the
// quick actions while hovered. Every value comes ready from the column model.
Item {
    id: card

    required property AppServices app
    required property BoardController board
    required property BoardColumn column
    required property string emailId
    required property string sender
    required property string subject
    required property string snippet
    required property string dateText
    required property bool hasAttachments
    required property bool unread
    required property bool replied
    required property bool hasDraft
    required property int threadCount
    required property var tags
    required property string owner
    required property bool opened
    required property bool marked

    readonly property bool hovered: hover.hovered
    readonly property bool actionsShown: hovered && !board.narrow && !column.minimised

    objectName: "card_" + emailId
    height: 112
    z: marked ? 2 : 0

    HoverHandler { id: hover }
    TapHandler { onTapped: card.board.openEmail(card.emailId, card.column.boardId) }

    Rectangle {
        id: glow
        anchors.fill: face
        anchors.margins: -3
        radius: 13
        visible: card.marked
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(card.board.levitateColor.r, card.board.levitateColor.g, card.board.levitateColor.b, 0.25)
        y: face.y - 3
    }

    Rectangle {
        id: face
        width: parent.width
        height: parent.height
        y: card.marked ? -4 : 0
        scale: card.marked ? 1.02 : 1
        radius: 10
        color: card.opened ? card.app.theme.bgActive : card.hovered ? card.app.theme.bgHover : card.app.theme.bgCard
        border.width: 1
        border.color: card.marked ? card.board.levitateColor
                    : card.opened ? card.app.theme.accentPrimary : card.app.theme.borderPrimary
        Behavior on y { NumberAnimation { duration: 150 } }

        ColumnLayout {
            anchors { fill: parent; margins: 10 }
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                Label { objectName: "repliedIcon"; visible: card.replied; text: "↩"; color: card.app.theme.textSecondary
                    font.pixelSize: 12; HoverHandler { id: repliedHover } ToolTip.visible: repliedHover.hovered; ToolTip.text: "Replied" }
                Rectangle { objectName: "unreadDot"; visible: card.unread; width: 8; height: 8; radius: 4; color: card.app.theme.accentBlue }
                Rectangle { objectName: "draftDot"; visible: card.hasDraft; width: 8; height: 8; radius: 4; color: card.app.theme.accentPrimary
                    HoverHandler { id: draftHover } ToolTip.visible: draftHover.hovered; ToolTip.text: "Has draft response" }
                Label {
                    objectName: "sender"
                    Layout.fillWidth: true
                    text: card.sender
                    elide: Text.ElideRight
                    color: card.app.theme.textPrimary
                    font.pixelSize: 13
                    font.weight: card.unread ? Font.Bold : Font.DemiBold
                }
                Label { objectName: "ownerIcon"; visible: card.owner !== ""; text: "@"; color: card.app.theme.textTertiary
                    font.pixelSize: 11; HoverHandler { id: ownerHover } ToolTip.visible: ownerHover.hovered; ToolTip.text: card.owner }
                CardTags { objectName: "tags"; model: card.tags; expanded: card.hovered }
                Label { objectName: "date"; text: card.dateText; color: card.app.theme.textTertiary; font.pixelSize: 11 }
                Label {
                    objectName: "threadCount"
                    visible: card.threadCount > 1
                    text: card.threadCount
                    color: card.app.theme.textSecondary
                    font.pixelSize: 11
                    HoverHandler { id: countHover }
                    ToolTip.visible: countHover.hovered
                    ToolTip.text: card.threadCount + " emails in thread"
                }
            }
            Label {
                objectName: "ownerLine"
                visible: card.owner !== "" && card.hovered
                Layout.fillWidth: true
                text: card.app.catalog.tr.t("common.owner") + ": " + card.owner
                elide: Text.ElideRight
                color: card.app.theme.textTertiary
                font.pixelSize: 10
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Image {
                    objectName: "attachmentIcon"
                    visible: card.hasAttachments
                    source: "../icons/paperclip.svg"
                    sourceSize: Qt.size(12, 12)
                    Accessible.name: "📎"
                }
                Label {
                    objectName: "subject"
                    Layout.fillWidth: true
                    text: card.subject
                    elide: Text.ElideRight
                    color: card.app.theme.textPrimary
                    font.pixelSize: 12
                }
            }
            Label {
                objectName: "snippet"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: card.snippet
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: card.app.theme.textSecondary
                font.pixelSize: 11
                verticalAlignment: Text.AlignTop
            }
        }

        Row {
            id: actions
            objectName: "quickActions"
            anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
            spacing: 6
            visible: opacity > 0
            opacity: card.actionsShown ? 1 : 0
            scale: card.actionsShown ? 1 : 0.6
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack; easing.overshoot: 1.4 } }

            RoundButton {
                objectName: card.board.markingMode ? "openButton" : "trashButton"
                width: 26; height: 26
                text: card.board.markingMode ? "↗" : "✕"
                ToolTip.visible: hovered
                ToolTip.text: card.board.markingMode ? card.app.catalog.tr.t("common.open") : card.app.catalog.tr.t("inbox.moveToTrash")
                onClicked: card.board.markingMode ? card.board.openEmail(card.emailId, card.column.boardId) : card.board.trashFromCard(card.emailId)
            }
            RoundButton {
                objectName: "completeButton"
                width: 26; height: 26
                text: "✓"
                ToolTip.visible: hovered
                ToolTip.text: "Mark as complete"
                onClicked: card.board.completeFromCard(card.emailId)
            }
        }
    }
}
