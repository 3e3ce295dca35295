import QtQuick
import QtQuick.Shapes

// The round accent mark with a check on the chosen card.
Rectangle {
    id: badge

    property color markColor: "white"

    width: 24
    height: 24
    radius: width / 2

    Shape {
        anchors.fill: parent
        // Smooth edges without a curve renderer, which this Qt lacks.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: badge.markColor
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: badge.width * 0.29; startY: badge.height * 0.52
            PathLine { x: badge.width * 0.44; y: badge.height * 0.67 }
            PathLine { x: badge.width * 0.72; y: badge.height * 0.36 }
        }
    }
}
