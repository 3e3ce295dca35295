import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes
import Tarvexa.Settings

// The usage table: a month column with expand buttons, one column per model and kind, and the
// total; expanded months show their days underneath. Scrolls sideways when wider than its place.
Flickable {
    id: table

    required property ThemeStore theme
    required property UsageReport usage
    // The catalog's `tr`: `var`, so that bindings follow the locale.
    required property var tr
    property string monthHeader: tr.t("settings.month")

    readonly property int labelWidth: 130
    readonly property int cellWidth: 132
    readonly property int totalWidth: 96
    readonly property int rowHeight: 40
    readonly property real tableWidth: labelWidth + usage.columnHeaders.length * cellWidth + totalWidth

    implicitHeight: grid.implicitHeight
    contentWidth: tableWidth
    contentHeight: grid.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar { policy: table.tableWidth > table.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    Column {
        id: grid
        width: table.tableWidth

        // Header
        Row {
            height: 48
            Text {
                width: table.labelWidth
                height: parent.height
                leftPadding: 12
                verticalAlignment: Text.AlignVCenter
                text: table.monthHeader
                color: table.theme.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Repeater {
                model: table.usage.columnHeaders
                Text {
                    required property string modelData
                    width: table.cellWidth
                    height: parent.height
                    rightPadding: 12
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: table.theme.textSecondary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            Text {
                width: table.totalWidth
                height: parent.height
                rightPadding: 12
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: table.tr.t("settings.total")
                color: table.theme.textSecondary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        Rectangle { width: parent.width; height: 1; color: table.theme.borderSecondary }

        Repeater {
            model: table.usage.rows

            Rectangle {
                id: line
                required property var modelData
                readonly property bool isPeriod: modelData.type === "month" || modelData.type === "day"
                readonly property bool isDay: modelData.type === "day"

                objectName: modelData.type === "month" ? "usageMonth_" + modelData.month : "usage_" + modelData.type
                width: grid.width
                height: isDay || !isPeriod ? 34 : table.rowHeight
                color: isDay || !isPeriod ? table.theme.bgSecondary : "transparent"

                // A row across the whole table: the daily report loading or empty.
                Text {
                    visible: !line.isPeriod
                    anchors.fill: parent
                    leftPadding: 40
                    verticalAlignment: Text.AlignVCenter
                    text: table.tr.t(line.modelData.type === "loading" ? "settings.loadingDailyBreakdown"
                                                                      : "settings.noDailyData")
                    color: table.theme.textTertiary
                    font.pixelSize: 12
                    font.italic: true
                }

                Row {
                    visible: line.isPeriod
                    height: parent.height

                    Item {
                        width: table.labelWidth
                        height: parent.height

                        Rectangle {
                            id: expand
                            objectName: "expand"
                            visible: line.modelData.type === "month"
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            radius: 6
                            color: expandHover.hovered ? table.theme.bgHover : "transparent"
                            LineIcon {
                                anchors.centerIn: parent
                                name: "chevronRight"
                                size: 14
                                color: table.theme.textSecondary
                                rotation: line.modelData.expanded ? 90 : 0
                                Behavior on rotation { NumberAnimation { duration: 150 } }
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: tip.text
                            HoverHandler { id: expandHover; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: table.usage.toggle(line.modelData.month) }
                            ToolTip {
                                id: tip
                                visible: expandHover.hovered
                                delay: 400
                                text: table.tr.t(line.modelData.expanded ? "settings.hideDailyBreakdown" : "settings.showDailyBreakdown")
                            }
                        }
                        Text {
                            x: line.isDay ? 40 : 36
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            text: line.modelData.label || ""
                            color: line.isDay ? table.theme.textSecondary : table.theme.textPrimary
                            font.pixelSize: line.isDay ? 12 : 13
                            font.weight: line.isDay ? Font.Normal : Font.Medium
                        }
                    }
                    Repeater {
                        model: line.isPeriod ? line.modelData.cells : []
                        Text {
                            required property string modelData
                            required property int index
                            readonly property bool isTotal: index === line.modelData.cells.length - 1
                            width: isTotal ? table.totalWidth : table.cellWidth
                            height: line.height
                            rightPadding: 12
                            horizontalAlignment: Text.AlignRight
                            verticalAlignment: Text.AlignVCenter
                            text: modelData
                            color: modelData === "-" || modelData === table.tr.t("settings.priceNotSet") ? table.theme.textTertiary
                                                                                                         : table.theme.textPrimary
                            font.pixelSize: line.isDay ? 12 : 13
                            font.weight: isTotal ? Font.DemiBold : Font.Normal
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: table.theme.borderPrimary
                }
            }
        }
    }
}
