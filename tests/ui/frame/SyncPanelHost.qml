import QtQuick
import Tarvexa.Frame

Window {
    id: host
    required property SyncProgressStore sync
    required property var catalog
    width: 420
    height: 260
    visible: true
    color: "#f3f4f6"
    SyncProgressPanel {
        objectName: "panel"
        sync: host.sync
        tr: host.catalog.tr
        signedIn: true
    }
}
