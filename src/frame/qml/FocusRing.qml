import QtQuick

// Where the keyboard is, the same on every page: a ring just outside the control, apart from
// the green of an active toggle, a primary button or the open e-mail, so that focus never reads
// as a selection or a state.
Rectangle {
    required property color ringColor

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: 11
    color: "transparent"
    border.width: 2
    border.color: ringColor
}
