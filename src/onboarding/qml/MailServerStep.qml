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
    readonly property MailServerForm server: form ? form.server : null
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
                model: step.server ? step.server.presetNames : []
                delegate: ChoiceButton {
                    required property string modelData
                    objectName: "preset" + modelData
                    app: step.app
                    text: modelData
                    onClicked: step.server.applyPreset(modelData)
                }
            }
        }
    }

    FormField {
        objectName: "serverEmail"
        width: parent.width
        app: step.app
        label: step.tr.t("smtp.email")
        text: step.server ? step.server.username : ""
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
            onTextChanged: if (step.server) step.server.password = text
            onSubmitted: step.server.connectAndContinue()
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
            visible: step.server && step.server.yahooHint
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
        onClicked: step.server.serverSettingsShown = !step.server.serverSettingsShown
        Keys.onReturnPressed: clicked()
        contentItem: Row {
            spacing: 8
            Text {
                text: "▸"
                rotation: step.server && step.server.serverSettingsShown ? 90 : 0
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
        visible: step.server && step.server.serverSettingsShown

        Repeater {
            model: [
                { kind: "imap", title: "smtp.imapServer", note: "smtp.imapExplained", placeholder: "imap.example.com" },
                { kind: "smtp", title: "smtp.smtpServer", note: "smtp.smtpExplained", placeholder: "smtp.example.com" }
            ]
            delegate: Column {
                id: serverRow
                required property var modelData
                width: parent.width
                spacing: 6
                SectionHeading {
                    app: step.app
                    title: step.tr.t(serverRow.modelData.title)
                    description: step.tr.t(serverRow.modelData.note)
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    TextField {
                        objectName: serverRow.modelData.kind + "Host"
                        Layout.fillWidth: true
                        placeholderText: serverRow.modelData.placeholder
                        text: step.server ? (serverRow.modelData.kind === "imap" ? step.server.imapHost : step.server.smtpHost) : ""
                        onTextEdited: {
                            if (serverRow.modelData.kind === "imap") step.server.imapHost = text
                            else step.server.smtpHost = text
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
                        Accessible.name: step.tr.t(serverRow.modelData.title)
                    }
                    TextField {
                        objectName: serverRow.modelData.kind + "Port"
                        Layout.preferredWidth: 90
                        validator: IntValidator { bottom: 1; top: 65535 }
                        text: step.server ? String(serverRow.modelData.kind === "imap" ? step.server.imapPort : step.server.smtpPort) : ""
                        onTextEdited: {
                            if (!acceptableInput) return
                            if (serverRow.modelData.kind === "imap") step.server.imapPort = parseInt(text)
                            else step.server.smtpPort = parseInt(text)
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
                        Accessible.name: step.tr.t(serverRow.modelData.title) + " port"
                    }
                }
            }
        }
    }

    ErrorLine {
        objectName: "serverError"
        app: step.app
        text: step.server ? step.server.errorText : ""
    }

    TestResultBox {
        objectName: "testResult"
        width: parent.width
        visible: step.server && step.server.hasTestResult
        app: step.app
        form: step.server
    }

    Flow {
        width: parent.width
        spacing: 12
        ChoiceButton {
            objectName: "testConnection"
            app: step.app
            text: step.server ? step.tr.t(step.server.testLabelKey) : ""
            enabled: step.server && step.server.canTest
            onClicked: step.server.testConnection()
        }
        PrimaryButton {
            objectName: "connectAndContinue"
            app: step.app
            text: step.server ? step.tr.t(step.server.connectLabelKey) : ""
            enabled: step.server && step.server.canConnect
            onClicked: step.server.connectAndContinue()
        }
    }
}
