import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame

// One activity group in the feed. Everything it shows came from the model or from mail, so it
// is all plain text. Enter or a click opens the e-mail; the check marks it reviewed.
FocusScope {
    id: entry

    required property AppServices app
    required property var feed
    required property string suggestionId
    required property string emailId
    required property string subject
    required property string sender
    required property string reasoning
    required property string statusIcon
    required property var chips
    required property string timeText
    required property string section
    readonly property bool isNew: section === "new"
    readonly property bool skippedTab: feed.tab === "skipped"

    implicitHeight: row.implicitHeight + 20
    activeFocusOnTab: true
    opacity: isNew ? 1 : 0.65
    Accessible.role: Accessible.ListItem
    Accessible.name: subject

    Keys.onReturnPressed: entry.feed.openEntry(entry.emailId)
    Keys.onEnterPressed: entry.feed.openEntry(entry.emailId)
    // The list moves the focus to the entry above or below.
    signal stepRequested(int delta)
    Keys.onDownPressed: entry.stepRequested(1)
    Keys.onUpPressed: entry.stepRequested(-1)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? entry.app.theme.bgHover
             : entry.isNew ? Qt.rgba(entry.app.theme.accentPrimary.r, entry.app.theme.accentPrimary.g, entry.app.theme.accentPrimary.b, 0.06)
             : "transparent"
    }
    FocusRing { visible: entry.activeFocus; ringColor: entry.app.theme.accentBlue; anchors.margins: 0; radius: 8 }

    HoverHandler { id: hover }
    TapHandler { onTapped: entry.feed.openEntry(entry.emailId) }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 10

        StatusIcon {
            objectName: "statusIcon"
            Layout.alignment: Qt.AlignTop
            app: entry.app
            status: entry.statusIcon
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Label {
                objectName: "entrySubject"
                Layout.fillWidth: true
                text: entry.subject
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: entry.app.theme.textPrimary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "entrySender"
                visible: entry.isNew
                Layout.fillWidth: true
                text: entry.sender
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: entry.app.theme.textSecondary
                font.pixelSize: 12
            }
            Label {
                objectName: "entryReasoning"
                visible: entry.skippedTab
                Layout.fillWidth: true
                text: entry.reasoning
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: entry.app.theme.textSecondary
                font.pixelSize: 12
                font.italic: true
            }
            Flow {
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: entry.chips
                    Rectangle {
                        id: chip
                        required property var modelData
                        readonly property color tint: entry.skippedTab ? entry.app.theme.textTertiary
                                                    : modelData.failed ? entry.app.theme.accentRed : entry.app.theme.accentPrimary
                        objectName: "chip"
                        width: chipText.implicitWidth + 12
                        height: chipText.implicitHeight + 4
                        radius: 6
                        color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
                        Label {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.modelData.text
                            textFormat: Text.PlainText
                            color: chip.tint
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Label {
                objectName: "entryTime"
                Layout.alignment: Qt.AlignRight
                text: entry.timeText
                textFormat: Text.PlainText
                color: entry.app.theme.textTertiary
                font.pixelSize: 11
            }
            AbstractButton {
                id: check
                objectName: "markReviewedButton"
                Layout.alignment: Qt.AlignRight
                // Shown, and so clickable, only while the pointer or the keyboard is on the entry.
                visible: entry.isNew && (hover.hovered || entry.activeFocus)
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: "Mark as reviewed"
                ToolTip.visible: hovered
                ToolTip.text: "Mark as reviewed"
                onClicked: entry.feed.markReviewed(entry.suggestionId)
                background: Rectangle { radius: 12; color: check.hovered ? entry.app.theme.bgActive : "transparent" }
                contentItem: Label { text: "✓"; textFormat: Text.PlainText; horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter; color: entry.app.theme.accentPrimary }
            }
        }
    }
}
