import QtQuick
import Tarvexa.Themes
import Tarvexa.Settings

// A rounded tag with an optional picture or line icon before its text.
Rectangle {
    id: badge

    required property ThemeStore theme
    property string text
    property url image
    property string icon
    property bool warning: false
    property real maxWidth: parent ? parent.width : 10000
    readonly property bool hasIcon: image.toString() !== "" || icon !== ""

    width: Math.min(content.implicitWidth + 24, maxWidth)
    height: 30
    radius: 15
    color: warning ? theme.accentRedBg : theme.bgSecondary
    border.width: 1
    border.color: warning ? theme.borderRed : theme.borderPrimary

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Image {
            visible: badge.image.toString() !== ""
            anchors.verticalCenter: parent.verticalCenter
            source: badge.image
            sourceSize: Qt.size(16, 16)
            width: 16
            height: 16
        }
        LineIcon {
            visible: badge.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: badge.icon
            size: 15
            color: badge.theme.textRed
        }
        Text {
            objectName: "badgeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, badge.maxWidth - 24 - (badge.hasIcon ? 24 : 0))
            text: badge.text
            elide: Text.ElideMiddle
            color: badge.warning ? badge.theme.textRed : badge.theme.textPrimary
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
