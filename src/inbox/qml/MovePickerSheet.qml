import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// Narrow layout: a sheet from the bottom edge listing the columns a conversation can go to.
// The backdrop closes it without moving anything.
Item {
    id: picker

    required property AppServices app
    required property BoardController board
    readonly property MovePicker model: board.movePicker

    visible: opacity > 0
    Keys.onEscapePressed: model.close()
    Connections {
        target: picker.model
        function onOpenChanged() { if (picker.model.open) picker.forceActiveFocus() }
    }
    // While it fades out it no longer takes input.
    enabled: model.open
    opacity: model.open ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        objectName: "movePickerBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        // Neither clicks nor the wheel reach the board underneath while the sheet is open.
        MouseArea { anchors.fill: parent; onClicked: picker.model.close(); onWheel: (wheel) => wheel.accepted = true }
    }

    Rectangle {
        objectName: "movePickerSheet"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Math.min(options.contentHeight + heading.height + 28, parent.height * 0.6)
        radius: 14
        color: picker.app.theme.bgCard
        // Only the top corners are round: the sheet continues past the bottom edge.
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 14; color: parent.color }
        MouseArea { anchors.fill: parent }

        Label {
            id: heading
            objectName: "movePickerHeading"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            text: picker.app.catalog.tr.t("common.moveTo")
            color: picker.app.theme.textPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }

        ListView {
            id: options
            objectName: "movePickerOptions"
            anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: parent.bottom; topMargin: 8 }
            clip: true
            model: picker.model.options
            delegate: ItemDelegate {
                required property var modelData
                objectName: "moveTo_" + modelData.boardId
                width: options.width
                height: 44
                onClicked: picker.model.choose(modelData.boardId)
                contentItem: Row {
                    spacing: 12
                    leftPadding: 8
                    Rectangle { width: 10; height: 10; radius: 5; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.titleKey !== "" ? picker.app.catalog.tr.t(modelData.titleKey) : modelData.name
                        color: picker.app.theme.textPrimary
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
