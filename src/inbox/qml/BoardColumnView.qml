import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// One column: title and count over a virtualised list of cards, with the paging line and
// the badges that point at marked cards scrolled out of sight.
Item {
    id: view

    required property AppServices app
    required property BoardController board
    property BoardColumn column
    property bool first: false
    property bool last: false

    // The row this column stands in, which takes the keyboard on to the neighbouring columns;
    // and this column's place in it.
    property Item navigator: null
    property int columnIndex: -1

    // The keyboard lands on the card at `rowY` down the card area (the last when below it),
    // or, coming by Tab (a negative `rowY`), on the card it last left there.
    function focusCardAt(rowY) {
        const index = rowY < 0 ? cards.currentIndex : cards.indexAt(cards.width / 2, cards.contentY + rowY)
        cards.currentIndex = index >= 0 ? index : cards.count - 1
        cards.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: column ? "column_" + column.slug : "column"
    width: column ? column.width : 0
    clip: true
    opacity: !column ? 0 : column.disabled ? 0.4 : column.minimised ? 0.7 : 1
    enabled: column !== null && !column.disabled
    Behavior on width { NumberAnimation { duration: 175; easing.type: Easing.InOutQuad } }

    // A minimised column folds to nothing; while it folds its title stands upright.
    Item {
        objectName: "minimisedTitle"
        anchors.fill: parent
        visible: view.column !== null && view.column.minimised
        Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 8; width: 18; height: 3; radius: 1
            color: view.column ? view.column.color : "#666" }
        Label {
            anchors.centerIn: parent
            rotation: -90
            width: view.height - 32
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: !view.column ? "" : view.column.titleKey !== "" ? view.app.catalog.tr.t(view.column.titleKey) : view.column.name
            color: view.app.theme.textSecondary
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    // Laid out at the width the column is going to, not the one it animates through: the
    // column's clip reveals or hides its cards while it grows or shrinks, so their text is laid
    // out once per change instead of once per frame while a pane opens beside them.
    Item {
        id: inner
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; leftMargin: view.first ? 0 : 6 }
        width: Math.max(0, (view.column ? view.column.width : 0) - anchors.leftMargin - (view.last ? 0 : 6))
        visible: view.column !== null && !view.column.minimised

        Row {
            id: title
            height: 32
            spacing: 6
            Rectangle { width: 3; height: 18; radius: 1; anchors.verticalCenter: parent.verticalCenter
                color: view.column ? view.column.color : "#666" }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: view.column !== null && view.column.shared
                text: "⇄"
                color: view.app.theme.textSecondary
            }
            Label {
                objectName: "columnTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: !view.column ? "" : view.column.titleKey !== "" ? view.app.catalog.tr.t(view.column.titleKey) : view.column.name
                color: view.app.theme.textPrimary
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "columnCount"
                anchors.verticalCenter: parent.verticalCenter
                text: view.column ? view.column.cards.count : ""
                color: view.app.theme.textTertiary
                font.pixelSize: 12
            }
        }

        ListView {
            id: cards
            objectName: "cardList"
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: parent.bottom; topMargin: 6 }
            model: view.column ? view.column.cards : null
            spacing: 8
            cacheBuffer: 240
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The column is one stop of the Tab order; the arrows walk its cards (Up and Down
            // here, Left and Right to the neighbouring columns) and Enter opens the current one.
            activeFocusOnTab: count > 0
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 120
            highlight: Item {
                z: 10
                // On the card's own edge: the list clips whatever lies outside its cards.
                FocusRing {
                    objectName: "cardFocusRing"
                    anchors.margins: 0
                    visible: cards.activeFocus
                    radius: 10
                    ringColor: view.app.theme.accentBlue
                }
            }
            Keys.onLeftPressed: if (view.navigator) view.navigator.leaveColumn(view.columnIndex, -1, currentItem ? currentItem.y - contentY : 0, false)
            Keys.onRightPressed: if (view.navigator) view.navigator.leaveColumn(view.columnIndex, 1, currentItem ? currentItem.y - contentY : 0, false)
            Keys.onTabPressed: (event) => { event.accepted = !!view.navigator && view.navigator.leaveColumn(view.columnIndex, 1, -1, true) }
            Keys.onBacktabPressed: (event) => { event.accepted = !!view.navigator && view.navigator.leaveColumn(view.columnIndex, -1, -1, true) }
            Keys.onReturnPressed: if (currentItem) currentItem.activate()
            Keys.onEnterPressed: if (currentItem) currentItem.activate()
            onContentYChanged: if (view.column) view.column.viewportChanged(contentY - originY, height, contentHeight)
            onHeightChanged: if (view.column) view.column.viewportChanged(contentY - originY, height, contentHeight)
            onContentHeightChanged: if (view.column) view.column.viewportChanged(contentY - originY, height, contentHeight)
            delegate: EmailCard {
                width: cards.width
                app: view.app
                board: view.board
                column: view.column
            }
            footer: Label {
                width: cards.width
                height: visible ? 32 : 0
                visible: view.column !== null && view.column.loadingMore
                text: view.app.catalog.tr.t("common.loading")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: view.app.theme.textTertiary
            }
        }

        NumberAnimation {
            id: glide
            target: cards
            property: "contentY"
            duration: 300
            easing.type: Easing.InOutQuad
        }
        Connections {
            target: view.column
            function onScrollToRequested(contentY) {
                glide.to = cards.originY + contentY
                glide.restart()
            }
        }

        Label {
            objectName: "emptyColumn"
            anchors { top: cards.top; horizontalCenter: cards.horizontalCenter; topMargin: 24 }
            visible: view.column !== null && view.column.cards.count === 0 && view.column.pageIndex >= 0
                     && !view.column.readState.failed
            text: view.app.catalog.tr.t("inbox.noEmails")
            color: view.app.theme.textTertiary
            font.pixelSize: 12
        }

        // This column's read failed: it says so and reads again by itself; "Try again" at once.
        Column {
            objectName: "columnFailure"
            anchors { top: cards.top; left: cards.left; right: cards.right; topMargin: 24; margins: 8 }
            visible: view.column !== null && view.column.readState.failed
            spacing: 8
            Label {
                width: parent.width
                text: view.app.catalog.tr.t("inbox.columnFailed")
                      + (view.column && view.column.readState.errorKey !== ""
                         ? " " + view.app.catalog.tr.t(view.column.readState.errorKey) : "")
                color: view.app.theme.textRed
                font.pixelSize: 12
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                objectName: "columnTryAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.app.catalog.tr.t("common.tryAgain")
                enabled: view.column !== null && !view.column.readState.reading
                onClicked: view.column.readState.tryAgain()
            }
        }

        // The column takes part in dragging while its cards show in the wide layout.
        BoardGrid {
            drag: view.board.drag
            column: view.column
            area: cards
            enabled: !view.board.narrow && inner.visible
        }

        MarkedBadge {
            anchors { top: cards.top; horizontalCenter: cards.horizontalCenter; topMargin: 4 }
            objectName: "markedAbove"
            count: view.column ? view.column.markedAbove : 0
            text: view.app.catalog.tr.t("inbox.markedAbove", { count: count })
            color: view.board.marks.levitateColor
        }
        MarkedBadge {
            anchors { bottom: cards.bottom; horizontalCenter: cards.horizontalCenter; bottomMargin: 4 }
            objectName: "markedBelow"
            count: view.column ? view.column.markedBelow : 0
            text: view.app.catalog.tr.t("inbox.markedBelow", { count: count })
            color: view.board.marks.levitateColor
        }
    }
}
