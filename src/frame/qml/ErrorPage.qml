import QtQuick
import QtQuick.Controls.Basic

// Shown for any address that names no page, and for errors the frame catches.
Item {
    id: page

    property int status: 404
    property string message
    // The address that names no page, told in the interface language when `tr` (the catalog's)
    // is given; `message` is shown otherwise.
    property string path
    property var tr: null
    property color textColor: "#111827"
    property color mutedColor: "#6b7280"

    Column {
        anchors.centerIn: parent
        spacing: 8
        width: Math.min(parent.width - 48, 560)

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.status
            color: page.textColor
            font.pixelSize: 48
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.status === 404 && page.tr ? page.tr.t("errors.notFoundAt", { path: page.path }) : page.message
            color: page.mutedColor
            wrapMode: Text.Wrap
        }
    }
}
