import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings

// The narrow window's bar across the top: the same entries as the sidebar, smaller, in a row
// that scrolls sideways.
Rectangle {
    id: bar

    required property AppServices app
    required property SettingsFrameController frame
    readonly property var tr: app.catalog.tr

    signal logout()

    implicitHeight: 52
    color: app.theme.bgSecondary

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: bar.app.theme.borderPrimary
    }

    Flickable {
        id: strip
        anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
        contentWidth: items.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: items
            height: strip.height
            spacing: 2

            NavButton {
                objectName: "backToInbox"
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                theme: bar.app.theme
                icon: "arrowLeft"
                label: bar.tr.t("settings.backToInbox")
                onClicked: bar.frame.navigate("/")
            }
            Repeater {
                model: bar.frame.navItems
                NavButton {
                    required property var modelData
                    objectName: "nav_" + modelData.path
                    anchors.verticalCenter: parent.verticalCenter
                    compact: true
                    theme: bar.app.theme
                    icon: modelData.icon
                    label: bar.tr.t(modelData.labelKey)
                    active: bar.frame.isActive(modelData.path, bar.frame.currentPath)
                    onClicked: bar.frame.navigate(modelData.path)
                }
            }
            NavButton {
                objectName: "logout"
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                theme: bar.app.theme
                icon: "exit"
                label: bar.tr.t("auth.logoutButton")
                onClicked: bar.logout()
            }
        }
    }
}
