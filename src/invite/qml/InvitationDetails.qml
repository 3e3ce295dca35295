import QtQuick
import Tarvexa.Themes
import Tarvexa.Invite

// The invitation with what the visitor can do: accept, switch account or sign in.
Column {
    id: details

    required property ThemeStore theme
    required property var tr
    required property InvitationController controller
    readonly property int audience: controller.audience

    spacing: 14

    TeamIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        tint: details.theme.accentPrimary
        background: details.theme.bgPrimary
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "You're invited to join a Tarvexa team"
        color: details.theme.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "teamName"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: details.controller.teamName
        textFormat: Text.PlainText
        color: details.theme.textPrimary
        font.pixelSize: 22
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Rectangle {
        width: parent.width
        height: facts.implicitHeight + 24
        radius: 8
        color: details.theme.bgPrimary
        Column {
            id: facts
            x: 12; y: 12
            width: parent.width - 24
            spacing: 8
            Row {
                spacing: 8
                Text { text: "Invited as"; color: details.theme.textSecondary; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                RoleBadge { objectName: "invitedRole"; theme: details.theme; role: details.controller.invitedRole }
            }
            Row {
                spacing: 8
                Text { text: details.tr.t("teams.email"); color: details.theme.textSecondary; font.pixelSize: 13 }
                Text { objectName: "invitedEmail"; text: details.controller.invitedEmail; textFormat: Text.PlainText; color: details.theme.textPrimary; font.pixelSize: 13 }
            }
        }
    }
    Text {
        objectName: "acceptError"
        visible: details.controller.errorText !== ""
        width: parent.width
        text: details.controller.errorText
        textFormat: Text.PlainText
        color: details.theme.textRed
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    InviteButton {
        objectName: "acceptButton"
        visible: details.audience === InvitationController.Invitee
        theme: details.theme
        text: details.controller.busy ? details.tr.t("invite.joiningTeam") : details.tr.t("invite.acceptInvitation")
        enabled: !details.controller.busy
        onClicked: details.controller.accept()
    }

    Column {
        objectName: "wrongAccount"
        visible: details.audience === InvitationController.OtherAccount
        width: parent.width
        spacing: 8
        Rectangle {
            width: parent.width
            height: mismatch.implicitHeight + 24
            radius: 8
            color: details.theme.accentRedBg
            border.width: 1
            border.color: details.theme.borderRed
            Column {
                id: mismatch
                x: 12; y: 12
                width: parent.width - 24
                spacing: 4
                Text { text: "This invitation was sent to"; color: details.theme.textSecondary; font.pixelSize: 13 }
                Text { text: details.controller.invitedEmail; textFormat: Text.PlainText; color: details.theme.textPrimary; font.pixelSize: 13; font.weight: Font.DemiBold }
                Text { text: "You're currently logged in as"; color: details.theme.textSecondary; font.pixelSize: 13 }
                Text { objectName: "currentUser"; text: details.controller.userId; textFormat: Text.PlainText; color: details.theme.textPrimary; font.pixelSize: 13; font.weight: Font.DemiBold }
                Text {
                    width: parent.width
                    text: "Please log in with the correct email to accept this invitation."
                    color: details.theme.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }
        InviteButton {
            objectName: "switchAccount"
            theme: details.theme
            primary: false
            text: "Switch Account"
            onClicked: details.controller.switchAccount()
        }
    }

    Column {
        objectName: "signedOut"
        visible: details.audience === InvitationController.SignedOut
        width: parent.width
        spacing: 8
        Text { text: "Please log in to accept this invitation."; color: details.theme.textPrimary; font.pixelSize: 14 }
        Text {
            width: parent.width
            text: "Make sure to log in with " + details.controller.invitedEmail
            textFormat: Text.PlainText
            color: details.theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        InviteButton {
            objectName: "logInToAccept"
            theme: details.theme
            text: "Log In to Accept"
            onClicked: details.controller.logIn()
        }
    }
}
