import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Themes

// The themes page with a way back to the settings.
Rectangle {
    id: route

    required property AppServices app

    color: app.theme.bgPrimary

    ThemesPage {
        anchors { fill: parent; topMargin: back.height + 12 }
        store: route.app.theme
        tr: route.app.catalog.tr
    }

    Button {
        id: back
        objectName: "backToSettings"
        anchors { left: parent.left; top: parent.top; margins: 8 }
        text: "← " + route.app.catalog.tr.t("settings.title")
        onClicked: route.app.router.navigate("/settings")
    }
}
