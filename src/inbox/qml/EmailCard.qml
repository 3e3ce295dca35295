import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// One conversation in a column: sender and signals, subject, a two-line excerpt, and the
// quick actions while hovered. Every value comes ready from the column model. Its texts are
// plain Text: a column makes dozens of cards at once, and what a Label adds (its style's
// font and palette) goes unused where every colour and size is set here.
Item {
    id: card

    required property AppServices app
    required property BoardController board
    // Null only for the lifted copy between drags.
    required property BoardColumn column
    required property string emailId
    required property string sender
    required property string subject
    required property string snippet
    required property string dateText
    required property bool hasAttachments
    required property bool unread
    required property bool replied
    required property bool hasDraft
    required property int threadCount
    required property var tags
    required property string owner
    required property bool opened
    required property bool marked

    // The copy that follows the pointer during a drag; it takes no input of its own.
    property bool lifted: false

    readonly property bool hovered: hover.hovered && !lifted
    readonly property bool actionsShown: hovered && !board.narrow && column !== null && !column.minimised && !board.drag.active
    // Once made, the actions stay, so that they can fade out again.
    property bool actionsWanted: false
    onActionsShownChanged: if (actionsShown) actionsWanted = true
    // This card's row marks where a held card would land.
    readonly property bool placeholder: !lifted && board.drag.active && board.drag.emailId === emailId
    // Cards that open on click rather than by a press and release of a drag.
    readonly property bool clickable: !lifted && column !== null && (column.sent || board.marks.markingMode)

    objectName: "card_" + emailId
    height: 112
    z: marked ? 2 : 0
    opacity: placeholder ? 0.5 : 1
    // The swipe frame: the face slides over the action layers and never past the card.
    clip: board.narrow
    // The column's list is the stop in the Tab order and hands its current card the focus.
    Accessible.role: clickable ? Accessible.Button : Accessible.ListItem
    Accessible.name: sender + ", " + subject

    function activate() {
        if (card.board.marks.markingMode)
            card.board.marks.toggle(card.emailId)
        else
            card.board.panels.openEmail(card.emailId, card.column.boardId)
    }

    HoverHandler { id: hover; enabled: !card.lifted }

    // Wide layout: a press lifts the card for a drag; a release without movement opens it.
    // Where no drag may start (Sent, marking mode) the press is an ordinary click.
    MouseArea {
        id: pointer
        objectName: "cardPointer"
        anchors.fill: parent
        enabled: !card.lifted && !card.board.narrow
        preventStealing: true
        // A press the drag refused (no drag here just now) is an ordinary click.
        property bool plainClick: false
        onPressed: (mouse) => {
            plainClick = false
            if (card.clickable || card.board.drag.storing())
                return
            const point = mapToItem(null, mouse.x, mouse.y)
            const rect = mapToItem(null, 0, 0, width, height)
            plainClick = !card.board.drag.press(card.emailId, card.column.boardId, point, rect)
        }
        onClicked: if (card.clickable || plainClick) card.activate()
    }

    // Narrow layout: sideways swipes trash (right) or move (left), a tap opens.
    SwipeGesture { id: swipe }
    MouseArea {
        id: touch
        objectName: "cardTouch"
        anchors.fill: parent
        enabled: !card.lifted && card.board.narrow
        preventStealing: swipe.horizontal
        onPressed: (mouse) => swipe.begin(Qt.point(mouse.x, mouse.y))
        onPositionChanged: (mouse) => swipe.update(Qt.point(mouse.x, mouse.y))
        onCanceled: swipe.cancel()
        onReleased: (mouse) => {
            const outcome = swipe.end(Qt.point(mouse.x, mouse.y))
            if (outcome === SwipeGesture.Tap)
                card.activate()
            else if (outcome === SwipeGesture.Trash)
                card.board.actions.trash(card.emailId)
            else if (outcome === SwipeGesture.Move)
                card.board.movePicker.show(card.emailId, card.column.boardId)
        }
    }

    // Only narrow cards swipe; wide ones do not pay for the layers.
    Loader {
        anchors.fill: parent
        active: card.board.narrow && !card.lifted
        sourceComponent: CardSwipeLayers {
            app: card.app
            trashOpacity: swipe.trashOpacity
            moveOpacity: swipe.moveOpacity
        }
    }

    Rectangle {
        id: glow
        anchors.fill: face
        anchors.margins: -3
        radius: 13
        visible: card.marked
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(card.board.marks.levitateColor.r, card.board.marks.levitateColor.g, card.board.marks.levitateColor.b, 0.25)
        y: face.y - 3
    }

    Rectangle {
        id: face
        width: parent.width
        height: parent.height
        x: swipe.offset
        y: card.marked ? -4 : 0
        scale: card.marked ? 1.02 : 1
        radius: 10
        color: card.opened ? card.app.theme.bgActive : card.hovered ? card.app.theme.bgHover : card.app.theme.bgCard
        border.width: 1
        border.color: card.marked ? card.board.marks.levitateColor
                    : card.opened ? card.app.theme.accentPrimary : card.app.theme.borderPrimary
        Behavior on y { NumberAnimation { duration: 150 } }
        Behavior on x {
            enabled: !swipe.tracking
            NumberAnimation { duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 0.46, 0.45, 0.94, 1, 1] }
        }

        // Anchors rather than layouts: each text is laid out once, at the width it gets, instead
        // of once more at its natural width for the layout to measure it.
        Item {
            id: content
            anchors { fill: parent; margins: 10 }

            Row {
                id: leadMarks
                anchors { left: parent.left; verticalCenter: sender.verticalCenter }
                spacing: 5
                // The signals most cards lack are made only on the cards that show them: a
                // column makes many cards at once.
                Loader {
                    active: card.replied
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Text { objectName: "repliedIcon"; text: "↩"; color: card.app.theme.textSecondary
                        font.pixelSize: 12; HoverHandler { id: repliedHover } ToolTip.visible: repliedHover.hovered; ToolTip.text: card.app.catalog.tr.t("inbox.replied") }
                }
                Rectangle { objectName: "unreadDot"; visible: card.unread; width: 8; height: 8; radius: 4; color: card.app.theme.accentBlue
                    anchors.verticalCenter: parent.verticalCenter }
                // A pencil, not a second dot: a waiting answer must not read as unread.
                Loader {
                    active: card.hasDraft
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Image { objectName: "draftMark"; source: "../icons/pencil.svg"; sourceSize: Qt.size(12, 12)
                        Accessible.name: card.app.catalog.tr.t("inbox.hasDraftResponse")
                        HoverHandler { id: draftHover } ToolTip.visible: draftHover.hovered; ToolTip.text: card.app.catalog.tr.t("inbox.hasDraftResponse") }
                }
            }
            Text {
                id: sender
                objectName: "sender"
                anchors { left: leadMarks.right; leftMargin: leadMarks.width > 0 ? 5 : 0; right: trailMarks.left; rightMargin: 5 }
                text: card.sender
                elide: Text.ElideRight
                color: card.app.theme.textPrimary
                font.pixelSize: 13
                font.weight: card.unread ? Font.Bold : Font.DemiBold
            }
            Row {
                id: trailMarks
                anchors { right: parent.right; verticalCenter: sender.verticalCenter }
                spacing: 5
                Loader {
                    active: card.owner !== ""
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Text { objectName: "ownerIcon"; text: "@"; color: card.app.theme.textTertiary
                        font.pixelSize: 11; HoverHandler { id: ownerHover } ToolTip.visible: ownerHover.hovered; ToolTip.text: card.owner }
                }
                Text { objectName: "date"; text: card.dateText; color: card.app.theme.textTertiary; font.pixelSize: 11
                    anchors.verticalCenter: parent.verticalCenter }
                Loader {
                    active: card.threadCount > 1
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Text {
                        objectName: "threadCount"
                        text: card.threadCount
                        color: card.app.theme.textSecondary
                        font.pixelSize: 11
                        HoverHandler { id: countHover }
                        ToolTip.visible: countHover.hovered
                        ToolTip.text: card.app.catalog.tr.t("inbox.threadCount", { count: card.threadCount })
                    }
                }
            }
            Loader {
                id: attachment
                anchors { left: parent.left; verticalCenter: subject.verticalCenter }
                active: card.hasAttachments
                visible: active
                sourceComponent: Image {
                    objectName: "attachmentIcon"
                    source: "../icons/paperclip.svg"
                    sourceSize: Qt.size(12, 12)
                    Accessible.name: "📎"
                }
            }
            Text {
                id: subject
                objectName: "subject"
                anchors { top: sender.bottom; topMargin: 3; left: attachment.active ? attachment.right : parent.left
                    leftMargin: attachment.active ? 4 : 0; right: parent.right }
                text: card.subject
                elide: Text.ElideRight
                color: card.app.theme.textPrimary
                font.pixelSize: 12
            }
            Text {
                objectName: "snippet"
                anchors { top: subject.bottom; topMargin: 3; left: parent.left; right: parent.right; bottom: footer.top; bottomMargin: 2 }
                text: card.snippet
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: card.app.theme.textSecondary
                font.pixelSize: 11
                verticalAlignment: Text.AlignTop
            }
            // The footer line: the tags, and in a shared column the owner while hovered. Its
            // right end is kept for the quick actions, which never cover the excerpt.
            Item {
                id: footer
                anchors { left: parent.left; right: parent.right; rightMargin: card.board.narrow ? 0 : 56; bottom: parent.bottom }
                height: 20
                Loader {
                    anchors.fill: parent
                    active: card.tags.length > 0 || card.owner !== ""
                    sourceComponent: Item {
                        clip: true
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            CardTags { objectName: "tags"; model: card.tags; maxWidth: footer.width; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "ownerLine"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: card.owner !== "" && card.hovered
                                text: card.app.catalog.tr.t("common.owner") + ": " + card.owner
                                color: card.app.theme.textTertiary
                                font.pixelSize: 10
                            }
                        }
                    }
                }
            }
        }

        // The quick actions are made the first time the pointer rests on the card: a column
        // holds many cards, and two buttons each would cost most of a card's making.
        Loader {
            anchors { right: parent.right; bottom: parent.bottom; margins: 9 }
            active: card.actionsWanted
            sourceComponent: Row {
                id: actions
                objectName: "quickActions"
                spacing: 6
                visible: opacity > 0
                opacity: card.actionsShown ? 1 : 0
                scale: card.actionsShown ? 1 : 0.6
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack; easing.overshoot: 1.4 } }

                RoundButton {
                    objectName: card.board.marks.markingMode ? "openButton" : "trashButton"
                    width: 22; height: 22
                    text: card.board.marks.markingMode ? "↗" : "✕"
                    ToolTip.visible: hovered
                    ToolTip.text: card.board.marks.markingMode ? card.app.catalog.tr.t("common.open") : card.app.catalog.tr.t("inbox.moveToTrash")
                    onClicked: card.board.marks.markingMode ? card.board.panels.openEmail(card.emailId, card.column.boardId) : card.board.actions.trash(card.emailId)
                    focusPolicy: Qt.NoFocus
                }
                RoundButton {
                    objectName: "completeButton"
                    width: 22; height: 22
                    text: "✓"
                    ToolTip.visible: hovered
                    ToolTip.text: card.app.catalog.tr.t("inbox.markAsComplete")
                    onClicked: card.board.actions.complete(card.emailId)
                }
            }
        }
    }
}
