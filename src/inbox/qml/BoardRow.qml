import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// The columns: a horizontal row in the wide layout, the selected tab's column in the narrow.
Item {
    id: row

    required property AppServices app
    required property BoardController board

    // A search's results lead the row, laid out with the columns; they stay in view while the
    // columns beside them scroll.
    PanelSlot {
        id: results
        objectName: "resultsColumn"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        visible: !row.board.narrow && row.board.panels.searchActive && row.board.resultsColumnWidth > 0
        width: visible ? row.board.resultsColumnWidth : 0
        app: row.app
        panels: row.board.panels
        slotName: "results"
    }

    ListView {
        id: list
        objectName: "columnList"
        anchors { left: results.right; leftMargin: results.visible ? 8 : 0; right: parent.right; top: parent.top; bottom: parent.bottom }
        visible: !row.board.narrow
        orientation: ListView.Horizontal
        model: row.board.columns
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 400
        rightMargin: row.board.rowRightPadding
        clip: true
        // The keyboard moves between the columns' cards, not the row's own current item.
        keyNavigationEnabled: false
        delegate: Row {
            id: slot
            required property BoardColumn column
            required property int index
            readonly property alias columnView: columnView
            height: list.height
            BoardColumnView {
                id: columnView
                navigator: row
                columnIndex: slot.index
                height: parent.height
                app: row.app
                board: row.board
                column: slot.column
                first: slot.index === 0
                last: slot.index === list.count - 1
            }
            PanelSlot {
                objectName: "detailPane"
                visible: slot.column.active
                width: visible ? row.board.detailWidth : 0
                height: parent.height
                app: row.app
                panels: row.board.panels
                slotName: "detail"
            }
        }
    }

    // Scrolling a column into view glides there, except during a drag, which scrolls the row
    // itself frame by frame.
    NumberAnimation {
        id: glide
        target: list
        property: "contentX"
        duration: 250
        easing.type: Easing.InOutQuad
    }
    Connections {
        target: row.board
        function onScrollRequested(index, side) {
            const from = list.contentX
            list.positionViewAtIndex(index, side === "left" ? ListView.Beginning : ListView.End)
            const to = list.contentX
            if (row.board.drag.active || from === to)
                return
            list.contentX = from
            glide.to = to
            glide.restart()
        }
    }

    // Opening the chat glides the row to its right end once the columns have made room for it.
    Connections {
        target: row.board.panels
        function onChatChanged() {
            if (row.board.panels.chatOpen && !row.board.narrow)
                toEnd.start()
        }
    }
    Timer {
        id: toEnd
        interval: 200 // past the columns' width animation, so the end is where it stays
        onTriggered: {
            // The list only estimates the width of columns it has not built; positioning it at
            // its end builds them, and the padding beside a floating chat lies past that end.
            const from = list.contentX
            list.positionViewAtEnd()
            const to = Math.max(list.originX, list.originX + list.contentWidth + list.rightMargin - list.width)
            if (to === from)
                return
            list.contentX = from
            glide.to = to
            glide.restart()
        }
    }

    // A card held near either window edge scrolls the row sideways, faster nearer the edge.
    FrameAnimation {
        running: row.board.drag.active && row.board.drag.autoScrollSpeed !== 0
        onTriggered: {
            glide.stop()
            const most = Math.max(list.originX, list.originX + list.contentWidth + list.rightMargin - list.width)
            const next = Math.min(most, Math.max(list.originX, list.contentX + row.board.drag.autoScrollSpeed))
            if (next !== list.contentX) {
                list.contentX = next
                row.board.drag.boardScrolled()
            }
        }
    }

    // The keyboard leaves a column for its neighbour (the board names which); Tab past the
    // last or before the first goes on in the window's own order. True when it moved.
    function leaveColumn(from, direction, rowY, byTab) {
        const to = byTab && row.board.narrow ? -1 : row.board.neighbourColumn(from, direction)
        if (to < 0)
            return false
        if (row.board.narrow)
            row.board.mobileTabIndex = to
        else
            list.positionViewAtIndex(to, ListView.Contain)
        const target = row.board.narrow ? narrowColumn : list.itemAtIndex(to).columnView
        target.focusCardAt(rowY)
        return true
    }

    BoardColumnView {
        id: narrowColumn
        navigator: row
        columnIndex: row.board.mobileTabIndex
        objectName: "narrowColumn"
        anchors.fill: parent
        visible: row.board.narrow && column !== null
        app: row.app
        board: row.board
        column: row.board.columns.count, row.board.columns.at(row.board.mobileTabIndex)
        first: true
        last: true
    }
}
