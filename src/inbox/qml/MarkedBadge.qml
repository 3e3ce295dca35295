import QtQuick
import QtQuick.Controls.Basic

// Points at marked cards scrolled out of sight; only a sign, not a button.
Rectangle {
    id: badge

    property int count: 0
    property alias text: label.text

    visible: count > 0
    z: 5
    width: label.implicitWidth + 16
    height: 22
    radius: 11
    Label {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
