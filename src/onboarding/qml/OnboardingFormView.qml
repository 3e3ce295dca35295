import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Onboarding

// The form's two steps in one scrolling card: the mail server, then the preferences.
Item {
    id: view

    required property AppServices app
    property OnboardingForm form
    readonly property var tr: app.catalog.tr

    Text {
        objectName: "formLoading"
        anchors.centerIn: parent
        visible: view.form && view.form.step === OnboardingForm.Loading
        text: view.tr.t("onboarding.loadingConfig")
        color: view.app.theme.textSecondary
        font.pixelSize: 14
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: view.form && view.form.step !== OnboardingForm.Loading
        contentHeight: card.height + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(600, scroller.width - 24)
            height: steps.implicitHeight + 48
            radius: 12
            color: view.app.theme.bgCard
            border.width: 1
            border.color: view.app.theme.borderPrimary

            Item {
                id: steps
                x: 24
                y: 24
                width: parent.width - 48
                implicitHeight: view.form && view.form.step === OnboardingForm.Smtp ? server.implicitHeight
                                                                                     : preferences.implicitHeight

                MailServerStep {
                    id: server
                    objectName: "mailServerStep"
                    width: parent.width
                    visible: view.form && view.form.step === OnboardingForm.Smtp
                    app: view.app
                    form: view.form
                }
                PreferencesStep {
                    id: preferences
                    objectName: "preferencesStep"
                    width: parent.width
                    visible: view.form && view.form.step === OnboardingForm.Settings
                    app: view.app
                    form: view.form
                }
            }
        }
    }
}
