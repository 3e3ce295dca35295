import QtQuick
import Tarvexa.Frame

// A tag as the page lists it: a dot in its colour and its name.
Rectangle {
    id: badge

    required property AppServices app
    required property string name
    required property string tint

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: 12
    color: Qt.rgba(Qt.color(tint).r, Qt.color(tint).g, Qt.color(tint).b, 0.15)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Rectangle { width: 8; height: 8; radius: 4; color: badge.tint; anchors.verticalCenter: parent.verticalCenter }
        Text { text: badge.name; font.pixelSize: 13; font.weight: Font.Medium; color: badge.app.theme.textPrimary }
    }
}
