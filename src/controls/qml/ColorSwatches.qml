import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Controls
import Tarvexa.Themes

// The palette as a row of swatches that wraps. Arrow keys move the choice, so the picker works
// without a pointer; `picked` tells of every change the user makes.
FocusScope {
    id: swatches

    required property ThemeStore theme
    property string color: SettingsColorPalette.defaultColor
    property int swatchSize: 24
    property string accessibleName: ""

    signal picked(string color)

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight
    activeFocusOnTab: true

    readonly property int chosenIndex: SettingsColorPalette.indexOf(color)

    function pick(index) {
        const colors = SettingsColorPalette.colors
        const next = colors[(index + colors.length) % colors.length]
        if (next === swatches.color)
            return
        swatches.color = next
        swatches.picked(next)
    }

    Keys.onLeftPressed: pick(Math.max(chosenIndex, 0) - 1)
    Keys.onUpPressed: pick(Math.max(chosenIndex, 0) - 1)
    Keys.onRightPressed: pick(chosenIndex + 1)
    Keys.onDownPressed: pick(chosenIndex + 1)

    Accessible.role: Accessible.RadioButton
    Accessible.name: swatches.accessibleName
    Accessible.description: swatches.color

    Flow {
        id: flow
        width: swatches.width > 0 ? swatches.width : implicitWidth
        spacing: 6

        Repeater {
            model: SettingsColorPalette.colors
            delegate: Rectangle {
                required property string modelData
                required property int index
                objectName: "swatch_" + index
                width: swatches.swatchSize
                height: swatches.swatchSize
                radius: width / 2
                color: modelData
                border.width: index === swatches.chosenIndex ? 2 : 0
                border.color: swatches.theme.textPrimary
                Rectangle {
                    anchors.centerIn: parent
                    visible: index === swatches.chosenIndex && swatches.activeFocus
                    width: parent.width + 6
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: swatches.theme.accentPrimary
                }
                TapHandler {
                    onTapped: { swatches.forceActiveFocus(); swatches.pick(index) }
                }
                HoverHandler { id: swatchHover }
                ToolTip.visible: swatchHover.hovered
                ToolTip.delay: 500
                ToolTip.text: "Select " + modelData
            }
        }
    }
}
