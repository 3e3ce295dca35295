import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame

// Said once, where the user sees it: without a keychain that can be used the sign-in ends with
// the program, and why (refused or missing). Closed, it stays closed for the rest of the run.
Rectangle {
    id: banner

    required property AppServices app
    property bool dismissed: false

    objectName: "sessionNotKeptBanner"
    visible: app.session.memoryOnly && app.session.signedIn && !dismissed
    height: visible ? row.implicitHeight + 16 : 0
    color: app.theme.bgSecondary

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: banner.app.catalog.tr.t(banner.app.session.memoryOnlyTextKey || "auth.sessionNotKept")
            wrapMode: Text.Wrap
            color: banner.app.theme.textPrimary
        }
        ToolButton {
            objectName: "dismissSessionNotice"
            text: "✕"
            Accessible.name: banner.app.catalog.tr.t("common.close")
            onClicked: banner.dismissed = true
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: banner.app.theme.borderPrimary }
}
