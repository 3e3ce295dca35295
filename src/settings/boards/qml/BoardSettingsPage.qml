import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Settings
import Tarvexa.Settings.Boards

// The board settings page: custom boards, the shared boards of the user's teams, and the
// system boards.
Flickable {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme
    property BoardSettingsController controller: BoardSettingsController { app: page.app }
    readonly property var shared: controller.shared

    contentHeight: content.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Component.onCompleted: controller.load()

    ConfirmDialog {
        // Over the page's visible area, not the length of its content.
        parent: page
        app: page.app
        confirmation: page.controller.confirmation
    }

    Column {
        id: content
        width: page.width
        spacing: 28

        Item {
            width: parent.width
            implicitHeight: Math.max(header.implicitHeight, addBoard.implicitHeight)
            Column {
                id: header
                anchors { left: parent.left; right: addBoard.left; rightMargin: 12 }
                spacing: 6
                Text {
                    objectName: "boardsTitle"
                    text: page.tr.t("boards.title")
                    color: page.theme.textPrimary
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "boardsSummary"
                    width: parent.width
                    text: page.controller.summary
                    color: page.theme.textSecondary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
            }
            BoardButton {
                id: addBoard
                objectName: "addBoard"
                anchors.right: parent.right
                visible: !page.controller.createForm.open && page.controller.error === ""
                theme: page.theme
                primary: true
                text: "+ " + page.tr.t("boards.addBoard")
                onClicked: page.controller.openCreate()
            }
        }

        Text {
            objectName: "boardsLoading"
            visible: page.controller.loading
            text: page.tr.t("common.loading")
            color: page.theme.textSecondary
            font.pixelSize: 14
        }
        Text {
            objectName: "boardsError"
            visible: page.controller.error !== ""
            text: page.controller.error
            color: page.theme.textRed
            font.pixelSize: 14
        }

        Column {
            id: sections
            visible: page.controller.error === "" && !page.controller.loading
            width: parent.width
            spacing: 28

            CustomBoardFormView {
                objectName: "createBoardForm"
                visible: page.controller.createForm.open
                app: page.app
                form: page.controller.createForm
                title: page.tr.t("boards.createBoard")
                submitText: page.tr.t("boards.createBoard")
                onSubmit: page.controller.submitCreate()
                onCancel: page.controller.cancelCreate()
            }

            SettingsSection {
                objectName: "customBoardsSection"
                width: parent.width
                theme: page.theme
                title: page.tr.t("boards.customBoards")

                Column {
                    objectName: "noCustomBoards"
                    visible: page.controller.customBoards.length === 0
                    width: parent.width
                    padding: 20
                    spacing: 4
                    Text {
                        text: page.tr.t("boards.noCustomBoards")
                        color: page.theme.textPrimary
                        font.pixelSize: 14
                    }
                    Text {
                        text: page.tr.t("boards.createUpTo3")
                        color: page.theme.textSecondary
                        font.pixelSize: 13
                    }
                }
                Repeater {
                    model: page.controller.customBoards
                    Column {
                        required property var modelData
                        required property int index
                        readonly property bool editing: page.controller.editForm.open
                                                        && page.controller.editForm.boardId === modelData.id
                        width: parent.width
                        BoardLine {
                            objectName: "customBoard_" + modelData.slug
                            visible: !parent.editing
                            theme: page.theme
                            boardColor: modelData.color
                            name: modelData.name
                            description: modelData.description
                            BoardButton {
                                objectName: "up_" + modelData.slug
                                theme: page.theme
                                text: "↑"
                                enabled: index > 0
                                onClicked: page.controller.moveUp(modelData.id)
                            }
                            BoardButton {
                                objectName: "down_" + modelData.slug
                                theme: page.theme
                                text: "↓"
                                enabled: index < page.controller.customBoards.length - 1
                                onClicked: page.controller.moveDown(modelData.id)
                            }
                            BoardButton {
                                objectName: "edit_" + modelData.slug
                                theme: page.theme
                                text: page.tr.t("common.edit")
                                onClicked: page.controller.startEdit(modelData.id)
                            }
                            BoardButton {
                                objectName: "remove_" + modelData.slug
                                theme: page.theme
                                danger: true
                                text: page.tr.t("boards.remove")
                                onClicked: page.controller.askRemove(modelData.id)
                            }
                        }
                        Item {
                            visible: parent.editing
                            width: parent.width
                            height: visible ? editView.implicitHeight + 16 : 0
                            CustomBoardFormView {
                                id: editView
                                objectName: "editBoardForm"
                                x: 8; y: 8
                                width: parent.width - 16
                                app: page.app
                                form: page.controller.editForm
                                submitText: page.tr.t("common.save")
                                onSubmit: page.controller.submitEdit()
                                onCancel: page.controller.cancelEdit()
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "sharedBoardsSection"
                width: parent.width
                spacing: 12

                Item {
                    width: parent.width
                    implicitHeight: addShared.implicitHeight
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Shared Boards"
                        color: page.theme.textPrimary
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                    BoardButton {
                        id: addShared
                        objectName: "addSharedBoard"
                        anchors.right: parent.right
                        visible: page.shared.hasTeam && !page.shared.createForm.open
                        theme: page.theme
                        text: page.tr.t("settings.add")
                        onClicked: page.shared.openCreate()
                    }
                }

                Rectangle {
                    objectName: "teamRequired"
                    visible: !page.shared.hasTeam
                    width: parent.width
                    implicitHeight: noTeam.implicitHeight + 40
                    radius: 12
                    color: page.theme.bgCard
                    border.width: 1
                    border.color: page.theme.borderPrimary
                    Column {
                        id: noTeam
                        x: 20; y: 20
                        width: parent.width - 40
                        spacing: 6
                        Text {
                            text: "Team required"
                            color: page.theme.textPrimary
                            font.pixelSize: 14
                            font.weight: Font.Medium
                        }
                        Text {
                            width: parent.width
                            text: "You need to be part of a team to create shared boards."
                            color: page.theme.textSecondary
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "goToTeams"
                            text: "Go to Team Settings"
                            color: page.theme.accentPrimary
                            font.pixelSize: 13
                            font.underline: teamLink.hovered
                            HoverHandler { id: teamLink; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: page.app.router.navigate("/settings/teams") }
                        }
                    }
                }

                SharedBoardFormView {
                    objectName: "createSharedForm"
                    visible: page.shared.hasTeam && page.shared.createForm.open
                    app: page.app
                    form: page.shared.createForm
                    teams: page.shared.teams
                    title: "Create Shared Board"
                    submitText: "Create Shared Board"
                    onSubmit: page.shared.submitCreate()
                    onCancel: page.shared.cancelCreate()
                }

                Rectangle {
                    visible: page.shared.hasTeam
                    width: parent.width
                    implicitHeight: sharedList.implicitHeight
                    radius: 12
                    color: page.theme.bgCard
                    border.width: 1
                    border.color: page.theme.borderPrimary

                    Column {
                        id: sharedList
                        width: parent.width

                        Column {
                            objectName: "noSharedBoards"
                            visible: page.shared.boards.length === 0
                            width: parent.width
                            padding: 20
                            spacing: 4
                            Text {
                                text: "No shared boards yet"
                                color: page.theme.textPrimary
                                font.pixelSize: 14
                            }
                            Text {
                                text: "Create a shared board to collaborate on emails with your team."
                                color: page.theme.textSecondary
                                font.pixelSize: 13
                            }
                        }
                        Repeater {
                            model: page.shared.boards
                            Column {
                                required property var modelData
                                readonly property bool editing: page.shared.editForm.open
                                                                && page.shared.editForm.boardId === modelData.id
                                width: parent.width
                                BoardLine {
                                    objectName: "sharedBoard_" + modelData.slug
                                    visible: !parent.editing
                                    theme: page.theme
                                    shared: true
                                    boardColor: modelData.color || ""
                                    name: modelData.name
                                    description: modelData.accessLine
                                                 + (modelData.description ? "\n" + modelData.description : "")
                                    BoardButton {
                                        objectName: "members_" + modelData.slug
                                        visible: modelData.forMembers
                                        theme: page.theme
                                        text: page.tr.t("teams.members")
                                        onClicked: page.shared.toggleMembers(modelData.id)
                                    }
                                    BoardButton {
                                        objectName: "editShared_" + modelData.slug
                                        visible: modelData.canManage
                                        theme: page.theme
                                        text: page.tr.t("common.edit")
                                        onClicked: page.shared.startEdit(modelData.id)
                                    }
                                    BoardButton {
                                        objectName: "deleteShared_" + modelData.slug
                                        visible: modelData.canManage
                                        theme: page.theme
                                        danger: true
                                        text: page.tr.t("common.delete")
                                        onClicked: page.shared.askRemove(modelData.id)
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
                                        app: page.app
                                        form: page.shared.editForm
                                        submitText: page.tr.t("common.save")
                                        onSubmit: page.shared.submitEdit()
                                        onCancel: page.shared.cancelEdit()
                                    }
                                }
                                MemberPanel {
                                    objectName: "memberPanel"
                                    visible: page.shared.members.boardId === modelData.id
                                    app: page.app
                                    members: page.shared.members
                                }
                            }
                        }
                    }
                }
            }

            SettingsSection {
                objectName: "systemBoardsSection"
                width: parent.width
                theme: page.theme
                title: page.tr.t("boards.systemBoards")

                Repeater {
                    model: page.controller.systemBoards
                    BoardLine {
                        required property var modelData
                        objectName: "systemBoard_" + modelData.slug
                        theme: page.theme
                        boardColor: modelData.color
                        name: modelData.name
                        description: modelData.description
                        Rectangle {
                            objectName: "systemBadge"
                            width: badgeText.implicitWidth + 16
                            height: 22
                            radius: 11
                            color: page.theme.bgSecondary
                            border.width: 1
                            border.color: page.theme.borderPrimary
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: page.tr.t("boards.system")
                                color: page.theme.textSecondary
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }
}
