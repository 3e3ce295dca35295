import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame

// A card in place of the board that says what is wrong and what can be done: try again now
// (while a retry is pending it says so) and sign out.
Rectangle {
    id: notice

    required property AppServices app
    property string title
    property string body
    // Shown with "Try again" when set.
    property RetryBackoff retry: null
    property bool offerSignOut: true
    readonly property var tr: app.catalog.tr

    signal tryAgain()
    signal signOut()

    width: Math.min(parent ? parent.width - 32 : 420, 440)
    height: content.implicitHeight + 48
    radius: 10
    color: app.theme.bgCard
    border.color: retry ? app.theme.borderRed : app.theme.borderPrimary

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 24 }
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: notice.title
            font.pixelSize: 17
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: notice.app.theme.textPrimary
        }
        Label {
            objectName: "noticeBody"
            Layout.fillWidth: true
            text: notice.body
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: notice.retry ? notice.app.theme.textRed : notice.app.theme.textSecondary
        }
        Label {
            Layout.fillWidth: true
            visible: notice.retry !== null && notice.retry.pending
            text: notice.tr.t("inbox.retryingSoon")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12
            color: notice.app.theme.textSecondary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            Button {
                objectName: "tryAgainButton"
                visible: notice.retry !== null
                text: notice.tr.t("common.tryAgain")
                onClicked: notice.tryAgain()
            }
            Button {
                objectName: "signOutButton"
                visible: notice.offerSignOut
                text: notice.tr.t("auth.logout")
                onClicked: notice.signOut()
            }
        }
    }
}
