import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings.Boards

// The shared boards of the user's teams: the way to make one, each board with what the user
// may do with it, its inline edit form and its member panel.
Column {
    id: section

    required property AppServices app
    required property SharedBoardSection shared
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme

    spacing: 12

    Item {
        width: parent.width
        implicitHeight: addShared.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Shared Boards"
            color: section.theme.textPrimary
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        BoardButton {
            id: addShared
            objectName: "addSharedBoard"
            anchors.right: parent.right
            visible: section.shared.hasTeam && !section.shared.createForm.open
            theme: section.theme
            text: section.tr.t("settings.add")
            onClicked: section.shared.openCreate()
        }
    }

    Rectangle {
        objectName: "teamRequired"
        visible: !section.shared.hasTeam
        width: parent.width
        implicitHeight: noTeam.implicitHeight + 40
        radius: 12
        color: section.theme.bgCard
        border.width: 1
        border.color: section.theme.borderPrimary
        Column {
            id: noTeam
            x: 20; y: 20
            width: parent.width - 40
            spacing: 6
            Text {
                text: "Team required"
                color: section.theme.textPrimary
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Text {
                width: parent.width
                text: "You need to be part of a team to create shared boards."
                color: section.theme.textSecondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "goToTeams"
                text: "Go to Team Settings"
                color: section.theme.accentPrimary
                font.pixelSize: 13
                font.underline: teamLink.hovered
                HoverHandler { id: teamLink; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: section.app.router.navigate("/settings/teams") }
            }
        }
    }

    SharedBoardFormView {
        objectName: "createSharedForm"
        visible: section.shared.hasTeam && section.shared.createForm.open
        app: section.app
        form: section.shared.createForm
        teams: section.shared.teams
        title: "Create Shared Board"
        submitText: "Create Shared Board"
        onSubmit: section.shared.submitCreate()
        onCancel: section.shared.cancelCreate()
    }

    Rectangle {
        visible: section.shared.hasTeam
        width: parent.width
        implicitHeight: sharedList.implicitHeight
        radius: 12
        color: section.theme.bgCard
        border.width: 1
        border.color: section.theme.borderPrimary

        Column {
            id: sharedList
            width: parent.width

            Column {
                objectName: "noSharedBoards"
                visible: section.shared.boards.length === 0
                width: parent.width
                padding: 20
                spacing: 4
                Text {
                    text: "No shared boards yet"
                    color: section.theme.textPrimary
                    font.pixelSize: 14
                }
                Text {
                    text: "Create a shared board to collaborate on emails with your team."
                    color: section.theme.textSecondary
                    font.pixelSize: 13
                }
            }
            Repeater {
                model: section.shared.boards
                Column {
                    required property var modelData
                    readonly property bool editing: section.shared.editForm.open
                                                    && section.shared.editForm.boardId === modelData.id
                    width: parent.width
                    BoardLine {
                        objectName: "sharedBoard_" + modelData.slug
                        visible: !parent.editing
                        theme: section.theme
                        shared: true
                        boardColor: modelData.color || ""
                        name: modelData.name
                        description: modelData.accessLine
                                     + (modelData.description ? "\n" + modelData.description : "")
                        BoardButton {
                            objectName: "members_" + modelData.slug
                            visible: modelData.forMembers
                            theme: section.theme
                            text: section.tr.t("teams.members")
                            onClicked: section.shared.toggleMembers(modelData.id)
                        }
                        BoardButton {
                            objectName: "editShared_" + modelData.slug
                            visible: modelData.canManage
                            theme: section.theme
                            text: section.tr.t("common.edit")
                            onClicked: section.shared.startEdit(modelData.id)
                        }
                        BoardButton {
                            objectName: "deleteShared_" + modelData.slug
                            visible: modelData.canManage
                            theme: section.theme
                            danger: true
                            text: section.tr.t("common.delete")
                            onClicked: section.shared.askRemove(modelData.id)
                        }
                    }
                    Item {
                        visible: parent.editing
                        width: parent.width
                        height: visible ? sharedEdit.implicitHeight + 16 : 0
                        SharedBoardFormView {
                            id: sharedEdit
                            objectName: "editSharedForm"
                            x: 8; y: 8
                            width: parent.width - 16
                            app: section.app
                            form: section.shared.editForm
                            submitText: section.tr.t("common.save")
                            onSubmit: section.shared.submitEdit()
                            onCancel: section.shared.cancelEdit()
                        }
                    }
                    MemberPanel {
                        objectName: "memberPanel"
                        visible: section.shared.members.boardId === modelData.id
                        app: section.app
                        members: section.shared.members
                    }
                }
            }
        }
    }
}
