import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox
import Tarvexa.Live

// The inbox board: header, then the row of columns (wide) or one column under a tab row
// (narrow). Everything it shows comes from the BoardPage controller and its parts.
Rectangle {
    id: page

    required property AppServices app
    readonly property alias board: controller
    readonly property var tr: app.catalog.tr
    readonly property bool hasSetupView: app.panels !== null && app.panels.urlFor("setup").toString().length > 0

    color: app.theme.bgPrimary
    Behavior on color { ColorAnimation { duration: page.app.theme.transitionDuration } }

    BoardController {
        id: controller
        app: page.app
        narrow: page.width <= 480
        rowWidth: body.width
    }
    Component.onCompleted: controller.start()

    // Retries wait while nobody can see the window.
    Binding { target: controller.startup.retry; property: "paused"; value: !page.Window.window || !page.Window.window.visible }
    Binding { target: controller.loader.retry; property: "paused"; value: !page.Window.window || !page.Window.window.visible }

    // Changes made elsewhere (new mail, another device) arrive through the user's notification
    // row; focus and visibility re-read the board as well.
    NotificationFeed {
        id: feed
        session: page.app.auth
        onEmailsChanged: controller.refreshBoards()
        onSubscriptionStatus: status => offline.liveStatus(status)
        onSuggestionsChanged: controller.suggestions.recount()
        // The backend moved the suggestion focus or its buttons; the chat follows while open.
        onUserStateVersionChanged: { const chat = controller.panels.controller("chat"); if (chat && chat.suggestions) chat.suggestions.userStateVersion = userStateVersion }
        // The autopilot feed re-reads its count, and its list while open.
        onAutopilotVersionChanged: { const feed = controller.panels.controller("autopilot"); if (feed) feed.autopilotVersion = autopilotVersion }
    }
    Binding {
        target: controller.state >= 0 ? controller.panels.controller("autopilot") : null
        property: "enabled"
        value: controller.startup.autopilotEnabled
    }
    Connections {
        target: controller.loader
        function onNotificationsWanted() { feed.subscribeNotifications(controller.userId) }
        function onRefreshed() { offline.refreshSucceeded() }
        function onRefreshFailed(unreachable) { offline.refreshFailed(unreachable) }
    }
    OfflineWatch {
        id: offline
        objectName: "offlineWatch"
        onRefreshWanted: controller.refreshBoards()
    }
    WindowActivity {
        window: page.Window.window
        feed: feed
        userId: controller.userId
        onRefreshRequested: (recountAfterRefresh) => controller.refreshFromWindow(recountAfterRefresh)
    }

    // Back closes the topmost panel: Escape, and the mouse's back button anywhere on the board.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: controller.panels.backVisible && !controller.movePicker.open
        onActivated: controller.panels.goBack()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: controller.panels.goBack()
    }
    // Ctrl+F and "/" go to the search field (a text field with the focus keeps its "/").
    Shortcut {
        sequences: [StandardKey.Find]
        enabled: controller.state === BoardController.Ready && controller.panels.controller("search") !== null
        onActivated: controller.panels.controller("search").focusSearch()
    }
    Shortcut {
        sequence: "/"
        enabled: controller.state === BoardController.Ready && controller.panels.controller("search") !== null
        onActivated: controller.panels.controller("search").focusSearch()
    }

    Image {
        objectName: "checkingSplash"
        anchors.centerIn: parent
        visible: controller.state === BoardController.Checking
        source: page.app.shell ? page.app.shell.assetUrl("/app-icon.png") : ""
        width: 72
        height: 72
        Accessible.name: "Tarvexa"
    }

    StateNotice {
        objectName: "unreachableState"
        anchors.centerIn: parent
        visible: controller.state === BoardController.Unreachable
        app: page.app
        title: page.tr.t("inbox.cannotReach")
        body: controller.startup.failureKey !== "" ? page.tr.t(controller.startup.failureKey) : ""
        retry: controller.startup.retry
        onTryAgain: controller.startup.retryNow()
        onSignOut: controller.startup.signOut()
    }

    // The first run fills the "setup" slot; a program built without it says what is missing.
    PanelSlot {
        objectName: "setupSlot"
        anchors.fill: parent
        visible: controller.state === BoardController.Setup && page.hasSetupView
        app: page.app
        panels: controller.panels
        slotName: "setup"
    }
    Connections {
        // Read again on every state change: the controllers exist once the page has its app.
        target: controller.state >= 0 ? controller.panels.controller("setup") : null
        ignoreUnknownSignals: true
        function onSetupCompleted() { controller.setupComplete() }
        function onBoardsForReviewWanted() { controller.loadBoardsForReview() }
    }

    StateNotice {
        objectName: "setupRequired"
        anchors.centerIn: parent
        visible: controller.state === BoardController.Setup && !page.hasSetupView
        app: page.app
        title: page.tr.t("inbox.setupRequired")
        body: page.tr.t("inbox.setupRequiredDesc")
        onSignOut: controller.startup.signOut()
    }

    BoardHeader {
        id: header
        objectName: "boardHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: controller.state !== BoardController.Checking && controller.state !== BoardController.Setup
                 && controller.state !== BoardController.Unreachable
        app: page.app
        board: controller
    }

    BoardTabs {
        id: tabs
        objectName: "boardTabs"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        visible: controller.narrow && controller.state === BoardController.Ready && !controller.panels.filterOpen
                 && !controller.panels.searchActive && !controller.panels.detailOpen
        height: visible ? 44 : 0
        app: page.app
        board: controller
    }

    // The chat as a sheet takes the window's bottom half; the board keeps the top half.
    readonly property bool chatSheetShown: controller.state === BoardController.Ready && controller.panels.chatOpen
                                           && !controller.panels.chatMinimized && controller.panels.chatPlacement === "sheet"

    // The filter: under the header, above the row, in the wide layout; the whole page below
    // the header in the narrow one.
    PanelSlot {
        id: filterSlot
        objectName: "filterSlot"
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; margins: controller.narrow ? 0 : 8 }
        height: controller.narrow ? page.height - header.height : (item ? item.implicitHeight : 0)
        z: 6
        visible: controller.state === BoardController.Ready && controller.panels.filterOpen
        app: page.app
        panels: controller.panels
        slotName: "filter"
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        anchors.margins: 8
        anchors.topMargin: 8 + (filterSlot.visible && !controller.narrow ? filterSlot.height + 8 : 0)
        anchors.bottomMargin: 8 + (page.chatSheetShown ? page.height / 2 : 0)
        visible: header.visible

        BoardSkeleton {
            anchors.fill: parent
            visible: controller.state === BoardController.Loading
            app: page.app
            columnCount: controller.narrow ? 1 : 4
        }

        StateNotice {
            objectName: "loadErrorCard"
            anchors.centerIn: parent
            visible: controller.state === BoardController.Failed
            app: page.app
            title: page.tr.t("inbox.loadFailed")
            body: controller.loader.loadErrorKey !== "" ? page.tr.t(controller.loader.loadErrorKey) : ""
            retry: controller.loader.retry
            offerSignOut: false
            onTryAgain: controller.loader.retryNow()
        }

        OfflineLine {
            anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 8 }
            z: 2
            app: page.app
            watch: offline
        }

        BoardRow {
            objectName: "boardRow"
            anchors.fill: parent
            visible: controller.state === BoardController.Ready && !(controller.narrow && controller.panels.detailOpen)
            app: page.app
            board: controller
        }

        // The chat: at the row's end, over its right edge, or as a bottom sheet when narrow.
        PanelSlot {
            objectName: "chatSlot"
            anchors.fill: parent
            z: 4
            visible: controller.state === BoardController.Ready && controller.panels.chatOpen
            app: page.app
            panels: controller.panels
            slotName: "chat"
        }

        // The narrow layout shows a search's results full screen, with the same cards.
        PanelSlot {
            objectName: "narrowResults"
            anchors.fill: parent
            z: 3
            visible: controller.narrow && controller.state === BoardController.Ready && controller.panels.searchActive
                     && !controller.panels.filterOpen && !controller.panels.detailOpen
            app: page.app
            panels: controller.panels
            slotName: "results"
        }

        // The narrow layout shows the open e-mail or the new message full screen.
        PanelSlot {
            objectName: "narrowDetail"
            anchors.fill: parent
            visible: controller.narrow && controller.state === BoardController.Ready && controller.panels.detailOpen
            app: page.app
            panels: controller.panels
            slotName: "detail"
        }
    }

    // Notices of the panels over the board (an unsent message kept from an earlier run).
    PanelSlot {
        objectName: "noticeSlot"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: Math.min(560, parent.width - 32)
        height: item ? item.implicitHeight : 0
        z: 5
        visible: controller.state === BoardController.Ready
        app: page.app
        panels: controller.panels
        slotName: "notice"
    }

    // The autopilot feed over the whole page while open: backdrop, panel or bottom sheet.
    PanelSlot {
        objectName: "autopilotSlot"
        anchors.fill: parent
        z: 6
        visible: controller.state === BoardController.Ready && controller.panels.activityOpen
        app: page.app
        panels: controller.panels
        slotName: "autopilot"
    }

    DragLayer {
        objectName: "dragLayer"
        anchors.fill: parent
        z: 10
        app: page.app
        board: controller
    }

    MovePickerSheet {
        objectName: "movePicker"
        anchors.fill: parent
        z: 11
        app: page.app
        board: controller
    }
}
