import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings

// The fixed column at the left: back to the inbox, the title, the pages, and logout.
Rectangle {
    id: sidebar

    required property AppServices app
    required property SettingsFrameController frame
    readonly property var tr: app.catalog.tr

    signal logout()

    color: app.theme.bgSecondary

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: sidebar.app.theme.borderPrimary
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 4

        NavButton {
            objectName: "backToInbox"
            width: parent.width
            theme: sidebar.app.theme
            icon: "arrowLeft"
            label: sidebar.tr.t("settings.backToInbox")
            onClicked: sidebar.frame.navigate("/")
        }
        Text {
            leftPadding: 12
            topPadding: 16
            bottomPadding: 12
            text: sidebar.tr.t("settings.title")
            color: sidebar.app.theme.textPrimary
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        Repeater {
            model: sidebar.frame.navItems
            NavButton {
                required property var modelData
                objectName: "nav_" + modelData.path
                width: parent.width
                theme: sidebar.app.theme
                icon: modelData.icon
                label: sidebar.tr.t(modelData.labelKey)
                active: sidebar.frame.isActive(modelData.path, sidebar.frame.currentPath)
                onClicked: sidebar.frame.navigate(modelData.path)
            }
        }
    }

    NavButton {
        objectName: "logout"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        theme: sidebar.app.theme
        icon: "exit"
        label: sidebar.tr.t("auth.logoutButton")
        onClicked: sidebar.logout()
    }
}
