import QtQuick
import Tarvexa.Frame

// A preference's name and what it is for.
Column {
    id: heading

    required property AppServices app
    property string title
    property string description

    width: parent ? parent.width : implicitWidth
    spacing: 2

    Text {
        text: heading.title
        color: heading.app.theme.textPrimary
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Text {
        width: parent.width
        text: heading.description
        visible: text.length > 0
        color: heading.app.theme.textSecondary
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
