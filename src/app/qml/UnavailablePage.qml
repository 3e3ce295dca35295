import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// A valid address whose page is not part of this build yet.
Item {
    id: page

    required property AppServices app

    Column {
        anchors.centerIn: parent
        spacing: 12
        Label {
            text: page.app.router.path
            color: page.app.theme.textPrimary
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Label {
            text: page.app.catalog.tr.t("common.pageUnavailable")
            color: page.app.theme.textSecondary
        }
        Button {
            text: page.app.catalog.tr.t("common.back")
            onClicked: page.app.router.navigate("/")
        }
    }
}
