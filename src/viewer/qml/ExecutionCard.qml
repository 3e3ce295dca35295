import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// What the autopilot did to the message below: the action and when.
Rectangle {
    id: card

    required property AppServices app
    required property var execution

    height: line.implicitHeight + 16
    radius: 6
    color: Qt.rgba(0.55, 0.36, 0.96, 0.08)
    border.color: Qt.rgba(0.55, 0.36, 0.96, 0.35)

    Label {
        id: line
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: parent.width - 20
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: card.app.theme.textSecondary
        text: card.app.catalog.tr.t("viewer.autopilot") + " · " + String(card.execution.tool_name || "").replace(/_/g, " ")
              + (card.execution.executed_at ? " · " + card.app.catalog.formats.f.dateTime(card.execution.executed_at) : "")
    }
}
