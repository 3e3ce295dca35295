import QtQuick
import Tarvexa.Frame
import Tarvexa.Autopilot

// The feed's place over the board while it is open: a transparent backdrop that closes it, and
// the panel under the header's lightning button, or in the narrow layout a sheet along the
// bottom edge. Loaded only while open, so nothing of it runs while closed.
Item {
    id: slot

    property AppServices app
    property PanelState panels
    readonly property AutopilotFeed feed: panels ? panels.controller("autopilot") : null
    readonly property bool narrow: panels !== null && panels.narrow

    MouseArea {
        objectName: "feedBackdrop"
        anchors.fill: parent
        onClicked: if (slot.feed) slot.feed.close()
    }

    AutopilotFeedPanel {
        id: panel
        objectName: "autopilotFeed"
        visible: slot.feed !== null
        app: slot.app
        feed: slot.feed
        focus: true
        width: slot.narrow ? slot.width : 400
        height: slot.narrow ? Math.min(slot.height * 0.7, implicitHeight + 24 * 2)
                            : Math.min(520, slot.height - y - 12, implicitHeight + 24)
        x: slot.narrow ? 0 : slot.width - width - 12
        y: slot.narrow ? slot.height - height : 56
        // Clicks inside the panel never reach the backdrop.
        MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons }
    }

    Component.onCompleted: panel.forceActiveFocus()
}
