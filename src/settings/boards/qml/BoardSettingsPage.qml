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

            CustomBoardsSection {
                objectName: "customBoardsSection"
                width: parent.width
                app: page.app
                controller: page.controller
            }

            SharedBoardsSection {
                objectName: "sharedBoardsSection"
                width: parent.width
                app: page.app
                shared: page.shared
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
