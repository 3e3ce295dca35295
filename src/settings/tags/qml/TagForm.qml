import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Controls

// The fields of a tag: name (with a dot in the chosen colour), description and the colour
// swatches, then cancel and the form's own action. Used to create a tag and to edit one inline.
Rectangle {
    id: form

    required property AppServices app
    required property string name
    required property string description
    required property string tint
    required property string actionText
    required property bool actionEnabled
    property string title: ""
    readonly property var tr: app.catalog.tr

    signal nameEdited(string text)
    signal descriptionEdited(string text)
    signal colorPicked(string color)
    signal cancelled()
    signal accepted()

    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: app.theme.bgCard
    border.width: 1
    border.color: app.theme.borderPrimary

    function focusName() { nameField.forceActiveFocus() }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 10

        Text { visible: form.title !== ""; text: form.title; font.pixelSize: 16; font.weight: Font.DemiBold; color: form.app.theme.textPrimary }
        Text { text: form.tr.t("tags.tagName"); font.pixelSize: 12; color: form.app.theme.textSecondary }
        Row {
            width: parent.width
            spacing: 8
            Rectangle { width: 12; height: 12; radius: 6; color: form.tint; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: nameField
                objectName: "tagNameField"
                width: parent.width - 20
                text: form.name
                placeholderText: form.tr.t("tags.tagName")
                color: form.app.theme.textPrimary
                placeholderTextColor: form.app.theme.textTertiary
                background: Rectangle { radius: 6; color: form.app.theme.bgSecondary; border.width: 1; border.color: nameField.activeFocus ? form.app.theme.borderActive : form.app.theme.borderPrimary }
                Accessible.name: form.tr.t("tags.tagName")
                onTextEdited: form.nameEdited(text)
                Keys.onReturnPressed: if (form.actionEnabled) form.accepted()
            }
        }
        Text { text: form.tr.t("tags.tagDescription"); font.pixelSize: 12; color: form.app.theme.textSecondary }
        TextField {
            id: descriptionField
            objectName: "tagDescriptionField"
            color: form.app.theme.textPrimary
            placeholderTextColor: form.app.theme.textTertiary
            background: Rectangle { radius: 6; color: form.app.theme.bgSecondary; border.width: 1; border.color: descriptionField.activeFocus ? form.app.theme.borderActive : form.app.theme.borderPrimary }
            width: parent.width
            text: form.description
            placeholderText: form.tr.t("tags.optionalDescription")
            Accessible.name: form.tr.t("tags.tagDescription")
            onTextEdited: form.descriptionEdited(text)
        }
        Text { text: form.tr.t("tags.tagColor"); font.pixelSize: 12; color: form.app.theme.textSecondary }
        ColorSwatches {
            objectName: "tagSwatches"
            width: parent.width
            theme: form.app.theme
            color: form.tint
            accessibleName: form.tr.t("tags.tagColor")
            onPicked: (picked) => form.colorPicked(picked)
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            TagButton { objectName: "tagFormCancel"; app: form.app; text: form.tr.t("common.cancel"); onClicked: form.cancelled() }
            TagButton { objectName: "tagFormAccept"; app: form.app; primary: true; text: form.actionText; enabled: form.actionEnabled; onClicked: form.accepted() }
        }
    }
}
