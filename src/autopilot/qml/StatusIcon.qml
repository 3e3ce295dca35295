import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The round state mark of an activity entry. The running state pulses, and only while it can be
// seen: a hidden panel or a minimised window draws no frames.
Rectangle {
    id: icon

    required property AppServices app
    required property string status // "success", "error", "running", "skipped"
    readonly property color tint: status === "error" ? app.theme.accentRed
                                : status === "skipped" ? app.theme.textTertiary : app.theme.accentPrimary
    readonly property bool windowShown: Window.window !== null && Window.window.visible
                                        && Window.window.visibility !== Window.Minimized
    readonly property alias pulsing: pulse.running

    implicitWidth: 28
    implicitHeight: 28
    radius: 14
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)

    Label {
        anchors.centerIn: parent
        text: icon.status === "error" ? "✕" : icon.status === "running" ? "⚡" : icon.status === "skipped" ? "⊘" : "✓"
        textFormat: Text.PlainText
        color: icon.tint
        font.pixelSize: 14
        font.bold: true
    }

    SequentialAnimation on opacity {
        id: pulse
        running: icon.status === "running" && icon.visible && icon.windowShown
        loops: Animation.Infinite
        NumberAnimation { to: 0.35; duration: 750; easing.type: Easing.InOutSine }
        NumberAnimation { to: 1; duration: 750; easing.type: Easing.InOutSine }
        onRunningChanged: if (!running) icon.opacity = 1
    }
}
