import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Shell
import Tarvexa.SignIn

// The end of an OAuth sign-in ("/auth/callback"): a spinner while the steps run, an error view
// when they fail.
Item {
    id: page

    required property AppServices app

    AuthCallbackController {
        id: callback
        objectName: "callbackController"
        auth: page.app.auth
        backend: page.app.backend
        router: page.app.router
        sessionStorage: page.app.sessionStorage
    }
    Component.onCompleted: callback.start()

    Rectangle {
        anchors.fill: parent
        color: page.app.theme.bgPrimary
    }

    Column {
        objectName: "completingView"
        anchors.centerIn: parent
        spacing: 16
        visible: !callback.failed

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: !callback.failed
            palette.dark: page.app.theme.textSecondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Completing sign in..."
            color: page.app.theme.textSecondary
            font.pixelSize: 15
        }
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: callback.failed

        Text {
            objectName: "errorHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Authentication Error"
            color: page.app.theme.textRed
            font.pixelSize: 22
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
        Text {
            objectName: "errorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: callback.errorText
            color: page.app.theme.textSecondary
            font.pixelSize: 14
        }
        ExternalLink {
            objectName: "tryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            shell: page.app.shell
            href: "/login"
            target: ""
            text: page.app.catalog.tr.t("auth.tryAgainLink")
            color: page.app.theme.accentBlue
            font.pixelSize: 14
            activeFocusOnTab: true
            Accessible.name: text
            Keys.onReturnPressed: page.app.router.navigate("/login")
            onNavigate: href => page.app.router.navigate(href)
        }
    }
}
