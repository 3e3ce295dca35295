import QtQuick

// A card's tags: small chips in the tag colour with the name in capitals, always shown, so
// that they read apart from the unread and draft marks and nothing moves under the pointer.
// Plain Text, not Label: a column makes many cards at once.
Row {
    id: tags

    property var model: []
    // The room on the card's line: the chips share it rather than run past its end.
    property real maxWidth: 240
    readonly property real share: (maxWidth - spacing * Math.max(0, repeater.count - 1)) / Math.max(1, repeater.count)

    spacing: 4
    Repeater {
        id: repeater
        model: tags.model
        Rectangle {
            id: chip
            required property var modelData
            objectName: "tagChip"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(24, Math.min(80, name.implicitWidth + 10, tags.share))
            height: 16
            radius: 4
            color: modelData.color
            Text {
                id: name
                anchors.centerIn: parent
                width: Math.min(implicitWidth, chip.width - 10)
                text: String(chip.modelData.name).toUpperCase()
                elide: Text.ElideRight
                color: chip.modelData.ink
                font.pixelSize: 9
                font.weight: Font.DemiBold
            }
        }
    }
}
