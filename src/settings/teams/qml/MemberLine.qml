import QtQuick
import Tarvexa.Controls
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// One member: address, role badge, "you" on the user's own line, and what the user may do.
Rectangle {
    id: line

    required property ThemeStore theme
    required property var tr
    required property TeamDetail detail
    required property var member
    required property var roleChoices
    signal removeAsked(string memberId)

    height: 56
    radius: 8
    color: theme.bgSecondary

    Row {
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: line.member.userId
            textFormat: Text.PlainText
            color: line.theme.textPrimary
            font.pixelSize: 14
        }
        TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; theme: line.theme; role: line.member.role }
        TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; visible: line.member.isSelf; theme: line.theme; role: "you" }
    }
    Row {
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 8
        Select {
            objectName: "roleSelect_" + line.member.userId
            visible: line.member.manageable
            width: 130
            theme: line.theme
            options: line.roleChoices
            value: line.member.role
            onChange: value => line.detail.changeRole(line.member.userId, value)
        }
        TeamButton {
            objectName: "removeMember_" + line.member.userId
            visible: line.member.manageable
            theme: line.theme
            danger: true
            text: line.tr.t("teams.remove")
            onClicked: line.removeAsked(line.member.userId)
        }
        TeamButton {
            objectName: "leaveTeam"
            visible: line.member.isSelf
            theme: line.theme
            danger: true
            text: line.tr.t("teams.leaveTeam")
            onClicked: line.removeAsked(line.member.userId)
        }
    }
}
