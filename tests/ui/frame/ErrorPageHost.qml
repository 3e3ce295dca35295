import QtQuick
import Tarvexa.Frame

Window {
    id: host
    required property Router router
    required property var catalog
    width: 800
    height: 600
    visible: true
    color: "#ffffff"
    ErrorPage {
        objectName: "page"
        anchors.fill: parent
        status: host.router.status
        message: host.router.errorMessage
        path: host.router.path
        tr: host.catalog.tr
    }
}
