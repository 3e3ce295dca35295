import QtQuick
import QtQuick.Shapes

// A stroked chevron pointing down; rotate it for other directions.
Item {
    id: chevron

    property color color: "black"
    property real strokeWidth: 1.8

    implicitWidth: 12
    implicitHeight: 12

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: chevron.color
            strokeWidth: chevron.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: chevron.width * 0.2; startY: chevron.height * 0.38
            PathLine { x: chevron.width * 0.5; y: chevron.height * 0.66 }
            PathLine { x: chevron.width * 0.8; y: chevron.height * 0.38 }
        }
    }
}
