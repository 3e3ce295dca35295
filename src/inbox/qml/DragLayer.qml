import QtQuick
import Tarvexa.Frame
import Tarvexa.Inbox

// Above every column: the held card follows the pointer here, keeping the width it had in
// its column, and glides into its placeholder when let go.
BoardDragLayer {
    id: layer

    required property AppServices app
    required property BoardController board

    drag: board.drag
    Binding { target: layer.board.drag; property: "windowWidth"; value: layer.width }

    // A soft shadow under the lifted card, so it reads as held above the columns.
    Rectangle {
        visible: lifted.visible
        x: lifted.x + 3
        y: lifted.y + 6
        width: lifted.width
        height: lifted.height
        radius: 12
        color: "black"
        opacity: 0.16
    }

    // One copy, kept for the layer's lifetime, so lifting a card costs no instantiation.
    EmailCard {
        id: lifted
        readonly property var lift: layer.board.drag.card
        objectName: "liftedCard_" + emailId
        visible: layer.board.drag.active
        x: layer.board.drag.cardRect.x - layer.mapToItem(null, 0, 0).x
        y: layer.board.drag.cardRect.y - layer.mapToItem(null, 0, 0).y
        width: layer.board.drag.cardRect.width
        Behavior on x { enabled: layer.board.drag.releasing; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on y { enabled: layer.board.drag.releasing; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        lifted: true
        scale: 1.03
        app: layer.app
        board: layer.board
        column: layer.board.column(layer.board.drag.startBoardId)
        emailId: lift.emailId || ""
        sender: lift.sender || ""
        subject: lift.subject || ""
        snippet: lift.snippet || ""
        dateText: lift.dateText || ""
        hasAttachments: !!lift.hasAttachments
        unread: !!lift.unread
        replied: !!lift.replied
        hasDraft: !!lift.hasDraft
        threadCount: lift.threadCount || 0
        tags: lift.tags || []
        owner: lift.owner || ""
        opened: !!lift.opened
        marked: false
    }
}
