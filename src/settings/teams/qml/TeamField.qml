import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// A labelled text field of a team form.
Column {
    id: field

    required property ThemeStore theme
    property alias label: caption.text
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias input: input
    property bool email: false
    signal edited(string text)

    spacing: 6

    Text {
        id: caption
        color: field.theme.textSecondary
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        width: parent.width
        height: 38
        color: field.theme.textPrimary
        placeholderTextColor: field.theme.textMuted
        font.pixelSize: 14
        inputMethodHints: field.email ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
        selectByMouse: true
        Accessible.name: caption.text
        background: Rectangle {
            radius: 8
            color: field.theme.bgCard
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? field.theme.borderActive : field.theme.borderPrimary
        }
        onTextEdited: field.edited(text)
    }
}
