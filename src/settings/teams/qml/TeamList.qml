import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// "Your Teams": the create button, then one card per team or the empty-list texts.
Column {
    id: list

    required property ThemeStore theme
    required property var tr
    required property TeamsController controller

    spacing: 12

    Item {
        width: parent.width
        height: 36
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: list.tr.t("teams.yourTeams")
            color: list.theme.textPrimary
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        TeamButton {
            objectName: "createTeamButton"
            anchors.right: parent.right
            theme: list.theme
            primary: true
            text: list.tr.t("teams.createTeam")
            onClicked: list.controller.openCreate()
        }
    }

    TeamFormCard {
        objectName: "createForm"
        visible: list.controller.createOpen
        width: parent.width
        theme: list.theme
        tr: list.tr
        form: list.controller.createForm
        title: list.tr.t("teams.newTeam")
        nameLabel: list.tr.t("teams.name") + " *"
        submitText: list.controller.creating ? list.tr.t("teams.creating") : list.tr.t("teams.createTeam")
        busy: list.controller.creating
        onCancel: list.controller.closeCreate()
        onSubmit: list.controller.create()
    }

    Column {
        objectName: "noTeams"
        visible: list.controller.teams.length === 0
        width: parent.width
        spacing: 4
        topPadding: 12
        Text { text: list.tr.t("teams.noTeamsYet"); color: list.theme.textPrimary; font.pixelSize: 15 }
        Text { text: list.tr.t("teams.createToCollaborate"); color: list.theme.textSecondary; font.pixelSize: 14 }
    }

    Repeater {
        model: list.controller.teams
        delegate: Rectangle {
            id: teamCard
            required property var modelData
            objectName: "teamCard_" + modelData.name
            width: list.width
            height: 72
            radius: 12
            color: hover.hovered ? list.theme.bgHover : list.theme.bgCard
            border.width: 1
            border.color: list.theme.borderPrimary
            Accessible.role: Accessible.Button
            Accessible.name: modelData.name

            HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: list.controller.openTeam(teamCard.modelData.id) }

            Column {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter; right: joined.left }
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        text: teamCard.modelData.name
                        textFormat: Text.PlainText
                        color: list.theme.textPrimary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    TeamRoleBadge { theme: list.theme; role: teamCard.modelData.role }
                }
                Text {
                    visible: teamCard.modelData.companyName !== ""
                    text: teamCard.modelData.companyName
                    textFormat: Text.PlainText
                    color: list.theme.textSecondary
                    font.pixelSize: 13
                }
            }
            Text {
                id: joined
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: "Joined " + teamCard.modelData.joinedOn
                color: list.theme.textMuted
                font.pixelSize: 12
            }
        }
    }
}
