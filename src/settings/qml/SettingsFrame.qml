import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings

// Every settings page renders inside this frame: the sidebar (a top bar in a narrow window)
// and the content area with the current page.
Rectangle {
    id: view

    required property AppServices app
    readonly property bool narrow: frameController.isNarrow(width)

    color: app.theme.bgPrimary

    SettingsFrameController {
        id: frameController
        app: view.app
    }
    SignOutAction { id: signOut; app: view.app }

    Component.onCompleted: frameController.enter()

    Loader {
        id: sideLoader
        active: !view.narrow
        width: 260
        height: parent.height
        sourceComponent: SettingsSidebar {
            app: view.app
            frame: frameController
            onLogout: signOut.run()
        }
    }
    Loader {
        id: topLoader
        active: view.narrow
        width: parent.width
        sourceComponent: SettingsTopBar {
            app: view.app
            frame: frameController
            onLogout: signOut.run()
        }
    }

    Item {
        id: contentArea
        objectName: "settingsContent"
        anchors {
            left: parent.left; right: parent.right; top: parent.top; bottom: parent.bottom
            leftMargin: view.narrow ? 0 : 260
            topMargin: view.narrow ? topLoader.height : 0
        }

        Loader {
            id: pageLoader
            objectName: "settingsPage"
            readonly property int spacingX: view.narrow ? 16 : 48
            readonly property int spacingY: view.narrow ? 16 : 32
            width: Math.min(parent.width - 2 * spacingX, 1920)
            height: parent.height - 2 * spacingY
            x: spacingX
            y: spacingY
            focus: true

            function show() { setSource(frameController.pageUrl, { app: view.app }) }
            Component.onCompleted: show()
            Connections {
                target: frameController
                function onRouteChanged() { pageLoader.show() }
            }
        }
    }
}
