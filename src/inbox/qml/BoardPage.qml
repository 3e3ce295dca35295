import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox
import Tarvexa.Live

// The inbox board: header, then the row of columns (wide) or one column under a tab row
// (narrow). Everything it shows comes from the BoardPage controller.
Rectangle {
    id: page

    required property AppServices app
    readonly property alias board: controller

    color: app.theme.bgPrimary
    Behavior on color { ColorAnimation { duration: page.app.theme.transitionDuration } }

    BoardController {
        id: controller
        app: page.app
        narrow: page.width <= 480
        rowWidth: body.width
    }
    Component.onCompleted: controller.start()

    // Changes made elsewhere (new mail, another device) arrive through the user's notification
    // row; focus and visibility re-read the board as well.
    NotificationFeed {
        id: feed
        session: page.app.auth
        onEmailsChanged: controller.refreshBoards()
    }
    Connections {
        target: controller
        function onNotificationsWanted() { feed.subscribeNotifications(controller.userId) }
    }
    WindowActivity {
        window: page.Window.window
        feed: feed
        userId: controller.userId
        onRefreshRequested: controller.refreshBoards()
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

    Label {
        objectName: "setupPlaceholder"
        anchors.centerIn: parent
        visible: controller.state === BoardController.Setup
        text: page.app.catalog.tr.t("common.loading")
        color: page.app.theme.textSecondary
    }

    BoardHeader {
        id: header
        objectName: "boardHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: controller.state !== BoardController.Checking && controller.state !== BoardController.Setup
        app: page.app
        board: controller
    }

    BoardTabs {
        id: tabs
        objectName: "boardTabs"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        visible: controller.narrow && controller.state === BoardController.Ready && !controller.filterOpen
                 && !controller.searchActive && controller.openedEmailId === "" && !controller.composingNew
        height: visible ? 44 : 0
        app: page.app
        board: controller
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        anchors.margins: 8
        visible: header.visible

        BoardSkeleton {
            anchors.fill: parent
            visible: controller.state === BoardController.Loading
            app: page.app
            columnCount: controller.narrow ? 1 : 4
        }

        Rectangle {
            objectName: "loadErrorCard"
            anchors.centerIn: parent
            visible: controller.state === BoardController.Failed
            width: Math.min(parent.width - 32, 420)
            height: errorText.implicitHeight + 40
            radius: 10
            color: page.app.theme.bgCard
            border.color: page.app.theme.borderRed
            Label {
                id: errorText
                anchors.centerIn: parent
                width: parent.width - 40
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: controller.loadError
                color: page.app.theme.textRed
            }
        }

        BoardRow {
            objectName: "boardRow"
            anchors.fill: parent
            visible: controller.state === BoardController.Ready
            app: page.app
            board: controller
        }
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
