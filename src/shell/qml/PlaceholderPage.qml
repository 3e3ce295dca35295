import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Shell

// Stands in for the board until it exists; it already plays the main page's part of showing
// the window after its first frame.
Item {
    id: page

    required property ShellBridge shell

    Component.onCompleted: Qt.callLater(page.shell.showMainWindow)

    Column {
        anchors.centerIn: parent
        spacing: 12

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: page.shell.assetUrl("/app-icon.png")
            width: 72
            height: 72
            Accessible.name: page.shell.productName
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.shell.productName
            font.pixelSize: 24
            font.weight: Font.DemiBold
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "v" + page.shell.appVersion
            opacity: 0.6
        }
    }
}
