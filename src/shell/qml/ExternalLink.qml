import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Shell

// A text link. Every link the interface shows goes through the shell's outside-link rule.
Label {
    id: link

    required property ShellBridge shell
    property string href
    property string target: "_blank"

    signal navigate(string href)

    color: palette.link
    font.underline: hover.hovered
    Accessible.role: Accessible.Link
    Accessible.onPressAction: activate(Qt.LeftButton, Qt.NoModifier)

    function activate(button, modifiers) {
        if (link.shell.handleLinkClick(link.href, link.target, button, modifiers) === "view")
            link.navigate(link.href)
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton | Qt.MiddleButton
        onTapped: (point, button) => link.activate(button, point.modifiers)
    }
}
