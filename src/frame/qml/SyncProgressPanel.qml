import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The card in the lower right corner that follows the backend's mail sync.
Item {
    id: panel

    required property SyncProgressStore sync
    // The catalog's `tr` (`var`, so that the texts follow the locale).
    required property var tr
    property bool signedIn: false
    property bool darkTheme: false
    property color cardColor: "#ffffff"
    property color textColor: "#111827"
    property color mutedColor: "#6b7280"
    property color borderColor: "#e5e7eb"

    readonly property bool complete: sync.stage === "complete"
    readonly property bool shown: signedIn && (sync.isSyncing || complete)

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 16
    width: 320
    height: card.implicitHeight
    z: 100

    // Entering slides up 100 px over 300 ms; leaving fades over 200 ms.
    states: State {
        name: "shown"
        when: panel.shown
        PropertyChanges { target: card; opacity: 1; y: 0 }
    }
    transitions: [
        Transition {
            to: "shown"
            SequentialAnimation {
                PropertyAction { target: card; property: "y"; value: 100 }
                ParallelAnimation {
                    NumberAnimation { target: card; property: "y"; to: 0; duration: 300; easing.type: Easing.OutCubic }
                    NumberAnimation { target: card; property: "opacity"; to: 1; duration: 300 }
                }
            }
        },
        Transition {
            from: "shown"
            NumberAnimation { target: card; property: "opacity"; to: 0; duration: 200 }
        }
    ]

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: content.implicitHeight + 32
        opacity: 0
        visible: opacity > 0
        radius: 12
        color: panel.cardColor
        border.color: panel.borderColor
        Accessible.role: Accessible.StatusBar
        Accessible.name: title.text

        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10

            Row {
                spacing: 8
                BusyIndicator {
                    running: panel.sync.isSyncing
                    visible: running
                    width: 20
                    height: 20
                }
                Label {
                    visible: !panel.sync.isSyncing
                    text: panel.sync.stageIcon
                    font.pixelSize: 16
                }
                Label {
                    id: title
                    text: panel.tr.t(panel.complete ? "inbox.syncCompleteTitle" : "inbox.syncingTitle")
                    color: panel.textColor
                    font.weight: Font.DemiBold
                }
            }

            Rectangle {
                visible: panel.sync.isSyncing
                width: parent.width
                height: 8
                radius: 4
                color: panel.darkTheme ? "#4b5563" : "#e5e7eb"
                Rectangle {
                    height: parent.height
                    radius: 4
                    color: panel.sync.barColor
                    width: parent.width * panel.sync.percentage / 100
                    Behavior on width { NumberAnimation { duration: 300 } }
                }
            }

            Label {
                objectName: "syncMessage"
                width: parent.width
                text: panel.sync.message
                color: panel.mutedColor
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
            }

            Row {
                visible: panel.sync.isSyncing
                spacing: 6
                Repeater {
                    model: panel.sync.stepStates
                    Rectangle {
                        required property string modelData
                        width: (content.width - 18) / 4
                        height: 4
                        radius: 2
                        color: modelData === "current" ? "#3b82f6"
                             : modelData === "done" ? "#22c55e"
                             : (panel.darkTheme ? "#4b5563" : "#e5e7eb")
                    }
                }
            }
        }
    }
}
