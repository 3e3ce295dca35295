import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Autopilot

// One tool execution of the autopilot in a conversation: a lightning mark on a timeline, what it
// did and when, and on request its tool, arguments, result and error. Arguments and results come
// from the model and from mail: plain text only.
Item {
    id: card

    required property AppServices app
    required property var execution
    // The account's clock unless the caller gives one.
    property string userTimeFormat: app.catalog.formats.clockFormat
    property bool detailsOpen: false
    readonly property var theme: app.theme
    readonly property color red: theme.accentRed.a > 0 ? theme.accentRed : "#e54"
    readonly property color statusColor: texts.status === "success" ? theme.accentPrimary
                                       : texts.failed ? red : theme.textTertiary

    implicitHeight: body.implicitHeight + 8
    implicitWidth: 360

    ExecutionCardTexts {
        id: texts
        execution: card.execution
        userTimeFormat: card.userTimeFormat
        timezone: card.app.catalog.formats.timeZone
        language: card.app.catalog.locale
    }

    Column {
        id: rail
        x: 0
        width: 20
        height: parent.height
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "⚡"; textFormat: Text.PlainText
            color: card.statusColor; font.pixelSize: 14 }
        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 2; height: Math.max(0, rail.height - 20)
            color: card.theme.borderPrimary }
    }

    Rectangle {
        id: body
        objectName: texts.failed ? "errorCard" : "eventCard"
        anchors { left: rail.right; leftMargin: 8; right: parent.right }
        implicitHeight: content.implicitHeight + 16
        radius: 8
        color: texts.failed ? card.theme.accentRedBg : card.theme.bgCard
        border.width: 1
        border.color: texts.failed ? card.theme.borderRed : card.theme.borderPrimary

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            spacing: 4

            RowLayout {
                spacing: 6
                Label { text: "Autopilot"; textFormat: Text.PlainText; color: card.theme.textPrimary; font.pixelSize: 12; font.weight: Font.DemiBold }
                Label {
                    objectName: "failedBadge"
                    visible: texts.failed
                    text: "✕ Failed"
                    textFormat: Text.PlainText
                    color: card.red
                    font.pixelSize: 11
                }
                Label { visible: !texts.failed; text: "✓"; textFormat: Text.PlainText; color: card.theme.accentPrimary; font.pixelSize: 11 }
                Label { objectName: "eventTime"; visible: text !== ""; text: texts.timeText; textFormat: Text.PlainText
                    color: card.theme.textTertiary; font.pixelSize: 11 }
            }
            Label {
                objectName: "eventSummary"
                Layout.fillWidth: true
                text: texts.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.theme.textPrimary
                font.pixelSize: 13
            }
            Label {
                objectName: "eventDuration"
                visible: texts.durationText !== ""
                text: texts.durationText
                textFormat: Text.PlainText
                color: card.theme.textTertiary
                font.pixelSize: 11
            }
            AbstractButton {
                id: toggle
                objectName: "detailsToggle"
                implicitHeight: 22
                implicitWidth: toggleRow.implicitWidth
                Accessible.name: card.detailsOpen ? "Hide details" : "Details"
                onClicked: card.detailsOpen = !card.detailsOpen
                contentItem: Row {
                    id: toggleRow
                    spacing: 4
                    Label { text: card.detailsOpen ? "Hide details" : "Details"; textFormat: Text.PlainText
                        color: card.theme.textSecondary; font.pixelSize: 12 }
                    Label { text: "›"; textFormat: Text.PlainText; color: card.theme.textSecondary; font.pixelSize: 12
                        rotation: card.detailsOpen ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: 150 } } }
                }
                FocusRing { visible: toggle.visualFocus; ringColor: card.theme.accentBlue }
            }
            ColumnLayout {
                objectName: "eventDetails"
                visible: card.detailsOpen
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: [
                        { name: "detailTool", title: "Tool", text: texts.toolName, code: false },
                        { name: "detailArguments", title: "Arguments", text: texts.argumentsText, code: true },
                        { name: "detailResult", title: "Result", text: texts.resultText, code: true },
                        { name: "detailError", title: card.app.catalog.tr.t("common.error"), text: texts.errorText, code: false }
                    ]
                    ColumnLayout {
                        id: detail
                        required property var modelData
                        objectName: modelData.name
                        visible: modelData.text !== ""
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: detail.modelData.title; textFormat: Text.PlainText; color: card.theme.textSecondary
                            font.pixelSize: 11; font.weight: Font.DemiBold }
                        Label {
                            objectName: detail.modelData.name + "Text"
                            Layout.fillWidth: true
                            text: detail.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            color: detail.modelData.name === "detailError" ? card.red : card.theme.textPrimary
                            font.family: detail.modelData.code ? "monospace" : Qt.application.font.family
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }
}
