import QtQuick
import Tarvexa.Themes
import Tarvexa.Settings.Teams

// The name and the company fields of a team form, bound to its TeamForm.
Column {
    id: fields

    required property ThemeStore theme
    required property var tr
    required property TeamForm form
    property string nameLabel: tr.t("teams.name")
    readonly property int columns: width >= 560 ? 2 : 1
    readonly property real cell: (width - (columns - 1) * 16) / columns

    spacing: 14

    Connections {
        target: fields.form
        function onPointAt(field) {
            if (field === "name") nameField.input.forceActiveFocus()
            else if (field === "invoiceEmail") invoiceField.input.forceActiveFocus()
        }
    }

    TeamField {
        id: nameField
        objectName: "teamName"
        width: parent.width
        theme: fields.theme
        label: fields.nameLabel
        placeholder: fields.tr.t("teams.myTeam")
        text: fields.form.name
        onEdited: text => fields.form.name = text
    }
    Text {
        text: fields.tr.t("teams.companyInfoOptional")
        color: fields.theme.textPrimary
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Flow {
        width: parent.width
        spacing: 16
        TeamField {
            objectName: "companyName"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.company"); placeholder: fields.tr.t("teams.companyName")
            text: fields.form.companyName; onEdited: text => fields.form.companyName = text
        }
        TeamField {
            id: invoiceField
            objectName: "invoiceEmail"; width: fields.cell; theme: fields.theme; email: true
            label: fields.tr.t("teams.invoiceEmail"); placeholder: "billing@example.com"
            text: fields.form.invoiceEmail; onEdited: text => fields.form.invoiceEmail = text
        }
        TeamField {
            objectName: "companyAddress"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.address"); placeholder: fields.tr.t("teams.streetAddress")
            text: fields.form.companyAddress; onEdited: text => fields.form.companyAddress = text
        }
        TeamField {
            objectName: "companyPostalCode"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.postalCode"); placeholder: "12345"
            text: fields.form.companyPostalCode; onEdited: text => fields.form.companyPostalCode = text
        }
        TeamField {
            objectName: "companyCity"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.city"); placeholder: fields.tr.t("teams.city")
            text: fields.form.companyCity; onEdited: text => fields.form.companyCity = text
        }
        TeamField {
            objectName: "companyCountry"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.country"); placeholder: fields.tr.t("teams.country")
            text: fields.form.companyCountry; onEdited: text => fields.form.companyCountry = text
        }
        TeamField {
            objectName: "companyVatNumber"; width: fields.cell; theme: fields.theme
            label: fields.tr.t("teams.vatNumber"); placeholder: "VAT123456"
            text: fields.form.companyVatNumber; onEdited: text => fields.form.companyVatNumber = text
        }
    }
}
