import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// One quiet line while the services cannot be reached; the board keeps what it shows.
Rectangle {
    id: line

    required property AppServices app
    required property OfflineWatch watch
    readonly property var tr: app.catalog.tr

    objectName: "offlineLine"
    visible: watch.offline
    width: Math.min(parent ? parent.width - 16 : 480, row.implicitWidth + 24)
    height: row.implicitHeight + 12
    radius: height / 2
    color: app.theme.bgCard
    border.color: app.theme.borderPrimary

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Label {
            objectName: "offlineText"
            anchors.verticalCenter: parent.verticalCenter
            text: line.watch.secondsToRetry > 0
                  ? line.tr.t("inbox.offlineRetrying", { seconds: line.watch.secondsToRetry })
                  : line.tr.t("inbox.offlineTrying")
            color: line.app.theme.textSecondary
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Button {
            objectName: "offlineTryNow"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: line.tr.t("inbox.tryNow")
            font.pixelSize: 12
            enabled: line.watch.secondsToRetry > 0
            onClicked: line.watch.tryNow()
        }
    }
}
