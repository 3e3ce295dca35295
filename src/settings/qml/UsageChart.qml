import QtQuick
import QtQuick.Shapes
import Tarvexa.Themes

// Cost per month as stacked bars, one colour per model, oldest month at the left.
Column {
    id: chart

    required property ThemeStore theme
    // UsageReport.chart: "months", "max", "legend".
    property var report: ({ months: [], max: 0, scaleText: "", legend: [] })
    // The catalog's `tr`: `var`, so that bindings follow the locale.
    required property var tr
    property real plotHeight: 180

    readonly property var months: report.months || []
    readonly property real scaleMax: report.max > 0 ? report.max * 1.1 : 1

    spacing: 12

    Text {
        text: chart.tr.t("settings.costPerMonth")
        color: chart.theme.textSecondary
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }

    Item {
        id: plot
        objectName: "usageChartPlot"
        width: parent.width
        height: chart.plotHeight + 22

        // Grid lines at the base, half and full scale.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: chart.theme.borderPrimary
                strokeWidth: 1
                fillColor: "transparent"
                startX: 0; startY: chart.plotHeight
                PathLine { x: plot.width; y: chart.plotHeight }
                PathMove { x: 0; y: chart.plotHeight / 2 }
                PathLine { x: plot.width; y: chart.plotHeight / 2 }
                PathMove { x: 0; y: 0 }
                PathLine { x: plot.width; y: 0 }
            }
        }
        Text {
            anchors { right: parent.right; bottom: parent.top; bottomMargin: -14 }
            text: chart.report.scaleText || ""
            color: chart.theme.textTertiary
            font.pixelSize: 10
        }

        Row {
            id: bars
            readonly property real slot: chart.months.length > 0 ? plot.width / chart.months.length : plot.width
            height: parent.height

            Repeater {
                model: chart.months
                Item {
                    id: bar
                    required property var modelData
                    objectName: "usageBar"
                    width: bars.slot
                    height: bars.height

                    Column {
                        objectName: "usageBarStack"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: chart.plotHeight - height
                        width: Math.min(36, bar.width * 0.6)
                        // Stacked from the bottom: the first model lowest.
                        Repeater {
                            model: bar.modelData.segments.slice().reverse()
                            Rectangle {
                                required property var modelData
                                width: parent.width
                                height: Math.max(1, chart.plotHeight * modelData.cost / chart.scaleMax)
                                color: modelData.color
                            }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: chart.plotHeight + 6
                        text: bar.modelData.label
                        color: chart.theme.textSecondary
                        font.pixelSize: 11
                    }
                    HoverHandler { id: barHover }
                    Text {
                        visible: barHover.hovered
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(0, chart.plotHeight * (1 - bar.modelData.total / chart.scaleMax) - 18)
                        text: bar.modelData.totalText
                        color: chart.theme.textPrimary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    Flow {
        width: parent.width
        spacing: 12
        Repeater {
            model: chart.report.legend || []
            Row {
                required property var modelData
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 2
                    color: modelData.color
                }
                Text {
                    text: modelData.name
                    color: chart.theme.textSecondary
                    font.pixelSize: 11
                }
            }
        }
    }
}
