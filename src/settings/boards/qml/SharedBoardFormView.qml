import QtQuick
import Tarvexa.Controls
import Tarvexa.Frame
import Tarvexa.Settings.Boards

// The fields of a shared board: name, description, team (with several), access, permission
// with its warning, and colour.
Rectangle {
    id: formView

    required property AppServices app
    required property SharedBoardForm form
    property var teams: []
    property string title
    property string submitText
    readonly property var tr: app.catalog.tr

    signal submit()
    signal cancel()

    width: parent ? parent.width : 400
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: app.theme.bgCard
    border.width: 1
    border.color: app.theme.borderPrimary

    Column {
        id: column
        x: 16; y: 16
        width: parent.width - 32
        spacing: 14

        Text {
            visible: formView.title !== ""
            text: formView.title
            color: formView.app.theme.textPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        BoardField {
            objectName: formView.objectName + "Name"
            width: parent.width
            theme: formView.app.theme
            label: formView.tr.t("boards.boardName")
            placeholder: formView.form.boardId === "" ? "e.g. Support Inbox" : formView.tr.t("boards.boardName")
            text: formView.form.name
            dotColor: formView.form.color
            onEdited: (text) => formView.form.name = text
            onSubmitted: formView.submit()
        }
        BoardField {
            objectName: formView.objectName + "Desc"
            width: parent.width
            theme: formView.app.theme
            label: formView.tr.t("boards.boardDescription")
            placeholder: formView.tr.t("boards.optionalDescription")
            text: formView.form.description
            onEdited: (text) => formView.form.description = text
        }
        ChoiceRow {
            objectName: formView.objectName + "Team"
            visible: formView.form.boardId === "" && formView.teams.length > 1
            width: parent.width
            theme: formView.app.theme
            label: "Team"
            options: formView.teams.map(team => ({ value: team.id, label: team.name }))
            value: formView.form.teamId
            onChosen: (value) => formView.form.teamId = value
        }
        ChoiceRow {
            objectName: formView.objectName + "Access"
            width: parent.width
            theme: formView.app.theme
            label: "Access"
            options: [{ value: "team", label: "All team members" }, { value: "members", label: "Specific members" }]
            value: formView.form.accessType
            onChosen: (value) => formView.form.accessType = value
        }
        ChoiceRow {
            objectName: formView.objectName + "Permission"
            width: parent.width
            theme: formView.app.theme
            label: "Permission"
            options: [{ value: "read", label: "Read only" }, { value: "write", label: "Read + Write" }]
            value: formView.form.permission
            onChosen: (value) => formView.form.permission = value
        }
        Text {
            objectName: formView.objectName + "Warning"
            visible: formView.form.warnsOfWriting
            width: parent.width
            text: "Members of this board can send emails as other members who received those emails."
            color: formView.app.theme.textRed
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Column {
            width: parent.width
            spacing: 6
            Text {
                text: formView.tr.t("boards.boardColor")
                color: formView.app.theme.textSecondary
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            ColorSwatches {
                width: parent.width
                theme: formView.app.theme
                color: formView.form.color
                accessibleName: formView.tr.t("boards.boardColor")
                onPicked: (color) => formView.form.color = color
            }
        }
        Row {
            spacing: 8
            BoardButton {
                objectName: formView.objectName + "CancelButton"
                theme: formView.app.theme
                text: formView.tr.t("common.cancel")
                onClicked: formView.cancel()
            }
            BoardButton {
                objectName: formView.objectName + "Submit"
                theme: formView.app.theme
                primary: true
                text: formView.submitText
                enabled: formView.form.canSubmit
                onClicked: formView.submit()
            }
        }
    }
}
