import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn

// The account of the auth service that the mail server will belong to: create one or log in.
Column {
    id: step

    required property AppServices app
    required property MailServerController controller

    spacing: 14

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: "First, create a Tarvexa account or log in to connect your email server."
        color: step.app.theme.textSecondary
        font.pixelSize: 14
    }

    TabBar {
        id: tabs
        width: parent.width
        currentIndex: step.controller.creatingAccount ? 0 : 1
        background: Rectangle {
            color: step.app.theme.bgSecondary
            radius: 6
        }
        AccountTab {
            objectName: "createAccountTab"
            app: step.app
            text: "Create Account"
            onClicked: step.controller.creatingAccount = true
        }
        AccountTab {
            objectName: "logInTab"
            app: step.app
            text: step.app.catalog.tr.t("auth.logInTab")
            onClicked: step.controller.creatingAccount = false
        }
    }

    FormField {
        objectName: "accountEmail"
        width: parent.width
        app: step.app
        label: step.app.catalog.tr.t("smtp.email")
        text: step.controller.accountEmail
        input.inputMethodHints: Qt.ImhEmailCharactersOnly
        onTextChanged: step.controller.accountEmail = text
        onSubmitted: step.controller.submitAccount()
    }
    FormField {
        objectName: "accountPassword"
        width: parent.width
        app: step.app
        label: step.app.catalog.tr.t("auth.password")
        echoMode: TextInput.Password
        text: step.controller.accountPassword
        onTextChanged: step.controller.accountPassword = text
        onSubmitted: step.controller.submitAccount()
    }
    FormField {
        objectName: "confirmPassword"
        width: parent.width
        visible: step.controller.creatingAccount
        app: step.app
        label: "Confirm Password"
        echoMode: TextInput.Password
        text: step.controller.confirmPassword
        onTextChanged: step.controller.confirmPassword = text
        onSubmitted: step.controller.submitAccount()
    }

    Text {
        objectName: "accountNotice"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        text: step.controller.noticeText
        color: step.app.theme.textPrimary
        font.pixelSize: 13
    }
    ErrorLine {
        objectName: "accountError"
        app: step.app
        text: step.controller.errorText
    }

    PrimaryButton {
        objectName: "accountSubmit"
        width: parent.width
        app: step.app
        text: step.controller.submitLabel
        enabled: !step.controller.busy
        onClicked: step.controller.submitAccount()
    }

    component AccountTab: TabButton {
        id: tab
        required property AppServices app
        activeFocusOnTab: true
        Accessible.name: text
        contentItem: Text {
            text: tab.text
            horizontalAlignment: Text.AlignHCenter
            color: tab.checked ? tab.app.theme.textPrimary : tab.app.theme.textSecondary
            font.pixelSize: 14
            font.weight: tab.checked ? Font.DemiBold : Font.Normal
        }
        background: Rectangle {
            implicitHeight: 38
            radius: 6
            color: tab.checked ? tab.app.theme.bgCard : "transparent"
            border.width: tab.checked ? 1 : 0
            border.color: tab.app.theme.borderPrimary
        }
    }
}
