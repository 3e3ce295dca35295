import QtQuick
import Tarvexa.Frame

Window {
    id: host
    required property SyncProgressStore sync
    width: 420
    height: 260
    visible: true
    color: "#f3f4f6"
    SyncProgressPanel {
        objectName: "panel"
        sync: host.sync
        signedIn: true
    }
}
