import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// The detail pane beside the column of the open e-mail. It reads and changes only the panel
// state, so the board knows nothing of what it shows.
Rectangle {
    id: pane

    property AppServices app
    property PanelState panels

    radius: 10
    color: app ? app.theme.bgCard : "white"
    border.color: app ? app.theme.borderPrimary : "gray"

    ToolButton {
        objectName: "closeDetail"
        anchors { right: parent.right; top: parent.top; margins: 8 }
        text: "✕"
        Accessible.name: pane.app ? pane.app.catalog.tr.t("common.close") : "Close"
        ToolTip.visible: hovered
        ToolTip.text: Accessible.name
        onClicked: pane.panels.goBack()
    }

    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: pane.app ? pane.app.catalog.tr.t("inbox.emailThread") : ""
        color: pane.app ? pane.app.theme.textSecondary : "gray"
    }
}
