import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Invite

// "/invite/[token]": the invitation a link opened, in a centred card (fixed English texts).
Rectangle {
    id: page

    required property AppServices app
    readonly property var theme: app.theme
    readonly property var tr: app.catalog.tr
    property InvitationController controller: InvitationController { app: page.app }
    readonly property int audience: controller.audience

    color: theme.bgPrimary
    Component.onCompleted: controller.load()

    Rectangle {
        id: card
        objectName: "invitationCard"
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 440)
        height: body.implicitHeight + 64
        radius: 12
        color: page.theme.bgCard
        border.width: 1
        border.color: page.theme.borderPrimary

        Column {
            id: body
            x: 32
            y: 32
            width: parent.width - 64
            spacing: 14

            // Loading
            Column {
                visible: page.controller.state === InvitationController.Loading
                width: parent.width
                spacing: 12
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Text {
                    objectName: "invitationLoading"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Loading invitation..."
                    color: page.theme.textSecondary
                    font.pixelSize: 14
                }
            }

            // Invalid
            Column {
                objectName: "invitationInvalid"
                visible: page.controller.state === InvitationController.Invalid
                width: parent.width
                spacing: 12
                Text { text: "Invalid Invitation"; color: page.theme.textPrimary; font.pixelSize: 22; font.weight: Font.DemiBold }
                Text {
                    objectName: "invalidText"
                    width: parent.width
                    text: page.controller.errorText
                    textFormat: Text.PlainText
                    color: page.theme.textSecondary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                InviteButton {
                    objectName: "goHome"
                    theme: page.theme
                    primary: false
                    text: "Go to Home"
                    onClicked: page.controller.goHome()
                }
            }

            // Joined
            Column {
                objectName: "invitationJoined"
                visible: page.controller.state === InvitationController.Joined
                width: parent.width
                spacing: 10
                Text { text: page.tr.t("invite.successfullyJoined"); color: page.theme.textPrimary; font.pixelSize: 22; font.weight: Font.DemiBold }
                Text {
                    objectName: "joinedMessage"
                    width: parent.width
                    text: page.controller.joinedMessage
                    textFormat: Text.PlainText
                    color: page.theme.textPrimary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                Text { text: "Redirecting to team settings..."; color: page.theme.textSecondary; font.pixelSize: 13 }
            }

            // Shown
            InvitationDetails {
                objectName: "invitationShown"
                visible: page.controller.state === InvitationController.Shown
                width: parent.width
                theme: page.theme
                tr: page.tr
                controller: page.controller
            }
        }
    }
}
