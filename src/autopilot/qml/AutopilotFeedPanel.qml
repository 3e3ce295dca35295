import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Autopilot

// The feed's panel: header with "Mark all reviewed" and close, the two tabs, and the entries in
// their New and Reviewed sections. Escape closes it.
Rectangle {
    id: panel

    required property AppServices app
    required property AutopilotFeed feed
    readonly property var theme: app.theme
    readonly property ActivityGroupList groups: feed.groups

    // As tall as its content; the slot caps it.
    // Fixed parts (header 56, tabs 30, gap 8), so that the header's layout never feeds back here.
    implicitHeight: 56 + 30 + 8
                    + (feed.loading ? 120 : groups.count === 0 ? emptyState.implicitHeight + 64 : list.contentHeight + 8)

    color: theme.bgCard
    radius: 12
    border.width: 1
    border.color: theme.borderPrimary
    clip: true

    // Tab starts here, in the panel, and walks its buttons, tabs and entries.
    activeFocusOnTab: true
    // Escape closes the feed first, before the board's Back takes it to close an open e-mail.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
    Keys.onEscapePressed: feed.close()

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        // Anchored rather than laid out: the button comes and goes with the unreviewed entries.
        Item {
            id: headerRow
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.margins: 12
            Label {
                id: bolt
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "⚡"; textFormat: Text.PlainText; color: panel.theme.accentPrimary; font.pixelSize: 16
            }
            Label {
                anchors { left: bolt.right; leftMargin: 8; right: markAll.visible ? markAll.left : closeButton.left
                    rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: panel.app.catalog.tr.t("inbox.autopilotActivity")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: panel.theme.textPrimary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            AbstractButton {
                id: markAll
                objectName: "markAllReviewed"
                anchors { right: closeButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                visible: panel.groups.newCount > 0
                enabled: !panel.feed.markingAll
                text: panel.feed.markingAll ? "Marking..." : "Mark all reviewed"
                implicitHeight: 28
                implicitWidth: markAllText.implicitWidth + 20
                opacity: enabled ? 1 : 0.6
                onClicked: panel.feed.markAllReviewed()
                background: Rectangle { radius: 6; color: markAll.hovered ? panel.theme.bgActive : panel.theme.bgHover
                    border.width: 1; border.color: panel.theme.borderPrimary }
                contentItem: Label { id: markAllText; text: markAll.text; textFormat: Text.PlainText; color: panel.theme.accentPrimary
                    font.pixelSize: 12; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                FocusRing { visible: markAll.visualFocus; ringColor: panel.theme.accentBlue }
            }
            AbstractButton {
                id: closeButton
                objectName: "closeFeed"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                implicitWidth: 28
                implicitHeight: 28
                Accessible.name: "Close autopilot feed"
                onClicked: panel.feed.close()
                background: Rectangle { radius: 6; color: closeButton.hovered ? panel.theme.bgHover : "transparent" }
                contentItem: Label { text: "✕"; textFormat: Text.PlainText; color: panel.theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                FocusRing { visible: closeButton.visualFocus; ringColor: panel.theme.accentBlue }
            }
        }

        RowLayout {
            id: tabRow
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 6
            Repeater {
                model: [{ key: "actions", label: "Actions" }, { key: "skipped", label: "Skipped" }]
                AbstractButton {
                    id: tabButton
                    required property var modelData
                    readonly property bool current: panel.feed.tab === modelData.key
                    objectName: "tab_" + modelData.key
                    implicitHeight: 30
                    implicitWidth: tabLabel.implicitWidth + 24
                    Accessible.name: modelData.label
                    Accessible.role: Accessible.PageTab
                    onClicked: panel.feed.selectTab(modelData.key)
                    background: Rectangle {
                        radius: 8
                        color: tabButton.current ? panel.theme.bgActive : tabButton.hovered ? panel.theme.bgHover : "transparent"
                        border.width: tabButton.current ? 1 : 0
                        border.color: panel.theme.borderActive
                    }
                    contentItem: Label { id: tabLabel; text: tabButton.modelData.label; textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                        color: tabButton.current ? panel.theme.accentPrimary : panel.theme.textSecondary; font.pixelSize: 13 }
                    FocusRing { visible: tabButton.visualFocus; ringColor: panel.theme.accentBlue }
                }
            }
            Item { Layout.fillWidth: true }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8

            BusyIndicator {
                objectName: "feedSpinner"
                anchors.centerIn: parent
                visible: panel.feed.loading
                running: visible
            }

            Column {
                id: emptyState
                objectName: "emptyState"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8
                visible: !panel.feed.loading && panel.groups.count === 0
                Label { anchors.horizontalCenter: parent.horizontalCenter; text: "⚡"; textFormat: Text.PlainText
                    color: panel.theme.textTertiary; font.pixelSize: 28 }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: panel.feed.tab === "skipped" ? "No skipped activity yet" : "No autopilot activity yet"
                    textFormat: Text.PlainText
                    color: panel.theme.textPrimary
                    font.pixelSize: 14
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.feed.tab === "skipped"
                          ? "Escalated suggestions will appear here when autopilot decides an action needs your review"
                          : "Actions will appear here when autopilot executes suggestions"
                    textFormat: Text.PlainText
                    color: panel.theme.textSecondary
                    font.pixelSize: 12
                }
            }

            Flickable {
                id: list
                objectName: "feedList"
                anchors.fill: parent
                visible: !panel.feed.loading && panel.groups.count > 0
                contentHeight: entries.implicitHeight + 12
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                function focusEntry(index) {
                    const row = entryRepeater.itemAt(index)
                    if (row)
                        row.entry.forceActiveFocus(Qt.TabFocusReason)
                }

                // Keeps the entry with the keyboard focus in view.
                function reveal(top, height) {
                    if (top < contentY)
                        contentY = top
                    else if (top + height > contentY + list.height)
                        contentY = top + height - list.height
                }

                Column {
                    id: entries
                    width: list.width - 16
                    x: 8
                    spacing: 4
                    Repeater {
                        id: entryRepeater
                        model: panel.groups
                        Column {
                            id: slot
                            readonly property alias entry: entryItem
                            required property int index
                            required property string suggestionId
                            required property string emailId
                            required property string subject
                            required property string sender
                            required property string reasoning
                            required property string statusIcon
                            required property var chips
                            required property string timeText
                            required property string section
                            readonly property bool firstOfSection: index === 0
                                || (section === "reviewed" && index === panel.groups.newCount)
                            width: entries.width
                            spacing: 4
                            Label {
                                objectName: "section_" + slot.section
                                visible: slot.firstOfSection
                                topPadding: slot.index === 0 ? 0 : 8
                                text: slot.section === "new" ? panel.app.catalog.tr.t("boards.new") : "Reviewed"
                                textFormat: Text.PlainText
                                color: panel.theme.textTertiary
                                font.pixelSize: 11
                                font.capitalization: Font.AllUppercase
                                font.weight: Font.DemiBold
                            }
                            ActivityEntry {
                                id: entryItem
                                width: slot.width
                                onStepRequested: delta => list.focusEntry(slot.index + delta)
                                app: panel.app
                                feed: panel.feed
                                suggestionId: slot.suggestionId
                                emailId: slot.emailId
                                subject: slot.subject
                                sender: slot.sender
                                reasoning: slot.reasoning
                                statusIcon: slot.statusIcon
                                chips: slot.chips
                                timeText: slot.timeText
                                section: slot.section
                                onActiveFocusChanged: if (activeFocus) list.reveal(slot.y + y, height)
                            }
                        }
                    }
                }
            }
        }
    }
}
