import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Controls
import Tarvexa.Frame
import Tarvexa.Settings

// The General settings page: account, preferences and usage.
Flickable {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme
    property GeneralSettingsController controller: GeneralSettingsController { app: page.app }
    readonly property bool wide: width >= 980

    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Component.onCompleted: controller.load()

    Column {
        id: content
        width: page.width
        spacing: 28

        Column {
            width: parent.width
            spacing: 6
            Text {
                objectName: "generalTitle"
                text: page.tr.t("settings.general")
                color: page.theme.textPrimary
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: page.tr.t("settings.generalDesc")
                color: page.theme.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "generalLoading"
            visible: page.controller.loading
            text: page.tr.t("common.loading")
            color: page.theme.textSecondary
            font.pixelSize: 14
        }

        SettingsSection {
            objectName: "accountSection"
            visible: !page.controller.loading
            width: parent.width
            theme: page.theme
            title: page.tr.t("settings.account")

            SettingsRow {
                width: parent.width
                theme: page.theme
                label: page.tr.t("settings.email")
                description: page.tr.t("settings.connectedAccount")
                Badge {
                    objectName: "emailBadge"
                    theme: page.theme
                    text: page.controller.userId
                }
            }
            SettingsRow {
                width: parent.width
                theme: page.theme
                label: page.tr.t("settings.plan")
                description: page.tr.t("settings.planDesc")
                Badge {
                    objectName: "planBadge"
                    theme: page.theme
                    text: page.controller.planText
                    warning: page.controller.planError
                    icon: page.controller.planError ? "alert" : ""
                }
            }
            SettingsRow {
                width: parent.width
                theme: page.theme
                last: true
                label: page.tr.t("settings.emailProvider")
                description: page.tr.t("settings.emailProviderDesc")
                Badge {
                    objectName: "providerBadge"
                    theme: page.theme
                    image: page.controller.providerIcon
                    text: page.controller.providerLabelKey !== "" ? page.tr.t(page.controller.providerLabelKey)
                                                                  : page.controller.mailProvider
                }
            }
        }

        SettingsSection {
            objectName: "preferencesSection"
            visible: !page.controller.loading
            width: parent.width
            theme: page.theme
            title: page.tr.t("settings.preferences")
            // Lists that open downwards must stay above the sections below.
            z: 1

            SettingsRow {
                width: parent.width
                theme: page.theme
                label: page.tr.t("settings.interfaceLanguage")
                description: page.tr.t("settings.interfaceLanguageDesc")
                z: 4
                Select {
                    objectName: "languageSelect"
                    width: parent.width
                    theme: page.theme
                    options: page.controller.languageOptions
                    value: page.controller.language
                    onChange: value => page.controller.choose("language", value)
                }
            }
            SettingsRow {
                width: parent.width
                theme: page.theme
                label: page.tr.t("settings.agentLanguage")
                description: page.tr.t("settings.agentLanguageDesc")
                z: 3
                Select {
                    objectName: "agentLanguageSelect"
                    width: parent.width
                    theme: page.theme
                    options: page.controller.languageOptions
                    value: page.controller.agentLanguage
                    onChange: value => page.controller.choose("agent_language", value)
                }
            }
            SettingsRow {
                width: parent.width
                theme: page.theme
                label: page.tr.t("settings.timezone")
                description: page.tr.t("settings.timezoneDesc")
                z: 2
                Select {
                    objectName: "timezoneSelect"
                    width: parent.width
                    theme: page.theme
                    options: page.controller.timezoneOptions
                    value: page.controller.timezone
                    onChange: value => page.controller.choose("timezone", value)
                }
            }
            SettingsRow {
                width: parent.width
                theme: page.theme
                last: true
                label: page.tr.t("settings.timeFormat")
                description: page.tr.t("settings.timeFormatDesc")
                z: 1
                Select {
                    objectName: "timeFormatSelect"
                    width: parent.width
                    theme: page.theme
                    options: page.controller.timeFormatOptions
                    value: page.controller.timeFormat
                    onChange: value => page.controller.choose("time_format", value)
                }
            }
        }

        Column {
            objectName: "usageSection"
            visible: !page.controller.loading
            width: parent.width
            spacing: 12

            Text {
                text: page.tr.t("settings.usageStatistics")
                color: page.theme.textPrimary
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "usageState"
                visible: text !== ""
                text: page.controller.usageNotice
                color: page.controller.usageError !== "" ? page.theme.textRed : page.theme.textSecondary
                font.pixelSize: 14
            }
            Rectangle {
                id: usageCard
                visible: page.controller.usageNotice === ""
                width: parent.width
                height: usageLayout.implicitHeight + 32
                radius: 12
                color: page.theme.bgCard
                border.width: 1
                border.color: page.theme.borderPrimary

                Flow {
                    id: usageLayout
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 24

                    UsageTable {
                        objectName: "usageTable"
                        width: page.wide ? Math.min(tableWidth, usageLayout.width - 320 - usageLayout.spacing)
                                         : usageLayout.width
                        theme: page.theme
                        usage: page.controller.usage
                        tr: page.tr
                        monthHeader: page.tr.t("settings.month")
                    }
                    UsageChart {
                        objectName: "usageChart"
                        width: page.wide ? 320 : usageLayout.width
                        theme: page.theme
                        report: page.controller.usage.chart
                        tr: page.tr
                    }
                }
            }
            Text {
                visible: usageCard.visible
                width: parent.width
                text: page.tr.t("settings.costsEstimate")
                color: page.theme.textTertiary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }

        Text {
            objectName: "versionText"
            text: page.controller.versionText
            color: page.theme.textMuted
            font.pixelSize: 11
        }
    }
}
