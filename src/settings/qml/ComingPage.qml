import QtQuick
import Tarvexa.Frame
import Tarvexa.Settings

// A settings page that is not built yet: its name and a short note, inside the frame.
Item {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr
    property SettingsFrameController frame: SettingsFrameController { app: page.app }

    Column {
        width: parent.width
        spacing: 8

        Text {
            objectName: "comingTitle"
            text: page.tr.t(page.frame.titleKey)
            color: page.app.theme.textPrimary
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "comingNote"
            width: parent.width
            text: page.tr.t("settings.comingSoon")
            color: page.app.theme.textSecondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
