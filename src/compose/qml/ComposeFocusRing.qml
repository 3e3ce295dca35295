import QtQuick

// Where the keyboard is, drawn as the board draws it: a blue ring just outside the control,
// apart from the green of a primary button or a focused border, so focus never reads as a state.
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
