import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn

// The IMAP and SMTP servers of the account. They must pass a test before they can be connected.
Column {
    id: step

    required property AppServices app
    required property MailServerForm form
    readonly property var tr: app.catalog.tr

    spacing: 14

    Text {
        objectName: "serverTitle"
        width: parent.width
        text: step.tr.t("smtp.title")
        color: step.app.theme.textPrimary
        font.pixelSize: 20
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
    Text {
        width: parent.width
        text: step.tr.t("smtp.description")
        color: step.app.theme.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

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
            model: step.form.presetNames
            delegate: Button {
                id: preset
                required property string modelData
                objectName: "preset_" + modelData
                text: modelData
                activeFocusOnTab: true
                Accessible.name: text
                onClicked: step.form.applyPreset(modelData)
                contentItem: Text {
                    text: preset.text
                    color: step.app.theme.textPrimary
                    font.pixelSize: 13
                }
                background: Rectangle {
                    implicitHeight: 32
                    radius: 6
                    color: preset.hovered ? step.app.theme.bgHover : step.app.theme.bgCard
                    border.width: 1
                    border.color: preset.activeFocus ? step.app.theme.borderActive : step.app.theme.borderPrimary
                }
            }
        }
    }

    FormField {
        objectName: "serverUsername"
        width: parent.width
        app: step.app
        label: step.tr.t("smtp.email")
        text: step.form.username
        onTextChanged: step.form.username = text
        onSubmitted: step.form.testConnection()
    }
    FormField {
        objectName: "serverPassword"
        width: parent.width
        app: step.app
        label: step.tr.t("smtp.password")
        echoMode: TextInput.Password
        text: step.form.password
        onTextChanged: step.form.password = text
        onSubmitted: step.form.testConnection()
    }
    Text {
        width: parent.width
        text: step.tr.t("smtp.passwordHint")
        color: step.app.theme.textMuted
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    Switch {
        id: settingsToggle
        objectName: "serverSettingsToggle"
        text: step.tr.t("smtp.serverSettings")
        checked: step.form.serverSettingsShown
        activeFocusOnTab: true
        Accessible.name: text
        onToggled: step.form.serverSettingsShown = checked
        indicator: Rectangle {
            x: settingsToggle.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 40
            implicitHeight: 22
            radius: 11
            color: settingsToggle.checked ? step.app.theme.accentPrimary : step.app.theme.borderPrimary
            border.width: settingsToggle.activeFocus ? 2 : 0
            border.color: step.app.theme.borderActive
            Rectangle {
                x: settingsToggle.checked ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: step.app.theme.bgCard
            }
        }
        contentItem: Text {
            leftPadding: settingsToggle.indicator.width + 10
            text: settingsToggle.text
            color: step.app.theme.textPrimary
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        objectName: "serverSettings"
        width: parent.width
        spacing: 10
        visible: step.form.serverSettingsShown

        ServerRow {
            app: step.app
            form: step.form
            hostName: "imap"
            hostLabel: step.tr.t("smtp.imapServer")
            host: step.form.imapHost
            port: step.form.imapPort
            onHostEdited: value => step.form.imapHost = value
            onPortEdited: value => step.form.imapPort = value
        }
        ServerRow {
            app: step.app
            form: step.form
            hostName: "smtp"
            hostLabel: step.tr.t("smtp.smtpServer")
            host: step.form.smtpHost
            port: step.form.smtpPort
            onHostEdited: value => step.form.smtpHost = value
            onPortEdited: value => step.form.smtpPort = value
        }
    }

    ErrorLine {
        objectName: "serverError"
        app: step.app
        text: step.form.errorText
    }

    TestResultBox {
        objectName: "testResult"
        width: parent.width
        visible: step.form.hasTestResult
        app: step.app
        form: step.form
    }

    Row {
        width: parent.width
        spacing: 10
        PrimaryButton {
            objectName: "testConnection"
            width: (parent.width - parent.spacing) / 2
            app: step.app
            text: step.tr.t(step.form.testLabelKey)
            enabled: step.form.canTest
            onClicked: step.form.testConnection()
        }
        PrimaryButton {
            objectName: "connectContinue"
            width: (parent.width - parent.spacing) / 2
            app: step.app
            text: step.tr.t(step.form.connectLabelKey)
            enabled: step.form.canConnect
            onClicked: step.form.connectAndContinue()
        }
    }

    component ServerRow: Row {
        id: row
        required property AppServices app
        required property MailServerForm form
        readonly property var tr: app.catalog.tr
        property string hostName
        property string hostLabel
        property string host
        property int port
        signal hostEdited(string value)
        signal portEdited(int value)

        width: parent ? parent.width : implicitWidth
        spacing: 10

        FormField {
            objectName: row.hostName + "Host"
            width: row.width - portBox.width - row.spacing
            app: row.app
            label: row.hostLabel
            text: row.host
            onTextChanged: row.hostEdited(text)
            onSubmitted: row.form.testConnection()
        }
        Column {
            id: portBox
            width: 120
            spacing: 6
            Text {
                text: row.tr.t("smtp.port")
                color: row.app.theme.textSecondary
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            SpinBox {
                objectName: row.hostName + "Port"
                width: parent.width
                from: row.form.minPort
                to: row.form.maxPort
                editable: true
                value: row.port
                activeFocusOnTab: true
                Accessible.name: row.hostLabel + " " + row.tr.t("smtp.port")
                textFromValue: (value, locale) => String(value)
                onValueModified: row.portEdited(value)
            }
        }
    }
}
