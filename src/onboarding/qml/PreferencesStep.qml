import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Controls
import Tarvexa.Frame
import Tarvexa.SignIn
import Tarvexa.Onboarding

// The preferences that start the first fetch: languages, clock, time zone and how much mail.
Column {
    id: step

    required property AppServices app
    property OnboardingForm form
    readonly property var tr: app.catalog.tr
    readonly property var languages: [{ code: "en", name: "English" }, { code: "sv", name: "Svenska" }]

    spacing: 20

    SectionHeading {
        app: step.app
        title: step.tr.t("onboarding.title")
        description: step.tr.t("onboarding.subtitle")
    }

    Text {
        objectName: "configLoading"
        visible: step.form && step.form.configLoading
        text: step.tr.t("onboarding.loadingConfig")
        color: step.app.theme.textSecondary
        font.pixelSize: 14
    }

    ErrorLine {
        objectName: "settingsError"
        app: step.app
        text: step.form ? step.form.settingsError : ""
    }

    Column {
        objectName: "preferences"
        width: parent.width
        spacing: 20
        visible: step.form && step.form.configLoaded && !step.form.configLoading

        Column {
            width: parent.width
            spacing: 8
            SectionHeading {
                app: step.app
                title: step.tr.t("onboarding.interfaceLanguage")
                description: step.tr.t("onboarding.interfaceLanguageDesc")
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: step.languages
                    delegate: ChoiceButton {
                        required property var modelData
                        objectName: "interfaceLanguage_" + modelData.code
                        app: step.app
                        text: modelData.name
                        selected: step.form && step.form.interfaceLanguage === modelData.code
                        onClicked: step.form.chooseInterfaceLanguage(modelData.code)
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHeading {
                app: step.app
                title: step.tr.t("onboarding.agentLanguage")
                description: step.tr.t("onboarding.agentLanguageDesc")
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: step.languages
                    delegate: ChoiceButton {
                        required property var modelData
                        objectName: "agentLanguage_" + modelData.code
                        app: step.app
                        text: modelData.name
                        selected: step.form && step.form.agentLanguage === modelData.code
                        onClicked: step.form.chooseAgentLanguage(modelData.code)
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHeading {
                app: step.app
                title: step.tr.t("onboarding.timeDisplay")
                description: step.tr.t("onboarding.timeDisplayDesc")
            }
            Flow {
                width: parent.width
                spacing: 8
                ChoiceButton {
                    objectName: "timeFormat12h"
                    app: step.app
                    text: "2:30 PM – " + step.tr.t("onboarding.12hour")
                    selected: step.form && step.form.timeFormat === "12h"
                    onClicked: step.form.timeFormat = "12h"
                }
                ChoiceButton {
                    objectName: "timeFormat24h"
                    app: step.app
                    text: "14:30 – " + step.tr.t("onboarding.24hour")
                    selected: step.form && step.form.timeFormat === "24h"
                    onClicked: step.form.timeFormat = "24h"
                }
            }
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHeading {
                app: step.app
                title: step.tr.t("settings.timezone")
                description: step.tr.t("settings.timezoneDesc")
            }
            Select {
                objectName: "timezone"
                width: Math.min(parent.width, 320)
                theme: step.app.theme
                options: step.form ? step.form.timezoneChoices : []
                value: step.form ? step.form.timezone : "auto"
                onChange: value => step.form.timezone = value
            }
        }

        Column {
            width: parent.width
            spacing: 8
            SectionHeading {
                app: step.app
                title: step.tr.t("onboarding.initialSync")
                description: step.tr.t("onboarding.initialSyncDesc")
            }
            Flow {
                width: parent.width
                spacing: 8
                TextField {
                    id: limit
                    objectName: "fetchLimit"
                    width: 100
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: step.form ? step.form.fetchLimitText : ""
                    onTextEdited: step.form.fetchLimitText = text
                    color: step.app.theme.textPrimary
                    Accessible.name: step.tr.t("onboarding.initialSync")
                    background: Rectangle {
                        implicitHeight: 36
                        radius: 6
                        color: step.app.theme.bgCard
                        border.width: 1
                        border.color: step.form && !step.form.fetchLimitValid ? step.app.theme.borderRed
                                      : limit.activeFocus ? step.app.theme.borderActive : step.app.theme.borderPrimary
                    }
                }
                Repeater {
                    model: step.form ? step.form.fetchLimitPresets : []
                    delegate: ChoiceButton {
                        required property int modelData
                        objectName: "fetchPreset" + modelData
                        app: step.app
                        implicitWidth: 64
                        text: String(modelData)
                        selected: step.form && step.form.fetchLimit === modelData
                        onClicked: step.form.chooseFetchLimit(modelData)
                    }
                }
            }
        }

        PrimaryButton {
            objectName: "startSyncing"
            width: parent.width
            app: step.app
            text: step.form ? step.tr.t(step.form.submitLabelKey) : ""
            enabled: step.form && step.form.canSubmit
            onClicked: step.form.submit()
        }
    }
}
