import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Inbox

// The board's header. Wide: system column toggles and the new-message button on the left,
// the agent, search and settings on the right. Narrow: back, settings and write on the left,
// search and the agent on the right.
Rectangle {
    id: header

    required property AppServices app
    required property BoardController board
    readonly property var tr: app.catalog.tr
    readonly property bool signedIn: board.startup.phase === BoardStartup.Ready
    readonly property bool showGroups: signedIn && board.hasBoards
    // The autopilot feed's controller, for the unreviewed count on the lightning button.
    readonly property var autopilot: board.state >= 0 ? board.panels.controller("autopilot") : null

    // Where both wide groups do not fit side by side, the right one takes a second line.
    readonly property bool stacked: wideLeft.visible && wideRight.visible
                                    && wideLeft.implicitWidth + wideRight.implicitWidth + 40 > width

    implicitHeight: stacked ? 92 : 52
    color: app.theme.bgSecondary
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: header.app.theme.borderPrimary }

    RowLayout {
        id: wideLeft
        objectName: "wideLeft"
        visible: !header.board.narrow && header.showGroups
        anchors { left: parent.left; leftMargin: 12; top: parent.top; topMargin: 10 }
        spacing: 8
        HeaderButton { objectName: "toggleSpam"; app: header.app; text: header.tr.t("inbox.spam"); active: header.board.systemColumns.showSpam
            title: header.tr.t(active ? "inbox.hideSpam" : "inbox.showSpam"); onClicked: header.board.systemColumns.toggle("spam") }
        HeaderButton { objectName: "toggleTrash"; app: header.app; text: header.tr.t("inbox.trash"); active: header.board.systemColumns.showTrash
            title: header.tr.t(active ? "inbox.hideTrash" : "inbox.showTrash"); onClicked: header.board.systemColumns.toggle("trash") }
        HeaderButton { objectName: "toggleDrafts"; app: header.app; text: header.tr.t("inbox.drafts"); active: header.board.systemColumns.showDrafts
            badge: header.board.draftsCount
            title: header.tr.t(active ? "inbox.hideDrafts" : "inbox.showDrafts"); onClicked: header.board.systemColumns.toggle("drafts") }
        HeaderButton { objectName: "newEmail"; app: header.app; text: header.tr.t("inbox.newEmail"); active: header.board.panels.composingNew
            title: header.tr.t("inbox.composeNewEmail"); onClicked: header.board.panels.startNewEmail() }
    }

    RowLayout {
        id: wideRight
        objectName: "wideRight"
        visible: !header.board.narrow && header.signedIn
        anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: header.stacked ? 50 : 10 }
        spacing: 8
        HeaderButton { objectName: "toggleComplete"; visible: header.showGroups; app: header.app; text: header.tr.t("inbox.complete"); active: header.board.systemColumns.showComplete
            title: header.tr.t(active ? "inbox.hideComplete" : "inbox.showComplete"); onClicked: header.board.systemColumns.toggle("complete") }
        HeaderButton { objectName: "toggleSent"; visible: header.showGroups; app: header.app; text: header.tr.t("inbox.sent"); active: header.board.systemColumns.showSent
            title: header.tr.t(active ? "inbox.hideSent" : "inbox.showSent"); onClicked: header.board.systemColumns.toggle("sent") }
        HeaderButton { objectName: "chatButton"; visible: header.showGroups; app: header.app; text: "✦"; active: header.board.panels.chatOpen
            badge: header.board.suggestions.count
            title: header.tr.t("inbox.openChat"); onClicked: header.board.panels.toggleChat() }
        Item {
            visible: header.showGroups
            implicitWidth: voice.implicitWidth; implicitHeight: voice.implicitHeight
            HoverHandler { id: voiceHover }
            ToolTip.visible: voiceHover.hovered
            ToolTip.text: header.tr.t("inbox.voiceNotSupported")
            HeaderButton { id: voice; objectName: "voiceButton"; app: header.app; image: "../icons/microphone.svg"; enabled: false }
        }
        HeaderButton { objectName: "autopilotButton"; app: header.app; text: "⚡"; visible: header.showGroups && header.board.startup.autopilotEnabled
            badge: header.autopilot ? header.autopilot.unreviewedCount : 0
            active: header.board.panels.activityOpen; title: header.tr.t("inbox.autopilotActivity"); onClicked: header.board.panels.toggleActivity() }
        HeaderButton { objectName: "filterButton"; visible: header.showGroups; app: header.app; text: header.tr.t("filter.search"); active: header.board.panels.filterOpen
            title: header.board.panels.filterOpen ? header.tr.t("filter.close") : header.tr.t("filter.search")
            onClicked: header.board.panels.toggleFilter() }
        HeaderButton { objectName: "settingsButton"; app: header.app; text: "⚙"; title: header.tr.t("settings.title")
            onClicked: header.board.openSettings() }
    }

    RowLayout {
        objectName: "narrowLeft"
        visible: header.board.narrow && header.signedIn
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 6
        HeaderButton { objectName: "backButton"; app: header.app; text: "←"; visible: header.board.panels.backVisible
            title: header.tr.t("common.back"); onClicked: header.board.panels.goBack() }
        HeaderButton { objectName: "narrowSettingsButton"; app: header.app; text: "⚙"; title: header.tr.t("settings.title"); onClicked: header.board.openSettings() }
        HeaderButton { objectName: "writeButton"; visible: header.showGroups; app: header.app; text: header.tr.t("inbox.write"); title: header.tr.t("inbox.composeNewEmail")
            onClicked: header.board.panels.startNewEmail() }
    }

    RowLayout {
        objectName: "narrowRight"
        visible: header.board.narrow && header.showGroups
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 6
        HeaderButton { objectName: "narrowFilterButton"; app: header.app; text: "⌕"; active: header.board.panels.filterOpen
            title: header.board.panels.filterOpen ? header.tr.t("filter.close") : header.tr.t("filter.search")
            onClicked: header.board.panels.toggleFilter() }
        HeaderButton {
            id: narrowChat
            objectName: "narrowChatButton"
            app: header.app; text: "✦"; active: header.board.panels.chatOpen; badge: header.board.suggestions.count
            title: header.tr.t("inbox.openChat"); onClicked: header.board.panels.toggleChat()
            Rectangle {
                id: minimisedDot
                visible: header.board.panels.chatOpen && header.board.panels.chatMinimized
                anchors { left: parent.left; top: parent.top }
                width: 8; height: 8; radius: 4
                color: header.app.theme.accentPrimary
                SequentialAnimation on opacity {
                    // By id: inside the animation `parent` is not the dot, and the pulse never stopped.
                    running: minimisedDot.visible; loops: Animation.Infinite
                    NumberAnimation { to: 0.3; duration: 600 }
                    NumberAnimation { to: 1; duration: 600 }
                }
            }
        }
        HeaderButton { objectName: "narrowAutopilotButton"; app: header.app; text: "⚡"; visible: header.board.startup.autopilotEnabled
            badge: header.autopilot ? header.autopilot.unreviewedCount : 0
            active: header.board.panels.activityOpen; title: header.tr.t("inbox.autopilotActivity"); onClicked: header.board.panels.toggleActivity() }
        HeaderButton { app: header.app; image: "../icons/microphone.svg"; enabled: false; title: header.tr.t("inbox.voiceNotSupported") }
    }
}
