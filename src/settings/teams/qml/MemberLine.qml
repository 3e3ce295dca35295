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

    // Narrow: the actions go below the address instead of beside it.
    readonly property bool narrow: width < 600
    readonly property bool hasActions: member.manageable || member.isSelf

    height: narrow && hasActions ? 96 : 56
    radius: 8
    color: theme.bgSecondary

    Row {
        id: identity
        x: 14
        y: line.narrow ? 10 : (56 - height) / 2
        height: 36
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, line.width - 28 - (line.member.isSelf ? 130 : 80) - (line.narrow ? 0 : actions.width))
            elide: Text.ElideMiddle
            text: line.member.userId
            textFormat: Text.PlainText
            color: line.theme.textPrimary
            font.pixelSize: 14
        }
        TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; theme: line.theme; role: line.member.role }
        TeamRoleBadge { anchors.verticalCenter: parent.verticalCenter; visible: line.member.isSelf; theme: line.theme; role: "you" }
    }
    Row {
        id: actions
        x: line.narrow ? 14 : line.width - width - 10
        y: line.narrow ? 50 : (56 - height) / 2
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
