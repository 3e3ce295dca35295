import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Compose

// The compose view as a panel shows it, between other controls of the window as the board has
// them; `showView` takes it away and brings it back, as moving the detail pane does.
Window {
    id: host

    required property AppServices app
    required property ComposeForm form
    property bool showView: true

    width: 760
    height: 620
    visible: true
    color: app.theme.bgPrimary

    Button {
        objectName: "beforeView"
        width: 10
        height: 10
    }

    Loader {
        anchors.fill: parent
        anchors.margins: 12
        active: host.showView
        sourceComponent: Component {
            ComposeFormView {
                objectName: "composeView"
                focus: true
                app: host.app
                form: host.form
            }
        }
    }

    Button {
        objectName: "afterView"
        anchors { right: parent.right; bottom: parent.bottom }
        width: 10
        height: 10
    }
}
