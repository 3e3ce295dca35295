import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Tarvexa.Frame
import Tarvexa.Settings.Teams

// "/settings/teams": the user's teams and one team in detail, with the page's notices.
Flickable {
    id: page

    required property AppServices app
    readonly property var tr: app.catalog.tr
    readonly property var theme: app.theme
    property TeamsController controller: TeamsController { app: page.app }
    readonly property var roleChoices: controller.roleOptions.map(o => ({ value: o.value, label: page.tr.t(o.labelKey) }))

    contentHeight: content.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Component.onCompleted: controller.load()

    // The system's confirmation before a destructive action; `run` is the controller's call.
    MessageDialog {
        id: confirm
        objectName: "confirmDialog"
        property var run: null
        buttons: MessageDialog.Ok | MessageDialog.Cancel
        onAccepted: if (run) run()
    }

    Column {
        id: content
        width: page.width
        spacing: 20

        Column {
            width: parent.width
            spacing: 6
            Text {
                objectName: "teamsTitle"
                text: page.tr.t("teams.title")
                color: page.theme.textPrimary
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Text {
                text: page.tr.t("teams.description")
                color: page.theme.textSecondary
                font.pixelSize: 14
            }
        }
        Notice {
            objectName: "errorNotice"
            width: parent.width
            theme: page.theme
            tr: page.tr
            error: true
            text: page.controller.notices.error
            onCloseClicked: page.controller.notices.clearError()
        }
        Notice {
            objectName: "successNotice"
            width: parent.width
            theme: page.theme
            tr: page.tr
            text: page.controller.notices.success
            onCloseClicked: page.controller.notices.clearSuccess()
        }
        Text {
            objectName: "teamsLoading"
            visible: page.controller.loading
            text: page.tr.t("common.loading")
            color: page.theme.textSecondary
            font.pixelSize: 14
        }
        TeamList {
            objectName: "teamList"
            visible: !page.controller.loading && !page.controller.detailOpen
            width: parent.width
            theme: page.theme
            tr: page.tr
            controller: page.controller
        }
        TeamDetailView {
            objectName: "teamDetail"
            visible: !page.controller.loading && page.controller.detailOpen
            width: parent.width
            theme: page.theme
            tr: page.tr
            controller: page.controller
            roleChoices: page.roleChoices
            onDeleteAsked: {
                confirm.text = page.controller.detail.deleteQuestion()
                confirm.run = page.controller.detail.deleteTeam
                confirm.open()
            }
            onRemoveAsked: memberId => {
                confirm.text = page.controller.detail.removeQuestion(memberId)
                confirm.run = () => page.controller.detail.removeMember(memberId)
                confirm.open()
            }
        }
    }
}
