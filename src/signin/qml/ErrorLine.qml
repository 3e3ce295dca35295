import QtQuick
import Tarvexa.Frame

// A form's error line: hidden while empty.
Rectangle {
    id: line

    required property AppServices app
    property string text

    width: parent ? parent.width : implicitWidth
    implicitHeight: message.implicitHeight + 20
    visible: text.length > 0
    radius: 6
    color: app.theme.bgRed
    border.width: 1
    border.color: app.theme.borderRed
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Text {
        id: message
        objectName: line.objectName + "Text"
        anchors.fill: parent
        anchors.margins: 10
        wrapMode: Text.Wrap
        text: line.text
        color: line.app.theme.textRed
        font.pixelSize: 13
    }
}
