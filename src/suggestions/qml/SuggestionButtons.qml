import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Suggestions

// The answers the backend offers for the focused suggestion, between the conversation and the
// input: accept and reject stand out, any other answer is a plain button.
Flow {
    id: row

    required property AppServices app
    required property SuggestionManager manager

    visible: manager !== null && manager.buttonsShown
    spacing: 8

    Repeater {
        model: row.manager ? row.manager.buttons : []
        delegate: Button {
            id: button
            required property var modelData
            readonly property string kind: modelData.id === "accept" ? "accept" : modelData.id === "reject" ? "reject" : "other"
            objectName: "suggestionButton_" + modelData.id
            text: (kind === "accept" ? "✓ " : kind === "reject" ? "✕ " : "") + modelData.label
            enabled: !row.manager.busy
            opacity: enabled ? 1 : 0.5
            hoverEnabled: true
            font.pixelSize: 13
            padding: 8
            horizontalPadding: 14
            onClicked: row.manager.press(modelData.id)
            contentItem: Text {
                text: button.text
                font: button.font
                color: button.kind === "accept" ? "white" : button.kind === "reject" ? row.app.theme.textRed : row.app.theme.textPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 32
                radius: 8
                color: button.kind === "accept" ? (button.hovered ? row.app.theme.accentPrimaryDark : row.app.theme.accentPrimary)
                     : button.kind === "reject" ? row.app.theme.accentRedBg
                     : button.hovered ? row.app.theme.bgHover : row.app.theme.bgCard
                border.color: button.kind === "reject" ? row.app.theme.borderRed : row.app.theme.borderPrimary
            }
        }
    }
}
