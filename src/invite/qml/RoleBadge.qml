import QtQuick
import Tarvexa.Themes

// The stored role value itself ("admin", "member"), styled per role.
Rectangle {
    id: badge

    required property ThemeStore theme
    property string role

    width: label.implicitWidth + 16
    height: 22
    radius: 11
    color: role === "admin" ? theme.accentRedBg : theme.bgSecondary
    border.width: 1
    border.color: role === "admin" ? theme.borderRed : theme.borderPrimary

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.role
        color: badge.role === "admin" ? badge.theme.textRed : badge.theme.textSecondary
        font.pixelSize: 12
        font.weight: Font.Medium
    }
}
