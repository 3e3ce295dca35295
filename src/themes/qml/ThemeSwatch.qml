import QtQuick

// One quarter of a card preview. A top swatch rounds its outer corner so the preview follows
// the card's rounded border.
Item {
    id: swatch

    property color color
    // "left", "right" or "" for a swatch with square corners only.
    property string roundedCorner: ""
    property real radius: 10
    property int transitionDuration: 0

    Rectangle {
        anchors.fill: parent
        radius: swatch.roundedCorner === "" ? 0 : swatch.radius
        color: swatch.color
    }
    // Fillers square the three corners that stay square.
    Rectangle {
        visible: swatch.roundedCorner !== ""
        x: swatch.roundedCorner === "left" ? swatch.radius : 0
        width: parent.width - swatch.radius
        height: parent.height
        color: swatch.color
    }
    Rectangle {
        visible: swatch.roundedCorner !== ""
        y: swatch.radius
        width: parent.width
        height: parent.height - swatch.radius
        color: swatch.color
    }
}
