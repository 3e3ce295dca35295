import QtQuick
import Tarvexa.Frame

// Column placeholders while the board loads, each with three card placeholders.
Row {
    id: skeleton

    required property AppServices app
    property int columnCount: 4

    objectName: "boardSkeleton"
    spacing: 12

    Repeater {
        model: skeleton.columnCount
        Column {
            width: (skeleton.width - skeleton.spacing * (skeleton.columnCount - 1)) / skeleton.columnCount
            spacing: 8
            Rectangle { width: parent.width * 0.4; height: 18; radius: 4; color: skeleton.app.theme.bgHover }
            Repeater {
                model: 3
                Rectangle {
                    width: parent.width; height: 112; radius: 10
                    color: skeleton.app.theme.bgCard
                    border.color: skeleton.app.theme.borderPrimary
                    // Pulses only while shown: an idle window paints nothing.
                    SequentialAnimation on opacity {
                        running: skeleton.visible
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.5; duration: 700 }
                        NumberAnimation { to: 1; duration: 700 }
                    }
                }
            }
        }
    }
}
