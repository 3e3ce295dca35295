import QtQuick
import Tarvexa.Frame
import Tarvexa.Compose

// The compose view as a panel shows it; `showView` takes it away and brings it back, as moving
// the detail pane does.
Window {
    id: host

    required property AppServices app
    required property ComposeForm form
    property bool showView: true

    width: 760
    height: 620
    visible: true
    color: app.theme.bgPrimary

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
}
