import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Shell
import Tarvexa.SignIn

// The sign-in page ("/login"). Nothing shows until the controller knows that no one is signed
// in; with a session it leaves for the return route instead.
Item {
    id: page

    required property AppServices app

    // The sandbox of the offline demo is running; the program restarts itself with this
    // configuration.
    signal demoReady(var config)

    LoginController {
        id: login
        objectName: "loginController"
        auth: page.app.auth
        router: page.app.router
        sessionStorage: page.app.sessionStorage
        servicesConfigured: page.app.servicesConfigured
    }
    Component.onCompleted: login.start()

    Rectangle {
        anchors.fill: parent
        color: page.app.theme.bgPrimary
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: login.ready
        contentHeight: Math.max(height, content.implicitHeight + 96)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroller.width - 48, 400)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(48, (scroller.height - implicitHeight) / 2)
            spacing: 28

            Column {
                width: parent.width
                spacing: 12
                Wordmark {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    objectName: "tagline"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Emails done right."
                    color: page.app.theme.textSecondary
                    font.pixelSize: 16
                }
            }

            DemoOffer {
                width: parent.width
                visible: !page.app.servicesConfigured
                app: page.app
                onDemoReady: config => page.demoReady(config)
            }

            Loader {
                objectName: "mailServerLoader"
                width: parent.width
                active: page.app.servicesConfigured && login.mailServerShown
                visible: active
                sourceComponent: MailServerConnect {
                    app: page.app
                    onBack: login.showProviders()
                }
            }

            Column {
                objectName: "providerChoices"
                width: parent.width
                visible: page.app.servicesConfigured && !login.mailServerShown
                spacing: 12

                Text {
                    objectName: "intro"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Connect your email account to start using Tarvexa, or simply login if you have been here before."
                    color: page.app.theme.textSecondary
                    font.pixelSize: 14
                    lineHeight: 1.3
                }
                ErrorLine {
                    objectName: "loginError"
                    app: page.app
                    text: login.errorText
                }
                Item { width: 1; height: 4 }
                ProviderButton {
                    objectName: "gmail"
                    width: parent.width
                    app: page.app
                    text: "Login with Gmail"
                    iconSource: page.app.shell.assetUrl("/assets/integration_icons/gmail.svg")
                    buttonEnabled: !login.busy
                    onClicked: login.signInWithGoogle()
                }
                ProviderButton {
                    objectName: "outlook"
                    width: parent.width
                    app: page.app
                    text: "Login with Outlook"
                    iconSource: page.app.shell.assetUrl("/assets/integration_icons/outlook.svg")
                    buttonEnabled: !login.busy
                    onClicked: login.signInWithMicrosoft()
                }
                ProviderButton {
                    objectName: "yahoo"
                    width: parent.width
                    app: page.app
                    text: "Login with Yahoo"
                    iconSource: page.app.shell.assetUrl("/assets/integration_icons/yahoo.svg")
                    buttonEnabled: false
                    tooltip: page.app.catalog.tr.t("integrations.notAvailableInBeta")
                }
                ProviderButton {
                    objectName: "smtp"
                    width: parent.width
                    app: page.app
                    text: "Login with SMTP/IMAP"
                    iconSource: page.app.shell.assetUrl("/assets/integration_icons/smtp.svg")
                    onClicked: login.showMailServer()
                }
            }

            Column {
                objectName: "legalFooter"
                width: parent.width
                spacing: 6
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Legal"
                    color: page.app.theme.textMuted
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16
                    ExternalLink {
                        objectName: "privacyLink"
                        shell: page.app.shell
                        href: page.app.privacyPolicyUrl
                        text: "Privacy Policy"
                        color: page.app.theme.textSecondary
                        font.pixelSize: 12
                        Accessible.name: text
                    }
                    ExternalLink {
                        objectName: "termsLink"
                        shell: page.app.shell
                        href: page.app.termsOfServiceUrl
                        text: "Terms of Service"
                        color: page.app.theme.textSecondary
                        font.pixelSize: 12
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
