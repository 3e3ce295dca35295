import QtQuick
import QtQuick.Shapes
import Tarvexa.SignIn

// The product's wordmark: two half-disc marks and the name. The brand face cannot be shipped,
// so the name is set in the embedded Inter at the same weight.
Row {
    id: wordmark

    property real size: 40

    spacing: size * 0.3
    Accessible.role: Accessible.StaticText
    Accessible.name: name.text

    Item {
        id: marks
        width: wordmark.size * 0.9
        height: wordmark.size * 0.9
        anchors.verticalCenter: parent.verticalCenter

        HalfDisc {
            fill: BrandColors.markRed
            rising: true
        }
        HalfDisc {
            fill: BrandColors.markLight
            rising: false
        }
    }

    Text {
        id: name
        objectName: "wordmarkName"
        text: "TARVEXA"
        color: BrandColors.wordmark
        font.family: "Inter"
        font.weight: Font.DemiBold
        font.pixelSize: wordmark.size
        font.letterSpacing: wordmark.size * 0.08
        anchors.verticalCenter: parent.verticalCenter
    }

    component HalfDisc: Shape {
        id: disc
        property color fill
        // The upper half opens downwards, the lower half upwards, so the pair reads as one disc
        // cut along its diameter with a hairline between.
        property bool rising
        readonly property real edge: height / 2 + (rising ? -1 : 1)

        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            fillColor: disc.fill
            strokeWidth: -1
            startX: 0
            startY: disc.edge
            PathArc {
                x: disc.width
                y: disc.edge
                radiusX: disc.width / 2
                radiusY: disc.height / 2 - 1
                direction: disc.rising ? PathArc.Clockwise : PathArc.Counterclockwise
            }
            PathLine {
                x: 0
                y: disc.edge
            }
        }
    }
}
