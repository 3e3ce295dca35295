import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SettingsTags

// The Tags page: the create form, the custom tags (each editable inline and removable after a
// question) and the system's tags, read-only. Every rule is the controller's.
Item {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr

    TagSettingsController {
        id: controller
        objectName: "tagSettingsController"
        app: page.app
        Component.onCompleted: enter()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 16

            Item {
                width: parent.width
                height: heading.implicitHeight
                Column {
                    id: heading
                    spacing: 4
                    Text { objectName: "tagsTitle"; text: page.tr.t("tags.title"); color: page.app.theme.textPrimary; font.pixelSize: 28; font.weight: Font.DemiBold }
                    Text { text: page.tr.t("tags.tagsDesc"); color: page.app.theme.textSecondary; font.pixelSize: 14 }
                }
                TagButton {
                    objectName: "addTagButton"
                    app: page.app
                    primary: true
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    visible: !controller.formOpen
                    text: "+  " + page.tr.t("tags.addTag")
                    onClicked: { controller.openForm(); createForm.focusName() }
                }
            }

            Text { objectName: "tagsLoading"; visible: controller.loading; text: page.tr.t("common.loading"); color: page.app.theme.textSecondary; font.pixelSize: 14 }
            Text { objectName: "tagsError"; visible: controller.error !== ""; text: controller.error; color: page.app.theme.textRed; font.pixelSize: 14 }

            TagForm {
                id: createForm
                objectName: "createTagForm"
                width: parent.width
                visible: controller.formOpen && controller.error === ""
                app: page.app
                title: page.tr.t("tags.createTag")
                name: controller.formName
                description: controller.formDescription
                tint: controller.formColor
                actionText: page.tr.t("tags.createTag")
                actionEnabled: controller.canCreate
                onNameEdited: (text) => controller.formName = text
                onDescriptionEdited: (text) => controller.formDescription = text
                onColorPicked: (color) => controller.formColor = color
                onCancelled: controller.cancelForm()
                onAccepted: controller.create()
            }

            Column {
                objectName: "customSection"
                width: parent.width
                spacing: 8
                visible: !controller.loading && controller.error === ""
                Text { text: page.tr.t("tags.customTags"); color: page.app.theme.textPrimary; font.pixelSize: 16; font.weight: Font.DemiBold }
                Column {
                    objectName: "noCustomTags"
                    visible: controller.customTags.length === 0
                    spacing: 4
                    Text { text: page.tr.t("tags.noTags"); color: page.app.theme.textPrimary; font.pixelSize: 14 }
                    Text { text: page.tr.t("tags.createFirstTag"); color: page.app.theme.textSecondary; font.pixelSize: 13 }
                }
                Repeater {
                    model: controller.customTags
                    delegate: Item {
                        id: line
                        required property var modelData
                        readonly property bool editing: controller.editingId === modelData.id
                        objectName: "customTag_" + modelData.name
                        width: content.width
                        height: editing ? editForm.implicitHeight : plain.height
                        Rectangle {
                            id: plain
                            visible: !line.editing
                            width: parent.width
                            height: 52
                            radius: 10
                            color: page.app.theme.bgCard
                            border.width: 1
                            border.color: page.app.theme.borderPrimary
                            Row {
                                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                                spacing: 12
                                TagBadge { app: page.app; name: line.modelData.name; tint: line.modelData.color; anchors.verticalCenter: parent.verticalCenter }
                                Text { visible: line.modelData.description !== ""; text: line.modelData.description; color: page.app.theme.textSecondary; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                            }
                            Row {
                                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                spacing: 8
                                TagButton { objectName: "editTag"; app: page.app; text: page.tr.t("common.edit"); onClicked: controller.startEdit(line.modelData.id) }
                                TagButton { objectName: "removeTag"; app: page.app; text: page.tr.t("tags.remove"); onClicked: controller.requestRemove(line.modelData.id) }
                            }
                        }
                        TagForm {
                            id: editForm
                            visible: line.editing
                            width: parent.width
                            app: page.app
                            name: controller.editName
                            description: controller.editDescription
                            tint: controller.editColor
                            actionText: page.tr.t("common.save")
                            actionEnabled: controller.canSave
                            onNameEdited: (text) => controller.editName = text
                            onDescriptionEdited: (text) => controller.editDescription = text
                            onColorPicked: (color) => controller.editColor = color
                            onCancelled: controller.cancelEdit()
                            onAccepted: controller.saveEdit()
                        }
                    }
                }
            }

            Column {
                objectName: "systemSection"
                width: parent.width
                spacing: 8
                visible: !controller.loading && controller.error === "" && controller.systemTags.length > 0
                Text { text: page.tr.t("tags.systemTags"); color: page.app.theme.textPrimary; font.pixelSize: 16; font.weight: Font.DemiBold }
                Repeater {
                    model: controller.systemTags
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "systemTag_" + modelData.name
                        width: content.width
                        height: 52
                        radius: 10
                        color: page.app.theme.bgCard
                        border.width: 1
                        border.color: page.app.theme.borderPrimary
                        Row {
                            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                            spacing: 12
                            TagBadge { app: page.app; name: modelData.name; tint: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                            Text { visible: modelData.description !== ""; text: modelData.description; color: page.app.theme.textSecondary; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Text {
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            text: page.tr.t("tags.systemTag")
                            color: page.app.theme.textTertiary
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }

    // The question before a removal.
    Dialog {
        objectName: "removeTagDialog"
        anchors.centerIn: parent
        modal: true
        visible: controller.pendingRemovalId !== ""
        title: page.tr.t("tags.deleteTag")
        footer: DialogButtonBox {
            Button { objectName: "cancelRemoveTag"; text: page.tr.t("common.cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "confirmRemoveTag"; text: page.tr.t("common.delete"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        Label { objectName: "removeTagQuestion"; text: "Are you sure you want to delete this tag? It will be removed from all emails."; wrapMode: Text.Wrap; width: 360 }
        onAccepted: controller.confirmRemove()
        onRejected: controller.cancelRemove()
    }
}
