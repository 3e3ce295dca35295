import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// One team: back button, name with the user's role, edit and delete for admins, the edit form,
// members with the invite form, pending invitations and the company information.
Column {
    id: view

    required property ThemeStore theme
    required property var tr
    required property TeamsController controller
    required property var roleChoices
    readonly property TeamDetail detail: controller.detail
    readonly property var team: detail.team
    signal deleteAsked()
    signal removeAsked(string memberId)

    spacing: 18

    TeamButton {
        objectName: "backToTeams"
        theme: view.theme
        text: "← " + view.tr.t("teams.backToTeams")
        onClicked: view.controller.backToTeams()
    }
    Text {
        objectName: "teamLoading"
        visible: view.detail.loading
        text: view.tr.t("teams.loadingTeam")
        color: view.theme.textSecondary
        font.pixelSize: 14
    }

    Column {
        visible: !view.detail.loading
        width: parent.width
        spacing: 18

        // Wide: the name, and the admin's buttons at the right; narrow: the buttons below it.
        Item {
            readonly property bool narrow: width < 640
            width: parent.width
            height: narrow && adminButtons.visible ? 40 + 8 + adminButtons.height : 40
            Row {
                height: 40
                spacing: 10
                Text {
                    objectName: "detailName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.team.name || ""
                    textFormat: Text.PlainText
                    color: view.theme.textPrimary
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }
                TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; theme: view.theme; role: view.detail.currentUserRole }
            }
            Row {
                id: adminButtons
                visible: view.detail.isAdmin
                x: parent.narrow ? 0 : parent.width - width
                y: parent.narrow ? 48 : (40 - height) / 2
                spacing: 8
                TeamButton {
                    objectName: "editTeam"
                    theme: view.theme
                    text: view.detail.editOpen ? view.tr.t("common.cancel") : view.tr.t("teams.editTeam")
                    onClicked: view.detail.toggleEdit()
                }
                TeamButton {
                    objectName: "deleteTeam"
                    theme: view.theme
                    danger: true
                    text: view.tr.t("teams.deleteTeam")
                    onClicked: view.deleteAsked()
                }
            }
        }

        TeamFormCard {
            objectName: "editForm"
            visible: view.detail.isAdmin && view.detail.editOpen
            width: parent.width
            theme: view.theme
            tr: view.tr
            form: view.detail.editForm
            title: view.tr.t("teams.editTeam")
            nameLabel: view.tr.t("teams.name")
            submitText: view.detail.saving ? view.tr.t("common.saving") : view.tr.t("common.save")
            busy: view.detail.saving
            onCancel: view.detail.closeEdit()
            onSubmit: view.detail.save()
        }

        Item {
            width: parent.width
            height: 36
            Text {
                objectName: "membersTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: view.tr.t("teams.members") + " (" + view.detail.members.length + ")"
                color: view.theme.textPrimary
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            TeamButton {
                objectName: "inviteMember"
                visible: view.detail.isAdmin
                anchors.right: parent.right
                theme: view.theme
                text: view.detail.inviteOpen ? view.tr.t("common.cancel") : view.tr.t("teams.inviteMember")
                onClicked: view.detail.toggleInvite()
            }
        }
        InviteCard {
            objectName: "inviteForm"
            visible: view.detail.isAdmin && view.detail.inviteOpen
            width: parent.width
            theme: view.theme
            tr: view.tr
            detail: view.detail
            roleChoices: view.roleChoices
        }
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: view.detail.members
                delegate: MemberLine {
                    required property var modelData
                    objectName: "member_" + modelData.userId
                    width: view.width
                    theme: view.theme
                    tr: view.tr
                    detail: view.detail
                    member: modelData
                    roleChoices: view.roleChoices
                    onRemoveAsked: memberId => view.removeAsked(memberId)
                }
            }
        }

        Column {
            objectName: "pendingInvitations"
            visible: view.detail.isAdmin && view.detail.invitations.length > 0
            width: parent.width
            spacing: 8
            Text { text: view.tr.t("teams.pendingInvitations"); color: view.theme.textPrimary; font.pixelSize: 18; font.weight: Font.DemiBold }
            Repeater {
                model: view.detail.invitations
                delegate: Rectangle {
                    id: invitation
                    required property var modelData
                    objectName: "invitation_" + modelData.email
                    width: view.width
                    height: 52
                    radius: 8
                    color: view.theme.bgSecondary
                    Row {
                        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                        spacing: 8
                        Text { anchors.verticalCenter: parent.verticalCenter; text: invitation.modelData.email; textFormat: Text.PlainText; color: view.theme.textPrimary; font.pixelSize: 14 }
                        TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; theme: view.theme; role: invitation.modelData.role }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: "Invited " + invitation.modelData.invitedOn; color: view.theme.textMuted; font.pixelSize: 12 }
                    }
                    TeamButton {
                        objectName: "revoke_" + invitation.modelData.email
                        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        theme: view.theme
                        danger: true
                        text: view.tr.t("teams.revoke")
                        onClicked: view.detail.revoke(invitation.modelData.id)
                    }
                }
            }
        }

        Column {
            objectName: "companyInfo"
            visible: (view.team.company_name || "") !== ""
            width: parent.width
            spacing: 6
            Text { text: view.tr.t("teams.companyInfo"); color: view.theme.textPrimary; font.pixelSize: 18; font.weight: Font.DemiBold }
            Repeater {
                model: [
                    { key: "teams.companyName", value: view.team.company_name || "" },
                    { key: "teams.invoiceEmail", value: view.team.invoice_email || "" },
                    { key: "teams.address", value: view.detail.addressLine },
                    { key: "teams.vatNumber", value: view.team.company_vat_number || "" }
                ]
                delegate: Row {
                    required property var modelData
                    visible: modelData.value !== ""
                    spacing: 8
                    Text { text: view.tr.t(modelData.key) + ":"; color: view.theme.textSecondary; font.pixelSize: 14 }
                    Text { text: modelData.value; textFormat: Text.PlainText; color: view.theme.textPrimary; font.pixelSize: 14 }
                }
            }
        }
    }
}
