import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.HtmlView
import Tarvexa.Viewer

// One message of the open conversation: sender, position, tags, date, recipients, body,
// attachments, and below it the autopilot's actions on the next (older) message.
Column {
    id: entry

    required property AppServices app
    required property OpenConversation conversation
    required property Flickable flickable
    required property string emailId
    required property string sender
    required property bool autopilot
    required property string position
    required property string owner
    required property string dateText
    required property string toText
    required property bool isHtml
    required property string html
    required property string text
    required property string plainText
    required property bool expanded
    required property bool textCut
    required property bool canExpand
    required property bool empty
    required property var attachments
    required property var tags
    required property bool current
    required property var executions
    readonly property var tr: app.catalog.tr
    property bool readReported: false

    spacing: 8

    // Read when at least half of the message has been on screen once.
    function checkVisible() {
        if (readReported || !visible || height <= 0 || !flickable)
            return
        const top = mapToItem(flickable.contentItem, 0, 0).y
        const shown = Math.min(top + height, flickable.contentY + flickable.height) - Math.max(top, flickable.contentY)
        if (shown >= height / 2) {
            readReported = true
            conversation.markRead(emailId)
        }
    }
    Connections {
        target: entry.flickable
        function onContentYChanged() { entry.checkVisible() }
        function onHeightChanged() { entry.checkVisible() }
    }
    onHeightChanged: checkVisible()
    Component.onCompleted: Qt.callLater(checkVisible)

    Rectangle {
        objectName: "entry:" + entry.emailId
        width: entry.width
        height: body.implicitHeight + 24
        radius: 8
        color: entry.autopilot ? Qt.rgba(0.55, 0.36, 0.96, 0.06) : entry.app.theme.bgCard
        border.width: entry.current ? 2 : 1
        border.color: entry.current ? entry.app.theme.accentPrimary
                    : entry.autopilot ? Qt.rgba(0.55, 0.36, 0.96, 0.5) : entry.app.theme.borderPrimary

        ColumnLayout {
            id: body
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label { text: entry.sender; font.weight: Font.DemiBold; color: entry.app.theme.textPrimary; elide: Text.ElideRight; Layout.maximumWidth: 240 }
                Label {
                    visible: entry.autopilot
                    text: entry.tr.t("viewer.autopilot")
                    font.pixelSize: 11
                    color: "white"
                    leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                    background: Rectangle { radius: 4; color: "#8b5cf6" }
                }
                Label { visible: entry.position !== ""; text: entry.position; color: entry.app.theme.textTertiary }
                Label {
                    objectName: "entryOwner"
                    visible: entry.owner !== ""
                    text: entry.tr.t("common.owner") + ": " + entry.owner
                    color: entry.app.theme.textSecondary
                    font.pixelSize: 12
                }
                Item { Layout.fillWidth: true }
                Label { text: entry.dateText; color: entry.app.theme.textSecondary; font.pixelSize: 12 }
            }

            EntryTags {
                Layout.fillWidth: true
                app: entry.app
                conversation: entry.conversation
                emailId: entry.emailId
                tags: entry.tags
            }

            Label {
                visible: entry.toText !== ""
                Layout.fillWidth: true
                text: entry.tr.t("compose.to") + ": " + entry.toText
                color: entry.app.theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            // Without the mail view library (a broken install) the viewer says so and shows
            // the message as text.
            Label {
                objectName: "htmlUnavailable"
                visible: entry.isHtml && !HtmlViewPool.available
                Layout.fillWidth: true
                text: entry.tr.t("viewer.htmlViewUnavailable")
                color: entry.app.theme.textSecondary
                font.pixelSize: 12
                font.italic: true
                wrapMode: Text.Wrap
            }

            TextEdit {
                objectName: "htmlAsText"
                visible: entry.isHtml && !HtmlViewPool.available
                Layout.fillWidth: true
                text: visible ? entry.plainText : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                color: entry.app.theme.textPrimary
            }

            IsolatedHtmlView {
                id: htmlBody
                objectName: "htmlBody"
                visible: entry.isHtml && HtmlViewPool.available
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                html: visible ? entry.html : ""
                collapsed: !entry.expanded
                maxHeight: Math.max(300, entry.flickable.height - 24)
                shellBridge: entry.app.shell
            }

            // A link whose text names another host: where it really goes, before it opens.
            RowLayout {
                objectName: "linkCheck"
                visible: entry.isHtml && htmlBody.pendingLink !== ""
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: entry.tr.t("viewer.linkGoesElsewhere", { shown: htmlBody.pendingShownHost, url: htmlBody.pendingLink })
                    color: entry.app.theme.textRed
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                ViewerButton {
                    objectName: "openCheckedLink"
                    app: entry.app
                    text: entry.tr.t("viewer.openLink")
                    onClicked: htmlBody.openPendingLink()
                }
                ViewerButton {
                    objectName: "dropCheckedLink"
                    app: entry.app
                    quiet: true
                    text: entry.tr.t("common.cancel")
                    onClicked: htmlBody.dropPendingLink()
                }
            }

            TextEdit {
                objectName: "textBody"
                visible: !entry.isHtml && !entry.empty
                Layout.fillWidth: true
                text: entry.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                color: entry.app.theme.textPrimary
            }

            ViewerButton {
                objectName: "wholeMessage:" + entry.emailId
                app: entry.app
                quiet: true
                visible: entry.textCut
                text: entry.tr.t("viewer.showWholeMessage")
                onClicked: entry.conversation.entries.showWholeText(entry.emailId)
            }

            Label {
                visible: entry.empty
                text: entry.tr.t("compose.noContent")
                color: entry.app.theme.textTertiary
                font.italic: true
            }

            ViewerButton {
                objectName: "expand:" + entry.emailId
                app: entry.app
                quiet: true
                visible: entry.canExpand
                text: entry.expanded ? entry.tr.t("inbox.showLess") : entry.tr.t("compose.showFullEmail")
                onClicked: entry.conversation.entries.toggleExpanded(entry.emailId)
            }

            Flow {
                visible: entry.attachments.length > 0
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: entry.attachments
                    ViewerButton {
                        required property var modelData
                        objectName: "attachment:" + modelData.filename
                        app: entry.app
                        text: "↓  " + modelData.filename + "  " + modelData.sizeText
                        title: entry.tr.t("viewer.download", { name: modelData.filename })
                        onClicked: entry.conversation.saveAttachment(entry.emailId, modelData.attachmentId)
                    }
                }
            }
        }
    }

    Repeater {
        model: entry.executions
        // The autopilot module's card when the program registers one, else the plain line.
        Loader {
            id: executionSlot
            required property var modelData
            readonly property url registered: entry.app.panels ? entry.app.panels.urlFor("executionCard") : ""
            width: entry.width
            Component.onCompleted: {
                if (registered.toString() !== "")
                    setSource(registered, { app: entry.app, execution: modelData })
                else
                    sourceComponent = plainExecution
            }
            Component {
                id: plainExecution
                ExecutionCard { app: entry.app; execution: executionSlot.modelData }
            }
        }
    }
}
