import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Settings.Autopilot

// The Autopilot settings page: master switch, global instructions, and a card per active
// integration. Until the record has been read, nothing can be saved.
Flickable {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme
    property AutopilotSettingsController controller: AutopilotSettingsController { app: page.app }

    contentHeight: content.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Component.onCompleted: controller.load()

    Column {
        id: content
        width: page.width
        spacing: 24

        Column {
            width: parent.width
            spacing: 6
            Text {
                objectName: "autopilotTitle"
                text: page.tr.t("settings.autopilotPageTitle")
                color: page.theme.textPrimary
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: page.tr.t("settings.autopilotPageDescription")
                color: page.theme.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }

        BusyIndicator {
            objectName: "autopilotLoading"
            visible: page.controller.loading
            running: visible
        }

        Column {
            objectName: "loadError"
            visible: !page.controller.loading && page.controller.loadError !== ""
            width: parent.width
            spacing: 10
            Text {
                width: parent.width
                text: page.controller.loadError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.theme.textRed
                font.pixelSize: 14
            }
            PrimaryButton {
                id: retry
                objectName: "retryLoad"
                app: page.app
                text: page.tr.t("common.tryAgain")
                onClicked: page.controller.load()
            }
        }

        Column {
            objectName: "autopilotForm"
            visible: !page.controller.loading && page.controller.loadError === ""
            width: parent.width
            spacing: 24

            Rectangle {
                objectName: "masterRow"
                width: parent.width
                height: masterContent.implicitHeight + 32
                radius: 12
                color: page.theme.bgCard
                border.width: 1
                border.color: page.theme.borderPrimary
                Row {
                    id: masterContent
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                    spacing: 12
                    Text { text: "⚡"; color: page.theme.accentPrimary; font.pixelSize: 22; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        width: parent.width - 100
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: page.tr.t("settings.enableAutopilot"); color: page.theme.textPrimary; font.pixelSize: 15; font.weight: Font.DemiBold }
                        Text { width: parent.width; text: page.tr.t("settings.enableAutopilotDesc"); color: page.theme.textSecondary
                            font.pixelSize: 13; wrapMode: Text.Wrap }
                    }
                    ToggleSwitch {
                        id: master
                        objectName: "masterSwitch"
                        app: page.app
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.controller.enabled
                        enabled: page.controller.canSave
                        Accessible.name: "Toggle autopilot"
                        // The controller decides; the switch shows what it holds.
                        onToggled: { page.controller.toggleMaster(); checked = Qt.binding(() => page.controller.enabled) }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text { text: page.tr.t("settings.globalInstructions"); color: page.theme.textPrimary; font.pixelSize: 17; font.weight: Font.DemiBold }
                Text { width: parent.width; text: page.tr.t("settings.globalInstructionsDesc"); color: page.theme.textSecondary
                    font.pixelSize: 13; wrapMode: Text.Wrap }
                TextArea {
                    id: globalText
                    objectName: "globalInstructions"
                    width: parent.width
                    height: 5 * 20 + 24
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    enabled: !page.controller.saving
                    placeholderText: page.tr.t("settings.globalInstructionsPlaceholder")
                    color: page.theme.textPrimary
                    placeholderTextColor: page.theme.textTertiary
                    background: Rectangle { radius: 8; color: page.theme.bgPrimary; border.width: 1
                        border.color: globalText.activeFocus ? page.theme.accentBlue : page.theme.borderPrimary }
                    onTextChanged: page.controller.instructions = text
                    Binding on text { value: page.controller.instructions; when: !globalText.activeFocus }
                }
            }

            Column {
                objectName: "integrationsSection"
                visible: page.controller.integrations.length > 0
                width: parent.width
                spacing: 10
                Text { text: page.tr.t("settings.autopilotIntegrations"); color: page.theme.textPrimary; font.pixelSize: 17; font.weight: Font.DemiBold }
                Text { width: parent.width; text: page.tr.t("settings.autopilotIntegrationsDesc"); color: page.theme.textSecondary
                    font.pixelSize: 13; wrapMode: Text.Wrap }
                Repeater {
                    model: page.controller.integrations
                    IntegrationAutopilotCard {
                        required property var modelData
                        width: parent.width
                        app: page.app
                        controller: page.controller
                        entry: modelData
                    }
                }
            }

            Column {
                objectName: "noIntegrations"
                visible: page.controller.integrations.length === 0
                width: parent.width
                spacing: 8
                Text { width: parent.width; text: page.tr.t("settings.noActiveIntegrations"); color: page.theme.textSecondary
                    font.pixelSize: 13; wrapMode: Text.Wrap }
                Button {
                    id: goIntegrations
                    objectName: "goToIntegrations"
                    flat: true
                    text: page.tr.t("settings.goToIntegrations")
                    onClicked: page.app.router.navigate("/settings/integrations")
                    FocusRing { visible: goIntegrations.visualFocus; ringColor: page.theme.accentBlue }
                }
            }

            Text {
                objectName: "saveError"
                visible: page.controller.saveError !== ""
                width: parent.width
                text: page.controller.saveError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.theme.textRed
                font.pixelSize: 13
            }

            PrimaryButton {
                id: saveButton
                objectName: "saveInstructions"
                app: page.app
                enabled: page.controller.canSave
                text: page.controller.saving ? page.tr.t("settings.savingInstructions") : page.tr.t("settings.saveInstructions")
                onClicked: page.controller.saveInstructions()
            }
        }
    }

    // The notice of a successful save, at the window's bottom right.
    Rectangle {
        objectName: "savedNotice"
        parent: page.Window.window ? page.Window.window.contentItem : page
        visible: opacity > 0
        opacity: page.controller.successMessage !== "" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors { right: parent ? parent.right : undefined; bottom: parent ? parent.bottom : undefined; margins: 20 }
        width: savedText.implicitWidth + 28
        height: savedText.implicitHeight + 16
        radius: 8
        color: page.theme.accentPrimary
        z: 100
        Text { id: savedText; anchors.centerIn: parent; text: page.controller.successMessage; textFormat: Text.PlainText
            color: "white"; font.pixelSize: 13; font.weight: Font.Medium }
    }
}
