import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.SignIn
import Tarvexa.Onboarding

// The mail server of a password account: presets, the password, the servers behind a toggle,
// and a test that must pass before connecting.
Column {
    id: step

    required property AppServices app
    property OnboardingForm form
    readonly property var tr: app.catalog.tr

    spacing: 16

    SectionHeading {
        app: step.app
        title: step.tr.t("smtp.stepTitle")
        description: step.tr.t("smtp.stepDescription")
    }

    Column {
        width: parent.width
        spacing: 8
        Text {
            text: step.tr.t("smtp.quickSetup")
            color: step.app.theme.textSecondary
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: step.form ? step.form.presetNames : []
                delegate: ChoiceButton {
                    required property string modelData
                    objectName: "preset" + modelData
                    app: step.app
                    text: modelData
                    onClicked: step.form.applyPreset(modelData)
                }
            }
        }
    }

    FormField {
        objectName: "serverEmail"
        width: parent.width
        app: step.app
        label: step.tr.t("smtp.email")
        text: step.form ? step.form.username : ""
        placeholderText: "you@example.com"
        input.readOnly: true
    }

    Column {
        width: parent.width
        spacing: 4
        FormField {
            objectName: "serverPassword"
            width: parent.width
            app: step.app
            label: step.tr.t("smtp.password")
            echoMode: TextInput.Password
            onTextChanged: if (step.form) step.form.password = text
            onSubmitted: step.form.connectAndContinue()
        }
        Text {
            width: parent.width
            text: step.tr.t("smtp.passwordHint")
            color: step.app.theme.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "yahooHint"
            width: parent.width
            visible: step.form && step.form.yahooHint
            text: step.tr.t("smtp.passwordHintYahoo")
            color: step.app.theme.textRed
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    AbstractButton {
        id: toggle
        objectName: "serverSettingsToggle"
        width: parent.width
        height: 32
        activeFocusOnTab: true
        Accessible.name: step.tr.t("smtp.serverSettings")
        onClicked: step.form.serverSettingsShown = !step.form.serverSettingsShown
        Keys.onReturnPressed: clicked()
        contentItem: Row {
            spacing: 8
            Text {
                text: "▸"
                rotation: step.form && step.form.serverSettingsShown ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 150 } }
                color: step.app.theme.textSecondary
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: step.tr.t("smtp.serverSettings")
                color: step.app.theme.textPrimary
                font.pixelSize: 14
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Column {
        objectName: "serverSettings"
        width: parent.width
        spacing: 12
        visible: step.form && step.form.serverSettingsShown

        Repeater {
            model: [
                { kind: "imap", title: "smtp.imapServer", note: "smtp.imapExplained", placeholder: "imap.example.com" },
                { kind: "smtp", title: "smtp.smtpServer", note: "smtp.smtpExplained", placeholder: "smtp.example.com" }
            ]
            delegate: Column {
                id: server
                required property var modelData
                width: parent.width
                spacing: 6
                SectionHeading {
                    app: step.app
                    title: step.tr.t(server.modelData.title)
                    description: step.tr.t(server.modelData.note)
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    TextField {
                        objectName: server.modelData.kind + "Host"
                        Layout.fillWidth: true
                        placeholderText: server.modelData.placeholder
                        text: step.form ? (server.modelData.kind === "imap" ? step.form.imapHost : step.form.smtpHost) : ""
                        onTextEdited: {
                            if (server.modelData.kind === "imap") step.form.imapHost = text
                            else step.form.smtpHost = text
                        }
                        color: step.app.theme.textPrimary
                        placeholderTextColor: step.app.theme.textMuted
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 6
                            color: step.app.theme.bgCard
                            border.width: 1
                            border.color: parent.activeFocus ? step.app.theme.borderActive : step.app.theme.borderPrimary
                        }
                        Accessible.name: step.tr.t(server.modelData.title)
                    }
                    TextField {
                        objectName: server.modelData.kind + "Port"
                        Layout.preferredWidth: 90
                        validator: IntValidator { bottom: 1; top: 65535 }
                        text: step.form ? String(server.modelData.kind === "imap" ? step.form.imapPort : step.form.smtpPort) : ""
                        onTextEdited: {
                            if (!acceptableInput) return
                            if (server.modelData.kind === "imap") step.form.imapPort = parseInt(text)
                            else step.form.smtpPort = parseInt(text)
                        }
                        color: step.app.theme.textPrimary
                        placeholderTextColor: step.app.theme.textMuted
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 6
                            color: step.app.theme.bgCard
                            border.width: 1
                            border.color: parent.activeFocus ? step.app.theme.borderActive : step.app.theme.borderPrimary
                        }
                        Accessible.name: step.tr.t(server.modelData.title) + " port"
                    }
                }
            }
        }
    }

    ErrorLine {
        objectName: "serverError"
        app: step.app
        text: step.form ? step.form.serverError : ""
    }

    Rectangle {
        objectName: "testResult"
        width: parent.width
        visible: step.form && step.form.hasTestResult
        implicitHeight: lines.implicitHeight + 24
        height: implicitHeight
        radius: 8
        color: step.app.theme.bgSecondary
        border.width: 1
        border.color: step.form && step.form.testSucceeded ? step.app.theme.accentBlue : step.app.theme.borderRed
        Column {
            id: lines
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4
            Text {
                text: step.form && step.form.hasTestResult ? step.tr.t(step.form.testResultKey) : ""
                color: step.form && step.form.testSucceeded ? step.app.theme.textPrimary : step.app.theme.textRed
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Repeater {
                model: step.form ? step.form.testErrors : []
                delegate: Text {
                    required property string modelData
                    width: lines.width
                    wrapMode: Text.Wrap
                    text: modelData
                    color: step.app.theme.textRed
                    font.pixelSize: 12
                }
            }
            Text {
                text: step.form ? step.form.imapStatusText : ""
                color: step.app.theme.textSecondary
                font.pixelSize: 13
            }
            Text {
                text: step.form ? step.form.smtpStatusText : ""
                color: step.app.theme.textSecondary
                font.pixelSize: 13
            }
        }
    }

    Flow {
        width: parent.width
        spacing: 12
        ChoiceButton {
            objectName: "testConnection"
            app: step.app
            text: step.form ? step.tr.t(step.form.testLabelKey) : ""
            enabled: step.form && step.form.canTest
            onClicked: step.form.testConnection()
        }
        PrimaryButton {
            objectName: "connectAndContinue"
            app: step.app
            text: step.form ? step.tr.t(step.form.connectLabelKey) : ""
            enabled: step.form && step.form.canConnect
            onClicked: step.form.connectAndContinue()
        }
    }
}
