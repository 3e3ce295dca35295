import QtQuick
import Tarvexa.Themes

// One theme on the theme page: a 2 × 2 preview of its colours, its name and description.
Rectangle {
    id: card

    required property ThemeStore store
    property string themeId
    property var swatches: []
    property string name
    property string description
    property bool current: false
    property bool narrow: false

    signal chosen()

    readonly property int borderWidth: 2

    implicitHeight: preview.height + texts.implicitHeight + 2 * borderWidth
    radius: 12
    border.width: borderWidth
    color: store.bgCard
    border.color: current ? store.accentPrimary
                          : hover.hovered ? store.borderSecondary : store.borderPrimary

    Behavior on color { ColorAnimation { duration: card.store.transitionDuration } }
    Behavior on border.color { ColorAnimation { duration: card.store.transitionDuration } }

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: description
    Accessible.checked: current

    Grid {
        id: preview
        objectName: "preview"
        x: card.borderWidth
        y: card.borderWidth
        width: card.width - 2 * card.borderWidth
        height: card.narrow ? 70 : 100
        columns: 2

        Repeater {
            model: card.swatches
            ThemeSwatch {
                required property color modelData
                required property int index
                width: preview.width / 2
                height: preview.height / 2
                color: modelData
                radius: card.radius - card.borderWidth
                roundedCorner: index === 0 ? "left" : index === 1 ? "right" : ""
            }
        }
    }

    Column {
        id: texts
        anchors.top: preview.bottom
        x: card.borderWidth
        width: preview.width
        padding: 12
        spacing: 4

        Text {
            width: parent.width - 2 * parent.padding
            text: card.name
            color: card.store.textPrimary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Behavior on color { ColorAnimation { duration: card.store.transitionDuration } }
        }
        // Two lines always, so that every card of a row is as tall as the others.
        Item {
            width: parent.width - 2 * parent.padding
            height: Math.ceil(2 * descriptionMetrics.lineSpacing)

            Text {
                width: parent.width
                text: card.description
                color: card.store.textSecondary
                font: descriptionMetrics.font
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Behavior on color { ColorAnimation { duration: card.store.transitionDuration } }
            }
        }
    }

    FontMetrics {
        id: descriptionMetrics
        font.pixelSize: 12
    }

    CheckBadge {
        objectName: "currentMark"
        visible: card.current
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        color: card.store.accentPrimary
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: card.chosen()
    }
}
