import QtQuick
import Tarvexa.Frame

// One entry of the conversation: the user's and the agent's messages as bubbles on either
// side, a finished tool action as a small badge. Text is shown as written, never as markup.
Item {
    id: bubble

    required property AppServices app
    required property string role
    required property string content
    required property bool hidden
    required property real availableWidth

    readonly property bool badge: role === "completed-action"
    readonly property bool mine: role === "user"

    visible: !hidden
    width: availableWidth
    height: hidden ? 0 : frame.height + 8

    Rectangle {
        id: frame
        anchors.right: bubble.mine ? parent.right : undefined
        anchors.left: bubble.mine ? undefined : parent.left
        width: Math.min(bubble.availableWidth * (bubble.badge ? 1 : 0.85), label.implicitWidth + 24)
        height: label.implicitHeight + (bubble.badge ? 10 : 16)
        radius: bubble.badge ? height / 2 : 12
        color: bubble.badge ? bubble.app.theme.bgSecondary
             : bubble.mine ? bubble.app.theme.accentPrimary : bubble.app.theme.bgSecondary
        border.color: bubble.badge ? bubble.app.theme.borderPrimary : "transparent"

        Text {
            id: label
            objectName: bubble.badge ? "completedBadge" : "messageText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, bubble.availableWidth * (bubble.badge ? 1 : 0.85) - 24)
            text: (bubble.badge ? "✓ " : "") + bubble.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: bubble.badge ? 12 : 14
            color: bubble.mine && !bubble.badge ? "white" : bubble.app.theme.textPrimary
        }
    }
}
