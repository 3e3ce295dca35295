import QtQuick
import Tarvexa.Frame
import Tarvexa.Themes

// The theme page inside the settings frame.
ThemesPage {
    required property AppServices app

    store: app.theme
    tr: app.catalog.tr
}
