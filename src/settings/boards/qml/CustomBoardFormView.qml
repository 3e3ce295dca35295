import QtQuick
import Tarvexa.Controls
import Tarvexa.Frame
import Tarvexa.Settings.Boards

// The fields of a custom board: name with its colour, description and the swatches.
Rectangle {
    id: formView

    required property AppServices app
    required property CustomBoardForm form
    property string title
    property string submitText

    signal submit()
    signal cancel()

    readonly property var tr: app.catalog.tr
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
            placeholder: formView.tr.t("boards.boardName")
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
                objectName: formView.objectName + "Swatches"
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
