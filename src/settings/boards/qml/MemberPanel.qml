import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings.Boards

// The members of one shared board for chosen members; managers add and remove them here.
Column {
    id: panel

    required property AppServices app
    required property SharedBoardMembers members

    width: parent ? parent.width : 400
    leftPadding: 40
    rightPadding: 16
    bottomPadding: 12
    spacing: 8

    Text {
        objectName: "noMembers"
        visible: panel.members.members.length === 0
        text: "No members yet"
        color: panel.app.theme.textSecondary
        font.pixelSize: 13
    }
    Repeater {
        model: panel.members.members
        Item {
            required property string modelData
            width: panel.width - panel.leftPadding - panel.rightPadding
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                color: panel.app.theme.textPrimary
                font.pixelSize: 13
            }
            BoardButton {
                objectName: "removeMember_" + modelData
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: panel.members.canRemove(modelData)
                theme: panel.app.theme
                danger: true
                text: panel.app.catalog.tr.t("boards.remove")
                onClicked: panel.members.removeMember(modelData)
            }
        }
    }
    Row {
        visible: panel.members.canManage
        spacing: 8
        BoardField {
            objectName: "memberEmail"
            width: Math.min(320, panel.width - 140)
            theme: panel.app.theme
            label: ""
            placeholder: "colleague@company.com"
            text: panel.members.email
            onEdited: (text) => panel.members.email = text
            onSubmitted: panel.members.addTyped()
        }
        BoardButton {
            objectName: "addMember"
            anchors.bottom: parent.bottom
            theme: panel.app.theme
            text: panel.app.catalog.tr.t("settings.add")
            enabled: panel.members.canAdd
            onClicked: panel.members.addTyped()
        }
    }
}
