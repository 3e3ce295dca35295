import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// A labelled one-line field; `dotColor` shows the chosen colour beside the text.
Column {
    id: field

    required property ThemeStore theme
    property string label
    property string placeholder
    property string text
    property string dotColor: ""

    signal edited(string text)
    signal submitted()

    spacing: 6

    Text {
        text: field.label
        color: field.theme.textSecondary
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        width: parent.width
        activeFocusOnTab: true
        selectByMouse: true
        text: field.text
        placeholderText: field.placeholder
        color: field.theme.textPrimary
        placeholderTextColor: field.theme.textMuted
        font.pixelSize: 14
        leftPadding: field.dotColor !== "" ? 30 : 10
        Accessible.name: field.label
        onTextEdited: field.edited(text)
        onAccepted: field.submitted()
        background: Rectangle {
            implicitHeight: 38
            radius: 6
            color: field.theme.bgCard
            border.width: 1
            border.color: input.activeFocus ? field.theme.borderActive : field.theme.borderPrimary
            Rectangle {
                visible: field.dotColor !== ""
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; radius: 6
                color: field.dotColor
            }
        }
    }
}
