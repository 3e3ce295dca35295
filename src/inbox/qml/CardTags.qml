import QtQuick

// A card's tags: small chips in the tag colour with the name in capitals, always shown, so
// that they read apart from the unread and draft marks and nothing moves under the pointer.
// Plain Text, not Label: a column makes many cards at once.
Row {
    id: tags

    property var model: []

    spacing: 4
    Repeater {
        model: tags.model
        Rectangle {
            id: chip
            required property var modelData
            objectName: "tagChip"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(80, name.implicitWidth + 10)
            height: 16
            radius: 4
            color: modelData.color
            Text {
                id: name
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 70)
                text: String(chip.modelData.name).toUpperCase()
                elide: Text.ElideRight
                color: chip.modelData.ink
                font.pixelSize: 9
                font.weight: Font.DemiBold
            }
        }
    }
}
