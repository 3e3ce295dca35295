import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// A labelled choice of a few values as radio buttons: `options` is a list of {value, label}.
Column {
    id: choice

    required property ThemeStore theme
    property string label
    property var options: []
    property string value

    signal chosen(string value)

    spacing: 6

    Text {
        text: choice.label
        color: choice.theme.textSecondary
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    Flow {
        width: parent.width
        spacing: 12
        Repeater {
            model: choice.options
            RadioButton {
                required property var modelData
                objectName: choice.objectName + "_" + modelData.value
                text: modelData.label
                checked: choice.value === modelData.value
                activeFocusOnTab: true
                onClicked: choice.chosen(modelData.value)
                contentItem: Text {
                    leftPadding: parent.indicator.width + 6
                    text: parent.text
                    color: choice.theme.textPrimary
                    font.pixelSize: 13
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
