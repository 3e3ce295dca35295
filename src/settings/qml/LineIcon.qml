import QtQuick
import QtQuick.Shapes
import Tarvexa.Settings

// One of our line icons (LineIcons), stroked in `color` at `size` units square.
Item {
    id: icon

    property string name
    property color color: "black"
    property real size: 18

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: LineIcons.path(icon.name) }
        }
    }
}
