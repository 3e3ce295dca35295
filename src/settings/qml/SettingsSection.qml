import QtQuick
import Tarvexa.Themes

// A titled card holding rows.
Column {
    id: section

    required property ThemeStore theme
    property string title
    default property alias rows: card.data

    spacing: 12

    Text {
        text: section.title
        color: section.theme.textPrimary
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: parent.width
        height: card.implicitHeight
        radius: 12
        color: section.theme.bgCard
        border.width: 1
        border.color: section.theme.borderPrimary

        Column {
            id: card
            width: parent.width
        }
    }
}
