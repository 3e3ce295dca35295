import QtQuick
import Tarvexa.Frame

// A step that waits on the backend: a bar filled to the reported share, with its numbers.
Rectangle {
    id: card

    required property AppServices app
    property string title
    property string subtitle
    property real fraction: 0
    property string progressText
    property string note

    implicitHeight: content.implicitHeight + 48
    radius: 12
    color: app.theme.bgCard
    border.width: 1
    border.color: app.theme.borderPrimary

    Column {
        id: content
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12

        Text {
            width: parent.width
            text: card.title
            color: card.app.theme.textPrimary
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: card.subtitle
            color: card.app.theme.textSecondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Rectangle {
            objectName: "progressTrack"
            width: parent.width
            height: 8
            radius: 4
            color: card.app.theme.bgSecondary
            Accessible.role: Accessible.ProgressBar
            Accessible.name: card.progressText

            Rectangle {
                objectName: "progressFill"
                width: parent.width * Math.max(0, Math.min(1, card.fraction))
                height: parent.height
                radius: 4
                color: card.app.theme.accentBlue
                Behavior on width { NumberAnimation { duration: 250 } }
            }
        }
        Text {
            objectName: "progressText"
            text: card.progressText
            color: card.app.theme.textPrimary
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        Text {
            width: parent.width
            text: card.note
            color: card.app.theme.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
