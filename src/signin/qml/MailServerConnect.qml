import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn

// The mail-server sign-in of a password account: the account first, then its servers.
Column {
    id: form

    required property AppServices app

    signal back()

    spacing: 20

    MailServerController {
        id: mail
        objectName: "mailServerController"
        auth: form.app.auth
        backend: form.app.backend
        router: form.app.router
    }
    Component.onCompleted: mail.start()

    AccountStep {
        width: parent.width
        visible: mail.step === MailServerController.Account
        app: form.app
        controller: mail
    }
    ServerStep {
        width: parent.width
        visible: mail.step === MailServerController.Server
        app: form.app
        controller: mail
    }

    Button {
        id: backButton
        objectName: "mailServerBack"
        text: "← " + form.app.catalog.tr.t("common.back")
        flat: true
        activeFocusOnTab: true
        Accessible.name: form.app.catalog.tr.t("common.back")
        onClicked: form.back()
        contentItem: Text {
            text: backButton.text
            color: form.app.theme.textSecondary
            font.pixelSize: 14
        }
        background: Item {}
    }
}
