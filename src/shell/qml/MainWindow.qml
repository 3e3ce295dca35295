import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Shell

// The one window. It starts hidden; the main page shows it once it has drawn.
ApplicationWindow {
    id: window

    required property ShellBridge shell

    objectName: "main"
    title: shell.productName
    visible: false
    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 600
}
