import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Viewer

// Says where a downloaded attachment went, or why it could not be saved.
Rectangle {
    id: notice

    required property AppServices app
    required property OpenConversation conversation
    property string message
    property bool failed: false

    objectName: "downloadNotice"
    visible: message !== ""
    width: Math.min(label.implicitWidth + 32, parent ? parent.width - 32 : 400)
    height: label.implicitHeight + 16
    radius: 8
    color: failed ? app.theme.bgRed : app.theme.bgSecondary
    border.color: failed ? app.theme.borderRed : app.theme.borderPrimary

    Label {
        id: label
        anchors.centerIn: parent
        width: parent.width - 32
        wrapMode: Text.Wrap
        text: notice.message
        color: notice.failed ? notice.app.theme.textRed : notice.app.theme.textPrimary
    }
    Timer { id: hide; interval: 5000; onTriggered: notice.message = "" }
    Connections {
        target: notice.conversation
        function onDownloadFinished(path) {
            notice.failed = false
            notice.message = notice.app.catalog.tr.t("viewer.downloaded", { path: path })
            hide.restart()
        }
        function onDownloadFailed(reason) {
            notice.failed = true
            notice.message = notice.app.catalog.tr.t("viewer.downloadFailed", { reason: reason })
            hide.restart()
        }
    }
}
