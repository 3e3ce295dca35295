import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings
import Tarvexa.Settings.Boards

// The user's own boards: one line each with its buttons, or its inline edit form.
SettingsSection {
    id: section

    required property AppServices app
    required property BoardSettingsController controller
    readonly property var tr: app.catalog.tr

    theme: app.theme
    title: section.tr.t("boards.customBoards")

    Column {
        objectName: "noCustomBoards"
        visible: section.controller.customBoards.length === 0
        width: parent.width
        padding: 20
        spacing: 4
        Text {
            text: section.tr.t("boards.noCustomBoards")
            color: section.theme.textPrimary
            font.pixelSize: 14
        }
        Text {
            text: section.tr.t("boards.createUpTo3")
            color: section.theme.textSecondary
            font.pixelSize: 13
        }
    }
    Repeater {
        model: section.controller.customBoards
        Column {
            required property var modelData
            required property int index
            readonly property bool editing: section.controller.editForm.open
                                            && section.controller.editForm.boardId === modelData.id
            width: parent.width
            BoardLine {
                objectName: "customBoard_" + modelData.slug
                visible: !parent.editing
                theme: section.theme
                boardColor: modelData.color
                name: modelData.name
                description: modelData.description
                BoardButton {
                    objectName: "up_" + modelData.slug
                    theme: section.theme
                    text: "↑"
                    enabled: index > 0
                    onClicked: section.controller.moveUp(modelData.id)
                }
                BoardButton {
                    objectName: "down_" + modelData.slug
                    theme: section.theme
                    text: "↓"
                    enabled: index < section.controller.customBoards.length - 1
                    onClicked: section.controller.moveDown(modelData.id)
                }
                BoardButton {
                    objectName: "edit_" + modelData.slug
                    theme: section.theme
                    text: section.tr.t("common.edit")
                    onClicked: section.controller.startEdit(modelData.id)
                }
                BoardButton {
                    objectName: "remove_" + modelData.slug
                    theme: section.theme
                    danger: true
                    text: section.tr.t("boards.remove")
                    onClicked: section.controller.askRemove(modelData.id)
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
                    app: section.app
                    form: section.controller.editForm
                    submitText: section.tr.t("common.save")
                    onSubmit: section.controller.submitEdit()
                    onCancel: section.controller.cancelEdit()
                }
            }
        }
    }
}
