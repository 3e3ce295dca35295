import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// A create or edit form in its card: title with "×", the fields, Cancel and the submit button.
Rectangle {
    id: card

    required property ThemeStore theme
    required property var tr
    required property TeamForm form
    property string title
    property string nameLabel
    property string submitText
    property bool busy: false
    signal cancel()
    signal submit()

    height: column.implicitHeight + 40
    radius: 12
    color: theme.bgCard
    border.width: 1
    border.color: theme.borderPrimary

    Column {
        id: column
        x: 20; y: 20
        width: parent.width - 40
        spacing: 16
        Item {
            width: parent.width
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                color: card.theme.textPrimary
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: card.objectName + "CloseButton"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "×"
                Accessible.name: card.tr.t("common.close")
                onClicked: card.cancel()
            }
        }
        TeamFormFields {
            width: parent.width
            theme: card.theme
            tr: card.tr
            form: card.form
            nameLabel: card.nameLabel
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            TeamButton {
                objectName: card.objectName + "CancelButton"
                theme: card.theme
                text: card.tr.t("common.cancel")
                onClicked: card.cancel()
            }
            TeamButton {
                objectName: card.objectName + "Submit"
                theme: card.theme
                primary: true
                text: card.submitText
                enabled: !card.busy
                onClicked: card.submit()
            }
        }
    }
}
