import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn

// The mail-server sign-in of a password account: the account first, then its servers.
Column {
    id: page

    required property AppServices app

    signal back()

    spacing: 20

    MailServerController {
        id: mail
        objectName: "mailServerController"
        auth: page.app.auth
        backend: page.app.backend
        router: page.app.router
        storage: page.app.sessionStorage
    }
    Component.onCompleted: mail.start()

    AccountStep {
        width: parent.width
        visible: mail.step === MailServerController.Account
        app: page.app
        controller: mail
    }
    ServerStep {
        width: parent.width
        visible: mail.step === MailServerController.Server
        app: page.app
        form: mail.server
    }

    Button {
        id: backButton
        objectName: "mailServerBack"
        text: "← " + page.app.catalog.tr.t("common.back")
        flat: true
        activeFocusOnTab: true
        Accessible.name: page.app.catalog.tr.t("common.back")
        onClicked: page.back()
        contentItem: Text {
            text: backButton.text
            color: page.app.theme.textSecondary
            font.pixelSize: 14
        }
        background: Item {}
    }
}
