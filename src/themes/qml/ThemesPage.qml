import QtQuick
import Tarvexa.Themes

// The theme page of the settings: a grid of the twelve themes; a click applies one and stores it.
Item {
    id: page

    required property ThemeStore store
    // The catalog's `tr` object (anything with `t(key)`) or a function of the key; without one
    // the page shows its English texts.
    property var tr: null
    property ThemesPageController controller: ThemesPageController {}
    // The grid narrows with the window, not with the content area.
    property real windowWidth: Window.width
    readonly property bool narrow: controller.isNarrow(windowWidth)
    readonly property int columns: controller.columnsFor(windowWidth)

    function text(key) {
        if (!tr)
            return controller.englishText(key)
        return typeof tr === "function" ? tr(key) : tr.t(key)
    }

    Binding {
        target: page.controller
        property: "store"
        value: page.store
    }

    Component.onCompleted: controller.load()

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 24

            Column {
                width: parent.width
                spacing: 8

                Text {
                    objectName: "themesTitle"
                    text: page.text("themes.title")
                    color: page.store.textPrimary
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    Behavior on color { ColorAnimation { duration: page.store.transitionDuration } }
                }
                Text {
                    width: parent.width
                    text: page.text("themes.description")
                    color: page.store.textSecondary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    Behavior on color { ColorAnimation { duration: page.store.transitionDuration } }
                }
            }

            Grid {
                id: grid
                objectName: "themeGrid"
                width: parent.width
                columns: page.columns
                spacing: 16

                Repeater {
                    model: page.controller.cards
                    ThemeCard {
                        required property var modelData
                        objectName: "themeCard_" + modelData.id
                        width: (grid.width - (grid.columns - 1) * grid.spacing) / grid.columns
                        store: page.store
                        themeId: modelData.id
                        swatches: modelData.swatches
                        name: page.text(modelData.nameKey)
                        description: page.text(modelData.descriptionKey)
                        current: page.store.currentTheme === modelData.id
                        narrow: page.narrow
                        onChosen: page.controller.choose(themeId)
                    }
                }
            }
        }
    }
}
