import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Search

// The filter panel: tags (chips and a picker) and the free-text field with sender
// suggestions, then Clear and Search. Every rule is the FilterPanel's.
Rectangle {
    id: view

    required property AppServices app
    required property PanelState panels
    readonly property SearchSession session: panels.controller("search")
    readonly property FilterPanel filter: session ? session.filter : null
    readonly property var tr: app.catalog.tr

    implicitHeight: column.implicitHeight + 32
    color: app.theme.bgCard
    radius: panels.narrow ? 0 : 12
    border.width: panels.narrow ? 0 : 1
    border.color: app.theme.borderPrimary

    function focusField() { freeText.forceActiveFocus() }
    Component.onCompleted: focusField()
    Connections {
        target: view.session
        function onSearchFocusWanted() { view.focusField() }
    }
    Connections {
        target: view.filter
        function onTagFieldFocusWanted() { tagField.forceActiveFocus() }
        function onFreeTextFocusWanted() { freeText.forceActiveFocus() }
    }

    // A press anywhere in the panel closes what it is outside of.
    TapHandler {
        onPressedChanged: if (pressed && view.filter) {
            const inSuggestions = suggestionBox.visible && suggestionBox.contains(suggestionBox.mapFromItem(view, point.position.x, point.position.y))
            const inTags = tagArea.contains(tagArea.mapFromItem(view, point.position.x, point.position.y))
            view.filter.pressed(inSuggestions, inTags)
        }
    }

    Column {
        id: column
        visible: view.filter !== null
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 10

        Text { text: view.tr.t("filter.tags"); font.pixelSize: 12; font.weight: Font.DemiBold; color: view.app.theme.textSecondary }

        Item {
            id: tagArea
            width: parent.width
            height: tagFlow.height + (tagList.visible ? tagList.height + 6 : 0)
            Flow {
                id: tagFlow
                width: parent.width
                spacing: 6
                Repeater {
                    model: view.filter ? view.filter.selectedTags : []
                    delegate: FilterChip {
                        required property var modelData
                        objectName: "tagChip_" + modelData.id
                        app: view.app
                        removeLabel: view.tr.t("boards.remove")
                        text: modelData.name
                        tint: modelData.color
                        onRemoveClicked: view.filter.removeTag(modelData.id)
                    }
                }
                TextField {
                    id: tagField
                    objectName: "tagField"
                    width: Math.min(tagFlow.width, 220)
                    height: 28
                    font.pixelSize: 13
                    color: view.app.theme.textPrimary
                    placeholderTextColor: view.app.theme.textTertiary
                    placeholderText: view.filter ? view.tr.t(view.filter.tagPlaceholderKey) : ""
                    text: view.filter ? view.filter.tagSearchText : ""
                    background: Rectangle { radius: 6; color: view.app.theme.bgSecondary; border.width: 1; border.color: tagField.activeFocus ? view.app.theme.borderActive : view.app.theme.borderPrimary }
                    onTextEdited: view.filter.setTagSearchText(text)
                    onActiveFocusChanged: if (activeFocus) view.filter.openTagList()
                    Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Escape && view.filter.tagListShown }
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Backspace && text === "") {
                            view.filter.tagBackspace()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Escape && view.filter.tagListShown) {
                            view.filter.tagEscape()
                            event.accepted = true
                        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && view.filter.tagListShown) {
                            view.filter.chooseTag(view.filter.tagOptions[0].id)
                            event.accepted = true
                        }
                    }
                }
            }
            Rectangle {
                id: tagList
                objectName: "tagList"
                visible: view.filter !== null && view.filter.tagListShown
                y: tagFlow.height + 6
                width: parent.width
                height: Math.min(200, options.implicitHeight + 12)
                radius: 8
                color: view.app.theme.bgSecondary
                border.width: 1
                border.color: view.app.theme.borderPrimary
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 6
                    contentHeight: options.implicitHeight
                    clip: true
                    Flow {
                        id: options
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: view.filter ? view.filter.tagOptions : []
                            delegate: FilterChip {
                                required property var modelData
                                objectName: "tagOption_" + modelData.id
                                app: view.app
                                text: modelData.name
                                tint: modelData.color
                                capitals: true
                                removable: false
                                onChosen: view.filter.chooseTag(modelData.id)
                            }
                        }
                    }
                }
            }
        }

        Text { text: view.tr.t("filter.searchOrSender"); font.pixelSize: 12; font.weight: Font.DemiBold; color: view.app.theme.textSecondary }

        Flow {
            id: senderFlow
            width: parent.width
            spacing: 6
            Repeater {
                model: view.filter ? view.filter.selectedSenders : []
                delegate: FilterChip {
                    required property string modelData
                    objectName: "senderChip_" + modelData
                    app: view.app
                    removeLabel: view.tr.t("boards.remove")
                    text: modelData
                    onRemoveClicked: view.filter.removeSender(modelData)
                }
            }
        }

        TextField {
            id: freeText
            objectName: "freeTextField"
            width: parent.width
            height: 34
            font.pixelSize: 14
            color: view.app.theme.textPrimary
            placeholderTextColor: view.app.theme.textTertiary
            placeholderText: view.filter ? view.tr.t(view.filter.freeTextPlaceholderKey) : ""
            text: view.filter ? view.filter.freeText : ""
            background: Rectangle { radius: 8; color: view.app.theme.bgSecondary; border.width: 1; border.color: freeText.activeFocus ? view.app.theme.borderActive : view.app.theme.borderPrimary }
            onTextEdited: view.filter.setFreeText(text)
            onActiveFocusChanged: if (activeFocus) view.filter.freeTextFocused()
            // Escape is the field's before it is the board's Back.
            Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Escape }
            Keys.onReturnPressed: view.filter.submit()
            Keys.onEnterPressed: view.filter.submit()
            Keys.onEscapePressed: view.filter.freeTextEscape()
            Keys.onDownPressed: {
                if (view.filter.suggestionsShown)
                    suggestionList.forceActiveFocus()
                else
                    view.session.focusResults()
            }
        }

        Rectangle {
            id: suggestionBox
            objectName: "senderSuggestions"
            visible: view.filter !== null && view.filter.suggestionsShown
            width: parent.width
            height: visible ? suggestionColumn.implicitHeight + 12 : 0
            radius: 8
            color: view.app.theme.bgSecondary
            border.width: 1
            border.color: view.app.theme.borderPrimary
            Column {
                id: suggestionColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
                Text { text: view.tr.t("filter.senderSuggestions"); leftPadding: 6; bottomPadding: 4; font.pixelSize: 11; color: view.app.theme.textTertiary }
                ListView {
                    id: suggestionList
                    width: parent.width
                    height: contentHeight
                    interactive: false
                    model: view.filter ? view.filter.suggestions : []
                    keyNavigationEnabled: true
                    Keys.onReturnPressed: if (currentItem) view.filter.chooseSender(currentItem.address)
                    Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Escape }
                    Keys.onEscapePressed: freeText.forceActiveFocus()
                    delegate: ItemDelegate {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property string address: modelData.email
                        objectName: "suggestion_" + modelData.email
                        width: suggestionList.width
                        highlighted: suggestionList.activeFocus && suggestionList.currentIndex === index
                        background: Rectangle { radius: 6; color: entry.hovered || entry.highlighted ? view.app.theme.bgHover : "transparent" }
                        contentItem: Row {
                            spacing: 8
                            Column {
                                width: parent.width - countText.width - 8
                                Text { width: parent.width; elide: Text.ElideRight; text: entry.modelData.name !== "" ? entry.modelData.name : entry.modelData.email; font.pixelSize: 13; color: view.app.theme.textPrimary }
                                Text { width: parent.width; elide: Text.ElideRight; visible: entry.modelData.name !== ""; text: entry.modelData.email; font.pixelSize: 11; color: view.app.theme.textSecondary }
                            }
                            Text { id: countText; anchors.verticalCenter: parent.verticalCenter; text: entry.modelData.count + " " + view.tr.t("common.emails"); font.pixelSize: 11; color: view.app.theme.textTertiary }
                        }
                        onClicked: view.filter.chooseSender(modelData.email)
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            PanelButton {
                objectName: "clearButton"
                app: view.app
                text: view.tr.t("filter.clear")
                enabled: view.filter !== null && view.filter.hasFilters
                onClicked: view.filter.clear()
            }
            PanelButton {
                objectName: "searchButton"
                app: view.app
                text: view.tr.t("filter.search")
                primary: true
                onClicked: view.filter.submit()
            }
        }
    }
}
