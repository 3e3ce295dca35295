import QtQuick
import QtQuick.Controls.Basic

// A card's tags: small dots at rest, named chips in the tag colour while the card is hovered.
Row {
    id: tags

    property var model: []
    property bool expanded: false

    spacing: 4
    Repeater {
        model: tags.model
        Rectangle {
            id: tag
            required property var modelData
            anchors.verticalCenter: parent.verticalCenter
            width: tags.expanded ? Math.min(80, chip.implicitWidth + 10) : 8
            height: tags.expanded ? 16 : 8
            radius: 4
            color: modelData.color
            // The name is laid out only while it shows: a column makes many cards at once.
            Loader {
                id: chip
                anchors.centerIn: parent
                active: tags.expanded
                sourceComponent: Label {
                    width: Math.min(implicitWidth, 70)
                    text: String(tag.modelData.name).toUpperCase()
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
