import QtQuick
import Tarvexa.Shell
import Tarvexa.HtmlView

// An HTML e-mail body, rendered apart from the program: no script, no navigation, links go
// through the outside-link rule. As tall as its content, so entries stack in one scrolling
// page; collapsed, it shows the first 300 px with an optional fade over the bottom edge.
Item {
    id: root

    property string html
    property ShellBridge shellBridge
    property bool collapsed: false
    property bool fade: true
    // Above this the body scrolls inside its own view (0: never), so that a long newsletter
    // is not painted as one surface as tall as the whole mail.
    property real maxHeight: 0
    readonly property int collapsedHeight: 300
    readonly property int fadeHeight: 60
    readonly property alias contentHeight: host.contentHeight
    readonly property alias ready: host.ready
    // A clicked link whose text names another host waits here until the user opens or drops it.
    readonly property alias pendingLink: host.pendingLink
    readonly property alias pendingShownHost: host.pendingShownHost
    function openPendingLink() { host.openPendingLink() }
    function dropPendingLink() { host.dropPendingLink() }
    // Whether collapsing hides part of the content.
    readonly property bool overflowing: collapsed && host.contentHeight > collapsedHeight

    signal linkActivated(string href, string decision)

    implicitHeight: collapsed ? Math.min(host.contentHeight, collapsedHeight)
                              : maxHeight > 0 ? Math.min(host.contentHeight, maxHeight) : host.contentHeight
    clip: true

    HtmlViewHost {
        id: host
        width: root.width
        height: root.height
        html: root.html
        shellBridge: root.shellBridge
        maxViewHeight: root.collapsed ? root.collapsedHeight : root.maxHeight
        onLinkActivated: (href, decision) => root.linkActivated(href, decision)
    }

    Rectangle {
        objectName: "fade"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.fadeHeight
        visible: root.overflowing && root.fade
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 1; color: "#ffffff" }
        }
    }
}
