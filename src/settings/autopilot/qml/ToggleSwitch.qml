import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The page's on/off switch, green when on.
Switch {
    id: toggle

    required property AppServices app

    padding: 0
    implicitWidth: 40
    implicitHeight: 22
    activeFocusOnTab: true
    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        radius: 11
        color: toggle.checked ? toggle.app.theme.accentPrimary : toggle.app.theme.borderPrimary
        Rectangle {
            x: toggle.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: toggle.app.theme.bgCard
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
    FocusRing { visible: toggle.visualFocus; ringColor: toggle.app.theme.accentBlue }
}
