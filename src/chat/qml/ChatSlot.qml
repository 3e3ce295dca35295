import QtQuick
import Tarvexa.Frame
import Tarvexa.Chat

// The chat's place on the board, filling the board's body: a column at the row's right end
// while at most four columns show, a panel over the right edge beyond that (the row keeps room
// for it), and in the narrow layout a sheet over the bottom half that can be minimised.
Item {
    id: slot

    property AppServices app
    property PanelState panels
    readonly property GeminiChatPanel chat: panels ? panels.controller("chat") : null

    // The body starts below the 52 px header and its 8 px margin; the fixed panel keeps 75 px
    // from the window's top and 20 px from its right and bottom edges.
    readonly property real bodyTop: 60
    readonly property real bodyMargin: 8

    ChatPanel {
        id: panel
        objectName: "chatPanel"
        visible: slot.chat !== null && !(slot.panels.chatPlacement === "sheet" && slot.panels.chatMinimized)
        app: slot.app
        chat: slot.chat
        states: [
            // The board's body ends above the sheet, so the sheet covers none of it.
            State {
                when: slot.panels && slot.panels.chatPlacement === "sheet"
                PropertyChanges { target: panel; x: -slot.bodyMargin; width: slot.width + 2 * slot.bodyMargin
                    height: slot.Window.height / 2; y: slot.height + slot.bodyMargin }
            },
            State {
                when: slot.panels && slot.panels.chatPlacement === "fixed"
                PropertyChanges { target: panel; width: slot.panels.chatWidth; x: slot.width + slot.bodyMargin - 20 - width
                    y: 75 - slot.bodyTop; height: slot.height - (75 - slot.bodyTop) - (20 - slot.bodyMargin) }
            },
            State {
                when: !slot.panels || slot.panels.chatPlacement === "column"
                PropertyChanges { target: panel; width: slot.panels ? slot.panels.chatWidth : 0
                    x: slot.panels ? slot.panels.chatX : 0; y: 0; height: slot.height }
            }
        ]
    }
}
