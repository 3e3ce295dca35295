import QtQuick
import Tarvexa.Shell
import Tarvexa.Frame

// The root document: the one window with the frame's layout inside.
MainWindow {
    id: window

    required property AppServices app

    color: app.theme.bgPrimary

    RootLayout {
        anchors.fill: parent
        app: window.app
    }
}
