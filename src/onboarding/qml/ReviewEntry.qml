import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.HtmlView
import Tarvexa.Onboarding

// One message of the conversation in the review's detail pane, by the viewer's body rules.
Rectangle {
    id: entry

    required property AppServices app
    required property SetupFlow flow
    required property string emailId
    required property string sender
    required property string position
    required property string dateText
    required property string toText
    required property bool isHtml
    required property string html
    required property string text
    required property bool expanded
    required property bool canExpand
    required property bool empty
    required property bool marked
    readonly property var tr: app.catalog.tr

    implicitHeight: content.implicitHeight + 24
    radius: 8
    color: marked ? Qt.alpha(app.theme.accentBlue, 0.08) : app.theme.bgPrimary
    border.width: marked ? 2 : 1
    border.color: marked ? app.theme.accentBlue : app.theme.borderPrimary

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6

        Row {
            spacing: 6
            Text {
                text: entry.sender
                color: entry.app.theme.textPrimary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                text: entry.position
                visible: text.length > 0
                color: entry.app.theme.textMuted
                font.pixelSize: 12
                anchors.baseline: parent.children[0].baseline
            }
        }
        Text {
            text: entry.dateText
            color: entry.app.theme.textMuted
            font.pixelSize: 12
        }
        Text {
            width: parent.width
            visible: entry.toText.length > 0
            text: entry.toText
            elide: Text.ElideRight
            color: entry.app.theme.textSecondary
            font.pixelSize: 12
        }
        Text {
            visible: entry.empty
            text: "No content available"
            color: entry.app.theme.textMuted
            font.pixelSize: 13
            font.italic: true
        }
        IsolatedHtmlView {
            objectName: "htmlBody"
            width: parent.width
            visible: entry.isHtml && !entry.empty
            html: visible ? entry.html : ""
            collapsed: !entry.expanded
            maxHeight: Math.max(300, entry.ListView.view ? entry.ListView.view.height - 24 : 300)
            shellBridge: entry.app.shell
        }
        TextEdit {
            objectName: "textBody"
            width: parent.width
            visible: !entry.isHtml && !entry.empty
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: entry.text
            color: entry.app.theme.textPrimary
            font.pixelSize: 13
        }
        AbstractButton {
            objectName: "expandButton"
            visible: entry.canExpand
            width: label.implicitWidth
            height: 24
            onClicked: entry.flow.reviewThread.toggleExpanded(entry.emailId)
            Accessible.name: label.text
            contentItem: Text {
                id: label
                text: entry.expanded ? entry.tr.t("inbox.showLess") : entry.tr.t("compose.showFullEmail")
                color: entry.app.theme.accentBlue
                font.pixelSize: 13
            }
        }
    }
}
