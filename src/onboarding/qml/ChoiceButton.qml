import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// One of a row of exclusive choices; the chosen one is drawn selected.
Button {
    id: button

    required property AppServices app
    property bool selected: false

    activeFocusOnTab: true
    Accessible.name: text
    Accessible.checked: selected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.selected ? button.app.theme.bgPrimary : button.app.theme.textPrimary
        font.pixelSize: 13
        font.weight: button.selected ? Font.DemiBold : Font.Normal
    }
    background: Rectangle {
        implicitHeight: 36
        implicitWidth: 96
        radius: 6
        color: button.selected ? button.app.theme.accentPrimary
                               : (button.hovered ? button.app.theme.bgHover : button.app.theme.bgCard)
        border.width: button.activeFocus ? 2 : 1
        border.color: button.activeFocus ? button.app.theme.borderActive : button.app.theme.borderPrimary
    }
}
