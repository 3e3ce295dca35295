import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn
import Tarvexa.Onboarding

// The last step: the newest conversations to mark, the one being read beside them, and the
// way on to the board.
Item {
    id: screen

    required property AppServices app
    property SetupFlow flow
    readonly property var tr: app.catalog.tr
    readonly property bool narrow: width <= 480
    // The frame's sync card floats over the lower right corner while it shows (320 px wide and
    // at most some 110 px high, 16 px in from the edges), as it does when the first fetch has
    // just ended: the way on to the board keeps clear of it, beside it or, when narrow, above.
    readonly property bool syncCardShown: app.sync !== null && (app.sync.isSyncing || app.sync.stage === "complete")
    readonly property int syncCardClearWidth: 336
    readonly property int syncCardClearHeight: 128

    Column {
        id: intro
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 6
        Text {
            width: parent.width
            text: screen.tr.t("inbox.oneFinalStep")
            color: screen.app.theme.textPrimary
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: screen.tr.t("inbox.reviewInstructions")
            color: screen.app.theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: listPane
        anchors { left: parent.left; top: intro.bottom; margins: 16 }
        width: screen.narrow ? parent.width - 32 : Math.min(420, parent.width * 0.4)
        height: screen.narrow ? (footer.y - y - 16) * 0.5 : footer.y - y - 16
        radius: 10
        color: screen.app.theme.bgSecondary
        border.width: 1
        border.color: screen.app.theme.borderPrimary

        Row {
            id: listHead
            x: 12
            y: 10
            spacing: 8
            Text {
                text: screen.tr.t("inbox.latestEmails")
                color: screen.app.theme.textPrimary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "conversationCount"
                text: screen.flow ? screen.flow.conversationsText : ""
                color: screen.app.theme.textMuted
                font.pixelSize: 13
                anchors.baseline: parent.children[0].baseline
            }
        }

        Text {
            objectName: "noEmails"
            anchors.centerIn: parent
            visible: screen.flow && screen.flow.reviewList.count === 0
            text: "No emails synced yet."
            color: screen.app.theme.textMuted
            font.pixelSize: 14
        }

        ListView {
            id: list
            objectName: "reviewList"
            anchors { left: parent.left; right: parent.right; top: listHead.bottom; bottom: parent.bottom; margins: 8 }
            clip: true
            spacing: 6
            model: screen.flow ? screen.flow.reviewList : null
            ScrollBar.vertical: ScrollBar {}
            delegate: ReviewCard {
                width: list.width
                app: screen.app
                flow: screen.flow
            }
        }
    }

    Rectangle {
        id: detailPane
        objectName: "reviewDetail"
        anchors { top: screen.narrow ? listPane.bottom : intro.bottom; topMargin: 16 }
        x: screen.narrow ? 16 : listPane.x + listPane.width + 16
        width: screen.narrow ? parent.width - 32 : parent.width - listPane.width - 48
        height: footer.y - y - 16
        radius: 10
        color: screen.app.theme.bgCard
        border.width: 1
        border.color: screen.app.theme.borderPrimary

        Text {
            anchors.centerIn: parent
            visible: screen.flow && !screen.flow.hasReviewSelection
            text: screen.tr.t("inbox.selectEmailToView")
            color: screen.app.theme.textMuted
            font.pixelSize: 14
        }
        Text {
            objectName: "threadLoading"
            anchors.centerIn: parent
            visible: screen.flow && screen.flow.hasReviewSelection && screen.flow.reviewThreadLoading
            text: screen.tr.t("common.loading")
            color: screen.app.theme.textMuted
            font.pixelSize: 14
        }
        ListView {
            id: entries
            objectName: "reviewThread"
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            spacing: 12
            visible: screen.flow && screen.flow.hasReviewSelection && !screen.flow.reviewThreadLoading
            model: screen.flow ? screen.flow.reviewThread : null
            ScrollBar.vertical: ScrollBar {}
            delegate: ReviewEntry {
                width: entries.width
                app: screen.app
                flow: screen.flow
            }
        }
    }

    Rectangle {
        id: footer
        objectName: "reviewFooter"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.bottomMargin: screen.narrow && screen.syncCardShown ? screen.syncCardClearHeight : 0
        height: 64
        color: screen.app.theme.bgCard
        border.width: 1
        border.color: screen.app.theme.borderPrimary

        Text {
            objectName: "markedText"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: continueButton.x - 32
            elide: Text.ElideRight
            text: screen.flow ? screen.flow.markedText : ""
            color: screen.app.theme.textSecondary
            font.pixelSize: 14
        }
        PrimaryButton {
            id: continueButton
            objectName: "continueToInbox"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            anchors.rightMargin: 16 + (!screen.narrow && screen.syncCardShown ? screen.syncCardClearWidth : 0)
            app: screen.app
            text: screen.tr.t("inbox.continueToInbox") + " →"
            onClicked: screen.flow.continueToInbox()
        }
    }
}
