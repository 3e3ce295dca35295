import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// The main page. Until the board's columns exist it shows who is signed in.
Rectangle {
    id: page

    required property AppServices app

    color: app.theme.bgPrimary
    Behavior on color { ColorAnimation { duration: page.app.theme.transitionDuration } }

    BoardStartup {
        id: startup
        app: page.app
    }
    Component.onCompleted: startup.start()

    Image {
        anchors.centerIn: parent
        visible: startup.phase === BoardStartup.Checking
        source: page.app.shell.assetUrl("/app-icon.png")
        width: 72
        height: 72
        Accessible.name: "Tarvexa"
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        visible: startup.phase === BoardStartup.Ready || startup.phase === BoardStartup.SetupRequired

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: startup.phase === BoardStartup.SetupRequired ? "Setup required" : page.app.catalog.tr.t("inbox.title")
            color: page.app.theme.textPrimary
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: startup.userId
            color: page.app.theme.textSecondary
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.app.catalog.tr.t("auth.logout")
            onClicked: startup.signOut()
        }
    }
}
