import QtQuick
import Tarvexa.Frame

// One search hit: unread dot, sender, owner of a shared e-mail, tag dots, date, paper clip,
// subject and snippet. A press opens it beside its column.
Rectangle {
    id: card

    required property AppServices app
    required property string emailId
    required property string sender
    required property string owner
    required property bool unread
    required property var tags
    required property string dateText
    required property bool hasAttachments
    required property string subject
    required property string snippet
    property bool current: false
    signal activated()

    objectName: "result_" + emailId
    height: 96
    radius: 10
    color: current ? app.theme.bgActive : hover.hovered ? app.theme.bgHover : app.theme.bgCard
    border.width: 1
    border.color: current ? app.theme.accentPrimary : app.theme.borderPrimary
    Accessible.role: Accessible.Button
    Accessible.name: sender + ", " + subject

    HoverHandler { id: hover }
    TapHandler { onTapped: card.activated() }

    Column {
        anchors { fill: parent; margins: 10 }
        spacing: 4
        Item {
            width: parent.width
            height: 18
            Row {
                id: lead
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { visible: card.unread; width: 8; height: 8; radius: 4; color: card.app.theme.accentBlue; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: Math.min(implicitWidth, card.width - 120)
                    elide: Text.ElideRight
                    text: card.sender
                    font.pixelSize: 13
                    font.weight: card.unread ? Font.DemiBold : Font.Medium
                    color: card.app.theme.textPrimary
                }
                Text {
                    visible: card.owner !== ""
                    objectName: "ownerLine"
                    text: "@ " + card.owner
                    font.pixelSize: 11
                    color: card.app.theme.textTertiary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Repeater {
                    model: card.tags
                    delegate: Rectangle {
                        required property var modelData
                        width: 8; height: 8; radius: 4
                        color: modelData.color
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 4
                Image { objectName: "attachmentIcon"; visible: card.hasAttachments; source: "../icons/paperclip.svg"; sourceSize: Qt.size(12, 12); anchors.verticalCenter: parent.verticalCenter; Accessible.name: "📎" }
                Text { text: card.dateText; font.pixelSize: 11; color: card.app.theme.textTertiary }
            }
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: card.subject
            font.pixelSize: 13
            font.weight: card.unread ? Font.DemiBold : Font.Normal
            color: card.app.theme.textPrimary
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            text: card.snippet
            font.pixelSize: 12
            color: card.app.theme.textSecondary
        }
    }
}
