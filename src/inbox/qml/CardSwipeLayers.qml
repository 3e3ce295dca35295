import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// What a sideways swipe uncovers behind a card: trash on the left (swiping right), move on
// the right (swiping left), each as visible as the swipe is far.
Item {
    id: layers

    required property AppServices app
    property real trashOpacity: 0
    property real moveOpacity: 0

    Rectangle {
        objectName: "trashLayer"
        anchors.fill: parent
        radius: 10
        color: layers.app.theme.accentRed
        opacity: layers.trashOpacity
        Label { anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
            text: "🗑"; color: "white"; font.pixelSize: 20 }
    }
    Rectangle {
        objectName: "moveLayer"
        anchors.fill: parent
        radius: 10
        color: layers.app.theme.accentPrimary
        opacity: layers.moveOpacity
        Label { anchors { right: parent.right; rightMargin: 18; verticalCenter: parent.verticalCenter }
            text: "→"; color: "white"; font.pixelSize: 20 }
    }
}
