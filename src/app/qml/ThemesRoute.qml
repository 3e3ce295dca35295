import QtQuick
import Tarvexa.Frame
import Tarvexa.Themes

ThemesPage {
    required property AppServices app

    store: app.theme
    tr: app.catalog.tr
}
