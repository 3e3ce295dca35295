import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Compose

// The rich-text body. Its document belongs to the form while the editor is shown: handed over
// as the editor appears and taken back before it goes.
Rectangle {
    id: editor

    required property AppServices app
    required property ComposeForm form

    radius: 8
    color: "transparent"
    border.color: body.activeFocus ? app.theme.borderActive : app.theme.borderPrimary

    Component.onCompleted: form.bodyDocument = body.textDocument
    Component.onDestruction: if (form) form.releaseBodyDocument(body.textDocument)

    Connections {
        target: editor.form
        function onFocusBodyRequested() { body.forceActiveFocus() }
        function onBodyCaretRequested(position) { body.cursorPosition = position }
    }

    FocusRing {
        visible: body.activeFocus && (body.focusReason === Qt.TabFocusReason || body.focusReason === Qt.BacktabFocusReason)
        ringColor: editor.app.theme.accentBlue
    }

    // The body scrolls up and down only: its lines, the quoted reply's among them, wrap at the
    // width the form leaves it.
    ScrollView {
        id: scroller
        anchors { fill: parent; margins: 1 }
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        TextArea {
            id: body
            objectName: "bodyArea"
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            activeFocusOnTab: true
            font.pixelSize: 14
            color: editor.app.theme.textPrimary
            placeholderText: editor.app.catalog.tr.t("compose.writeMessage")
            placeholderTextColor: editor.app.theme.textMuted
            Accessible.name: editor.app.catalog.tr.t("compose.bodyDescription")
            background: null

            onCursorPositionChanged: editor.form.setBodySelection(selectionStart, selectionEnd)
            onSelectionStartChanged: editor.form.setBodySelection(selectionStart, selectionEnd)
            onSelectionEndChanged: editor.form.setBodySelection(selectionStart, selectionEnd)
            // A selection left behind in the body is not where the user is any more: an
            // agent span asked for from elsewhere goes to the end, not over that text.
            onActiveFocusChanged: if (!activeFocus) editor.form.setBodySelection(cursorPosition, cursorPosition)

            Keys.onPressed: (event) => {
                const command = event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)
                if (event.key === Qt.Key_F && command && (event.modifiers & Qt.ShiftModifier)) {
                    editor.form.agentButton()
                    event.accepted = true
                }
            }
        }
    }
}
