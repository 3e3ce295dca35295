import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// The columns: a horizontal row in the wide layout, the selected tab's column in the narrow.
Item {
    id: row

    required property AppServices app
    required property BoardController board

    ListView {
        id: list
        objectName: "columnList"
        anchors.fill: parent
        visible: !row.board.narrow
        orientation: ListView.Horizontal
        model: row.board.columns
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 400
        rightMargin: row.board.rowRightPadding
        clip: true
        delegate: Row {
            id: slot
            required property BoardColumn column
            required property int index
            height: list.height
            BoardColumnView {
                height: parent.height
                app: row.app
                board: row.board
                column: slot.column
                first: slot.index === 0
                last: slot.index === list.count - 1
            }
            Rectangle {
                objectName: "detailPane"
                visible: slot.column.active
                width: visible ? row.board.detailWidth : 0
                height: parent.height
                radius: 10
                color: row.app.theme.bgCard
                border.color: row.app.theme.borderPrimary
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 175 } }
            }
        }
    }

    Connections {
        target: row.board
        function onScrollRequested(index, side) { list.positionViewAtIndex(index, side === "left" ? ListView.Beginning : ListView.End) }
    }

    BoardColumnView {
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
