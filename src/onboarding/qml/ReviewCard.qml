import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.SignIn
import Tarvexa.Onboarding

// One conversation of the review list: a click (or Enter) marks or unmarks the whole
// conversation; its button shows it in the detail pane.
Rectangle {
    id: card

    required property AppServices app
    required property SetupFlow flow
    required property int index
    required property bool unread
    required property string sender
    required property int emailCount
    required property string dateText
    required property string subject
    required property string snippet
    required property bool marked
    required property bool viewing

    objectName: "reviewCard" + index
    implicitHeight: body.implicitHeight + 20
    radius: 8
    color: marked ? Qt.alpha(app.theme.accentBlue, 0.12) : app.theme.bgCard
    border.width: marked || activeFocus ? 2 : 1
    border.color: marked ? app.theme.accentBlue : activeFocus ? app.theme.borderActive : app.theme.borderPrimary
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: sender + ", " + subject
    Accessible.checked: marked

    Keys.onReturnPressed: flow.toggleGroup(index)
    Keys.onEnterPressed: flow.toggleGroup(index)

    TapHandler {
        onTapped: card.flow.toggleGroup(card.index)
    }

    Column {
        id: body
        x: 10
        y: 10
        width: parent.width - 20 - openButton.width - 8
        spacing: 3

        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                objectName: "unreadDot"
                visible: card.unread
                width: 8
                height: 8
                radius: 4
                color: card.app.theme.accentBlue
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: Math.min(implicitWidth, parent.width - date.implicitWidth - badge.width - 24)
                text: card.sender
                elide: Text.ElideRight
                color: card.app.theme.textPrimary
                font.pixelSize: 13
                font.weight: card.unread ? Font.DemiBold : Font.Medium
            }
            Rectangle {
                id: badge
                visible: card.emailCount > 1
                width: visible ? countText.implicitWidth + 10 : 0
                height: 16
                radius: 8
                color: card.app.theme.bgSecondary
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: card.emailCount
                    color: card.app.theme.textSecondary
                    font.pixelSize: 11
                }
            }
            Text {
                id: date
                text: card.dateText
                color: card.app.theme.textMuted
                font.pixelSize: 12
            }
        }
        Text {
            width: parent.width
            text: card.subject
            elide: Text.ElideRight
            color: card.app.theme.textPrimary
            font.pixelSize: 13
        }
        Text {
            width: parent.width
            text: card.snippet
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            color: card.app.theme.textSecondary
            font.pixelSize: 12
        }
    }

    ChoiceButton {
        id: openButton
        objectName: "openButton"
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        implicitWidth: 72
        app: card.app
        selected: card.viewing
        text: card.viewing ? card.app.catalog.tr.t("onboarding.viewing") : card.app.catalog.tr.t("common.open")
        onClicked: card.flow.showConversation(card.index)
    }
}
