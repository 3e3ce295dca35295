import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame

// One sign-in choice: the provider's icon and its label. A disabled choice still explains
// itself on hover.
Item {
    id: holder

    required property AppServices app
    property alias text: button.text
    property url iconSource
    property string tooltip
    property alias buttonEnabled: button.enabled

    signal clicked()

    implicitWidth: 320
    implicitHeight: 48
    Accessible.ignored: true

    Button {
        id: button
        objectName: holder.objectName + "Button"
        anchors.fill: parent
        activeFocusOnTab: true
        opacity: enabled ? 1 : 0.5
        Accessible.name: text
        Accessible.description: holder.tooltip
        onClicked: holder.clicked()
        Keys.onReturnPressed: holder.clicked()
        Keys.onEnterPressed: holder.clicked()

        contentItem: Row {
            spacing: 12
            leftPadding: 4
            Image {
                source: holder.iconSource
                sourceSize.width: 22
                sourceSize.height: 22
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                color: holder.app.theme.textPrimary
                font.pixelSize: 15
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 8
            color: button.hovered ? holder.app.theme.bgHover : holder.app.theme.bgCard
            border.color: button.activeFocus ? holder.app.theme.borderActive : holder.app.theme.borderPrimary
            border.width: 1
        }
    }

    HoverHandler {
        id: hover
    }
    ToolTip {
        objectName: holder.objectName + "Tooltip"
        visible: hover.hovered && holder.tooltip.length > 0
        text: holder.tooltip
        delay: 300
        contentItem: Text {
            text: holder.tooltip
            color: holder.app.theme.textTooltip
            font.pixelSize: 12
        }
        background: Rectangle {
            radius: 4
            color: holder.app.theme.bgTooltip
        }
    }
}
