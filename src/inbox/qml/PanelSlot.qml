import QtQuick
import Tarvexa.Frame

// Where a panel plugs into the board: loads the view registered for the slot while shown and
// hands it the app services and the panel state, nothing of the page.
Loader {
    id: slot

    required property AppServices app
    required property PanelState panels
    required property string slotName

    active: visible
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 175 } }

    onActiveChanged: load()
    Component.onCompleted: load()
    function load() {
        if (active && app.panels)
            setSource(app.panels.urlFor(slotName), { app: slot.app, panels: slot.panels })
    }
}
