import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Viewer

// The tags of one message: chips with a remove button and an input that suggests the user's
// other tags. Leaving the input waits 150 ms so that a click on a suggestion still lands.
Flow {
    id: tagRow

    required property AppServices app
    required property OpenConversation conversation
    required property string emailId
    required property var tags
    property bool active: false
    readonly property var suggestions: active ? conversation.tagSuggestions(emailId, input.text) : []

    spacing: 4

    function add(tag) {
        conversation.addTag(tag.id, emailId)
        input.text = ""
        active = false
    }

    Repeater {
        model: tagRow.tags
        Rectangle {
            required property var modelData
            height: 22
            width: chip.implicitWidth + 12
            radius: 11
            color: tagRow.app.theme.bgSecondary
            Row {
                id: chip
                anchors.centerIn: parent
                spacing: 4
                Rectangle { width: 8; height: 8; radius: 4; color: modelData.color || "#999"; anchors.verticalCenter: parent.verticalCenter }
                Label { text: modelData.name; font.pixelSize: 12; color: tagRow.app.theme.textPrimary }
                ToolButton {
                    text: "×"
                    implicitWidth: 16; implicitHeight: 16
                    padding: 0
                    background: null
                    contentItem: Label { text: "×"; color: tagRow.app.theme.textSecondary; horizontalAlignment: Text.AlignHCenter }
                    Accessible.name: tagRow.app.catalog.tr.t("viewer.removeTag", { name: modelData.name })
                    ToolTip.visible: hovered
                    ToolTip.text: tagRow.app.catalog.tr.t("viewer.removeTag", { name: modelData.name })
                    onClicked: tagRow.conversation.removeTag(modelData.id, tagRow.emailId)
                }
            }
        }
    }

    TextField {
        id: input
        objectName: "tagInput:" + tagRow.emailId
        width: 90
        height: 24
        font.pixelSize: 12
        color: tagRow.app.theme.textPrimary
        placeholderTextColor: tagRow.app.theme.textTertiary
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.color: input.activeFocus ? tagRow.app.theme.borderActive : tagRow.app.theme.borderPrimary
        }
        placeholderText: tagRow.app.catalog.tr.t("compose.addTag")
        onActiveFocusChanged: {
            if (activeFocus) {
                blur.stop()
                tagRow.active = true
            } else {
                blur.restart()
            }
        }
        Keys.onReturnPressed: if (tagRow.suggestions.length > 0) tagRow.add(tagRow.suggestions[0])
        Keys.onEnterPressed: if (tagRow.suggestions.length > 0) tagRow.add(tagRow.suggestions[0])
        Keys.onEscapePressed: (event) => { input.text = ""; tagRow.active = false; event.accepted = true }

        Timer {
            id: blur
            interval: 150
            onTriggered: tagRow.active = false
        }

        Popup {
            objectName: "tagSuggestions"
            y: input.height + 2
            width: 180
            padding: 4
            visible: tagRow.active && tagRow.suggestions.length > 0
            closePolicy: Popup.NoAutoClose
            contentItem: Column {
                Repeater {
                    model: tagRow.suggestions
                    ItemDelegate {
                        required property var modelData
                        width: 172
                        height: 26
                        focusPolicy: Qt.NoFocus
                        contentItem: Row {
                            spacing: 6
                            Rectangle { width: 8; height: 8; radius: 4; color: modelData.color || "#999"; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: modelData.name; font.pixelSize: 12 }
                        }
                        onClicked: tagRow.add(modelData)
                    }
                }
            }
        }
    }
}
