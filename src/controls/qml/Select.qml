import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Tarvexa.Controls
import Tarvexa.Themes

// The program's dropdown: a trigger with the chosen label and a chevron, and while open a list
// of every option with a check mark on the chosen one. `value` is written back on every move;
// `change` tells of deliberate picks only.
FocusScope {
    id: select

    required property ThemeStore theme
    property alias value: behaviour.value
    property alias options: behaviour.options
    property alias placeholder: behaviour.placeholder
    property alias disabled: behaviour.disabled
    readonly property alias open: behaviour.open
    readonly property alias selectState: behaviour

    signal change(string value)

    implicitWidth: 220
    implicitHeight: 38
    activeFocusOnTab: true

    SelectState {
        id: behaviour
        onChange: value => select.change(value)
        onFocusTrigger: trigger.forceActiveFocus()
    }

    Rectangle {
        id: trigger
        objectName: "selectTrigger"
        anchors.fill: parent
        focus: true
        radius: 8
        color: select.theme.bgCard
        opacity: behaviour.disabled ? 0.55 : 1
        border.width: 1
        border.color: behaviour.open || trigger.activeFocus ? select.theme.accentPrimary
                                                        : hover.hovered ? select.theme.borderSecondary
                                                                        : select.theme.borderPrimary

        Accessible.role: Accessible.ComboBox
        Accessible.name: behaviour.triggerText
        Accessible.focusable: true
        Accessible.onPressAction: behaviour.toggle()

        Keys.onPressed: event => { event.accepted = behaviour.pressKey(event.key) }

        Text {
            anchors { left: parent.left; right: chevron.left; verticalCenter: parent.verticalCenter }
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            text: behaviour.triggerText
            elide: Text.ElideRight
            font.pixelSize: 14
            color: behaviour.hasSelection ? select.theme.textPrimary : select.theme.textTertiary
        }
        Chevron {
            id: chevron
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            color: select.theme.textSecondary
            rotation: behaviour.open ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 150 } }
        }

        HoverHandler {
            id: hover
            enabled: !behaviour.disabled
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: {
                trigger.forceActiveFocus()
                behaviour.toggle()
            }
        }
    }

    Popup {
        id: list
        objectName: "selectList"
        y: select.height + 4
        width: select.width
        padding: 4
        // The trigger is the popup's parent, so a press on it toggles instead of closing first.
        closePolicy: Popup.CloseOnPressOutsideParent
        visible: behaviour.open
        onClosed: behaviour.dismiss()

        background: Rectangle {
            radius: 8
            color: select.theme.bgCard
            border.width: 1
            border.color: select.theme.borderPrimary
        }

        contentItem: ListView {
            id: listView
            implicitHeight: Math.min(contentHeight, 280)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: behaviour.options
            currentIndex: behaviour.selectedIndex
            Accessible.role: Accessible.List
            ScrollBar.vertical: ScrollBar { policy: listView.contentHeight > listView.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: Rectangle {
                id: option
                required property var modelData
                required property int index
                readonly property bool selected: index === behaviour.selectedIndex

                objectName: "selectOption_" + modelData.value
                width: ListView.view.width
                height: 34
                radius: 6
                color: optionHover.hovered ? select.theme.bgHover
                                           : selected ? select.theme.bgActive : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.label
                Accessible.selected: selected

                Text {
                    anchors { left: parent.left; right: mark.left; verticalCenter: parent.verticalCenter }
                    anchors.leftMargin: 10
                    text: option.modelData.label
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: option.selected ? Font.Medium : Font.Normal
                    color: select.theme.textPrimary
                }
                Shape {
                    id: mark
                    objectName: "selectCheck"
                    visible: option.selected
                    width: 14
                    height: 14
                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: select.theme.accentPrimary
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        startX: 2; startY: 7.5
                        PathLine { x: 5.5; y: 11 }
                        PathLine { x: 12; y: 3.5 }
                    }
                }
                HoverHandler { id: optionHover; cursorShape: Qt.PointingHandCursor }
                // Takes the press for itself: a passive grab would let it on to whatever lies
                // under the list, and the trigger of the next dropdown would open on release.
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: behaviour.choose(option.index)
                }
            }
        }
    }
}
