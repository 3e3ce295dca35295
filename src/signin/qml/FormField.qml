import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// A labelled text field of the sign-in forms. Enter asks the form to submit.
Column {
    id: field

    required property AppServices app
    property string label
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias placeholderText: input.placeholderText
    property alias input: input

    signal submitted()

    spacing: 6

    Text {
        text: field.label
        color: field.app.theme.textSecondary
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        width: parent.width
        activeFocusOnTab: true
        selectByMouse: true
        color: field.app.theme.textPrimary
        placeholderTextColor: field.app.theme.textMuted
        font.pixelSize: 14
        Accessible.name: field.label
        onAccepted: field.submitted()
        background: Rectangle {
            implicitHeight: 40
            radius: 6
            color: field.app.theme.bgCard
            border.width: 1
            border.color: input.activeFocus ? field.app.theme.borderActive : field.app.theme.borderPrimary
        }
    }
}
