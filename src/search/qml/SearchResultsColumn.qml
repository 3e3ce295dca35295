import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Search

// The results of the active search: the row's first column in the wide layout, the whole
// page with a back button in the narrow one. Loading, failed, empty or one card per result.
Item {
    id: view

    required property AppServices app
    required property PanelState panels
    readonly property SearchSession session: panels.controller("search")
    readonly property var tr: app.catalog.tr
    readonly property int count: session ? session.results.count : 0

    Connections {
        target: view.session
        function onResultsFocusWanted() { list.currentIndex = 0; list.forceActiveFocus() }
    }

    Rectangle {
    id: frame
    anchors.fill: parent
    // The same gap the columns keep between them.
    anchors.rightMargin: view.panels.narrow ? 0 : 10
    color: view.app.theme.bgSecondary
    radius: view.panels.narrow ? 0 : 12
    clip: true

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44
        AbstractButton {
            id: back
            objectName: "resultsBack"
            visible: view.panels.narrow
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            width: 32; height: 32
            Accessible.name: view.tr.t("common.back")
            contentItem: Text { text: "‹"; font.pixelSize: 22; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; color: view.app.theme.textPrimary }
            background: null
            onClicked: view.session.clearSearch()
        }
        Text {
            objectName: "resultsTitle"
            anchors { left: back.visible ? back.right : parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: view.tr.t("filter.searchResults") + "  " + view.count
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: view.app.theme.accentPrimary
        }
    }

    Column {
        objectName: "resultsLoading"
        anchors.centerIn: parent
        visible: view.session !== null && view.session.searching
        spacing: 8
        BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
        Text { text: view.tr.t("common.loading"); color: view.app.theme.textSecondary; font.pixelSize: 13 }
    }

    Column {
        objectName: "resultsFailed"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: view.session !== null && !view.session.searching && view.session.failed
        spacing: 10
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: view.session ? view.session.failureText : ""; color: view.app.theme.textRed; font.pixelSize: 13 }
        PanelButton { objectName: "resultsRetry"; app: view.app; anchors.horizontalCenter: parent.horizontalCenter; text: view.tr.t("common.tryAgain"); onClicked: view.session.retry() }
    }

    Column {
        objectName: "resultsEmpty"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: view.session !== null && !view.session.searching && !view.session.failed && view.count === 0
        spacing: 8
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⌕"; font.pixelSize: 28; color: view.app.theme.textTertiary }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: view.tr.t("filter.noResults"); color: view.app.theme.textSecondary; font.pixelSize: 13 }
    }

    ListView {
        id: list
        objectName: "resultsList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 8 }
        visible: view.session !== null && !view.session.searching && !view.session.failed && view.count > 0
        model: view.session ? view.session.results : null
        spacing: 8
        clip: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        // Escape is the list's first: back to the search field, not Back for the board.
        Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Escape }
        Keys.onEscapePressed: view.session.focusSearch()
        Keys.onReturnPressed: if (currentItem) view.session.openSearchResult(currentItem.emailId)
        Keys.onEnterPressed: if (currentItem) view.session.openSearchResult(currentItem.emailId)
        delegate: ResultCard {
            required property int index
            width: list.width
            app: view.app
            current: list.activeFocus && list.currentIndex === index
            onActivated: { list.currentIndex = index; view.session.openSearchResult(emailId) }
        }
    }
    }
}
