import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes

// An error or success notice with its "×": stays until closed or replaced.
Rectangle {
    id: notice

    required property ThemeStore theme
    required property var tr
    property string text
    property bool error: false
    signal closeClicked()

    visible: text !== ""
    height: visible ? Math.max(40, label.implicitHeight + 20) : 0
    radius: 8
    color: error ? theme.accentRedBg : (theme.isDark ? "#14532d" : "#f0fdf4")
    border.width: 1
    border.color: error ? theme.borderRed : (theme.isDark ? "#166534" : "#bbf7d0")

    Text {
        id: label
        anchors { left: parent.left; right: close.left; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 8 }
        text: notice.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: notice.error ? notice.theme.textRed : (notice.theme.isDark ? "#bbf7d0" : "#166534")
        font.pixelSize: 14
    }
    ToolButton {
        id: close
        objectName: notice.objectName + "CloseButton"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 4 }
        text: "×"
        Accessible.name: notice.tr.t("common.close")
        onClicked: notice.closeClicked()
    }
}
