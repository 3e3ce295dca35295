import QtQuick
import Tarvexa.Frame
import Tarvexa.SignIn

// Shown instead of the sign-in choices when no outside service is configured: the program can
// still be tried against the local sandbox.
Column {
    id: offer

    required property AppServices app

    signal demoReady(var config)

    spacing: 14

    DemoLauncher {
        id: launcher
        onDemoReady: config => offer.demoReady(config)
    }

    Text {
        objectName: "noServiceTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "No service is configured"
        color: offer.app.theme.textPrimary
        font.pixelSize: 17
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Tarvexa has no backend or sign-in service to talk to. Set them in the configuration "
              + "file, or try Tarvexa offline against the local sandbox with its demo mailbox."
        color: offer.app.theme.textSecondary
        font.pixelSize: 14
    }
    PrimaryButton {
        objectName: "startDemoButton"
        width: 220
        anchors.horizontalCenter: parent.horizontalCenter
        app: offer.app
        text: launcher.starting ? "Starting the demo..." : "Start the offline demo"
        enabled: !launcher.starting
        onClicked: launcher.start()
    }
    Text {
        objectName: "demoError"
        width: parent.width
        visible: launcher.errorText.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: launcher.errorText
        color: offer.app.theme.textRed
        font.pixelSize: 13
    }
}
