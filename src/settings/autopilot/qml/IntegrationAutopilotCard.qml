import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Settings.Autopilot

// One active integration on the Autopilot page: its switch and its own instructions. Dimmed
// and inert while the master switch is off.
Rectangle {
    id: card

    required property AppServices app
    required property AutopilotSettingsController controller
    required property var entry
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme
    readonly property bool masterOn: controller.enabled

    objectName: "integrationCard_" + entry.id
    height: column.implicitHeight + 32
    radius: 12
    color: theme.bgCard
    border.width: 1
    border.color: theme.borderPrimary
    opacity: masterOn ? 1 : 0.5
    enabled: masterOn

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            Item {
                width: 28; height: 28
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    id: icon
                    anchors.fill: parent
                    visible: card.entry.icon !== "" && status !== Image.Error
                    // The icons are built into the program's resources.
                    source: card.entry.icon !== "" ? "qrc:/tarvexa" + card.entry.icon : ""
                    sourceSize: Qt.size(28, 28)
                }
                Text { anchors.centerIn: parent; visible: card.entry.icon === ""; text: "↗"; color: card.theme.textSecondary; font.pixelSize: 18 }
            }
            Column {
                width: parent.width - 110
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    spacing: 8
                    Text { text: card.entry.name; textFormat: Text.PlainText; color: card.theme.textPrimary; font.pixelSize: 15; font.weight: Font.DemiBold }
                    Rectangle {
                        objectName: "teamBadge"
                        visible: card.entry.team
                        width: teamText.implicitWidth + 12; height: 20; radius: 10
                        color: card.theme.bgSecondary
                        border.width: 1; border.color: card.theme.borderPrimary
                        Text { id: teamText; anchors.centerIn: parent; text: "Team"; color: card.theme.textSecondary; font.pixelSize: 11 }
                    }
                }
                Text {
                    objectName: "integrationStatus"
                    text: card.tr.t(card.entry.on ? "settings.autopilotOn" : "settings.autopilotOff") + " "
                          + card.tr.t("settings.forTools", { name: card.entry.name })
                    textFormat: Text.PlainText
                    color: card.theme.textSecondary
                    font.pixelSize: 12
                }
            }
            ToggleSwitch {
                id: toggle
                objectName: "integrationSwitch"
                app: card.app
                anchors.verticalCenter: parent.verticalCenter
                checked: card.entry.on
                enabled: card.controller.canSave && card.masterOn
                Accessible.name: "Toggle autopilot for " + card.entry.name
                onToggled: { card.controller.toggleIntegration(card.entry.id); checked = Qt.binding(() => card.entry.on) }
            }
        }

        TextArea {
            id: text
            objectName: "integrationInstructions"
            width: parent.width
            height: 3 * 20 + 24
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            enabled: !card.controller.saving && card.entry.on && card.masterOn
            opacity: card.entry.on ? 1 : 0.5
            text: card.entry.instructions
            placeholderText: card.tr.t(card.entry.placeholderKey, { name: card.entry.name })
            color: card.theme.textPrimary
            placeholderTextColor: card.theme.textTertiary
            background: Rectangle { radius: 8; color: card.theme.bgPrimary; border.width: 1
                border.color: text.activeFocus ? card.theme.accentBlue : card.theme.borderPrimary }
            onTextChanged: card.controller.setIntegrationInstructions(card.entry.id, text)
        }
    }
}
