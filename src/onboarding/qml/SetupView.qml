import QtQuick
import Tarvexa.Frame
import Tarvexa.Onboarding

// The board's "setup" slot: whichever step of the first run the flow is at.
Item {
    id: view

    required property AppServices app
    required property PanelState panels
    readonly property SetupFlow flow: panels.controller("setup")
    readonly property var tr: app.catalog.tr

    Component.onCompleted: if (flow) flow.start()

    OnboardingFormView {
        objectName: "onboardingForm"
        anchors.fill: parent
        visible: view.flow && view.flow.mode === SetupFlow.Form && view.flow.form !== null
        app: view.app
        form: view.flow ? view.flow.form : null
    }

    ProgressCard {
        objectName: "firstFetchCard"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 32)
        visible: view.flow && view.flow.mode === SetupFlow.Syncing
        app: view.app
        title: view.tr.t("inbox.syncingEmails")
        subtitle: view.tr.t("inbox.settingUpWorkspace")
        fraction: view.flow ? view.flow.fetchFraction : 0
        progressText: view.flow && view.flow.fetchText.length > 0 ? view.flow.fetchText : view.tr.t("inbox.starting")
        note: view.tr.t("inbox.syncInfo")
    }

    ReviewScreen {
        objectName: "reviewScreen"
        anchors.fill: parent
        visible: view.flow && view.flow.mode === SetupFlow.Reviewing
        app: view.app
        flow: view.flow
    }

    ProgressCard {
        objectName: "taggingCard"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 32)
        visible: view.flow && view.flow.mode === SetupFlow.Processing
        app: view.app
        title: "We are almost there..."
        subtitle: "Stay a little longer, we are setting up the last pieces for you."
        fraction: view.flow ? view.flow.tagFraction : 0
        progressText: view.flow ? view.flow.tagText : ""
        note: "Almost there! This will only take a moment."
    }
}
