import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame

// The settings address while its pages are still to come: back to the inbox, the themes page,
// and signing out.
Rectangle {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr

    color: app.theme.bgPrimary

    SignOutAction { id: signOut; app: page.app }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: page.tr.t("settings.title")
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: page.app.theme.textPrimary
        }
        Label {
            Layout.fillWidth: true
            visible: page.app.session.email !== ""
            text: page.app.session.email
            color: page.app.theme.textSecondary
        }
        Button {
            objectName: "backToInbox"
            Layout.fillWidth: true
            text: page.tr.t("settings.backToInbox")
            onClicked: page.app.router.navigate("/")
        }
        Button {
            objectName: "openThemes"
            Layout.fillWidth: true
            text: page.tr.t("settings.themes")
            onClicked: page.app.router.navigate("/settings/themes")
        }
        Button {
            objectName: "signOut"
            Layout.fillWidth: true
            text: page.tr.t("auth.logout")
            onClicked: signOut.run()
        }
    }
}
