import QtQuick
import QtQuick.Shapes

// The team sign of the invitation card: two people in a tinted disc.
Rectangle {
    id: disc

    property color tint: "#22c55e"
    property color background: "#f0fdf4"

    width: 56
    height: 56
    radius: 28
    color: background

    Shape {
        x: 12; y: 12
        width: 24
        height: 24
        scale: 32 / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: disc.tint
            strokeWidth: 1.8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: "M9 4a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6 "
                      + "M16 4.3a3.5 3.5 0 0 1 0 6.4 M18 14.5c2 .6 3.5 2.6 3.5 5.5"
            }
        }
    }
}
