import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Controls
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// The invite form, and the link of the invitation just created with its copy button.
Rectangle {
    id: card

    required property ThemeStore theme
    required property var tr
    required property TeamDetail detail
    required property var roleChoices

    height: column.implicitHeight + 32
    radius: 10
    color: theme.bgSecondary

    Connections {
        target: card.detail
        function onPointAtInviteEmail() { email.input.forceActiveFocus() }
    }

    Column {
        id: column
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12
        Flow {
            width: parent.width
            spacing: 12
            TeamField {
                id: email
                objectName: "inviteEmail"
                width: Math.min(parent.width, 320)
                theme: card.theme
                email: true
                label: card.tr.t("teams.email") + " *"
                placeholder: "colleague@example.com"
                text: card.detail.inviteEmail
                onEdited: text => card.detail.inviteEmail = text
            }
            Column {
                spacing: 6
                Text { text: card.tr.t("teams.role"); color: card.theme.textSecondary; font.pixelSize: 13; font.weight: Font.Medium }
                Select {
                    objectName: "inviteRole"
                    width: 150
                    theme: card.theme
                    options: card.roleChoices
                    value: card.detail.inviteRole
                    onChange: value => card.detail.inviteRole = value
                }
            }
            Item {
                width: send.width
                height: 60
                TeamButton {
                    id: send
                    objectName: "sendInvite"
                    anchors.bottom: parent.bottom
                    theme: card.theme
                    primary: true
                    text: card.detail.inviting ? card.tr.t("teams.sending") : card.tr.t("teams.sendInvite")
                    enabled: !card.detail.inviting
                    onClicked: card.detail.sendInvite()
                }
            }
        }
        Column {
            visible: card.detail.inviteLink !== ""
            width: parent.width
            spacing: 6
            Text { text: card.tr.t("teams.link"); color: card.theme.textSecondary; font.pixelSize: 13; font.weight: Font.Medium }
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    objectName: "inviteLink"
                    width: parent.width - copy.width - 8
                    height: 36
                    readOnly: true
                    selectByMouse: true
                    text: card.detail.inviteLink
                    color: card.theme.textPrimary
                    font.pixelSize: 13
                    background: Rectangle { radius: 8; color: card.theme.bgCard; border.width: 1; border.color: card.theme.borderPrimary }
                }
                TeamButton {
                    id: copy
                    objectName: "copyLink"
                    theme: card.theme
                    text: card.tr.t("teams.copy")
                    onClicked: card.detail.copyLink()
                }
            }
        }
    }
}
