import QtQuick
import QtQuick.Controls.Basic
import Tarvexa.Frame
import Tarvexa.Inbox

// The narrow layout's column tabs; the selected one is outlined in its column's colour.
ListView {
    id: tabs

    required property AppServices app
    required property BoardController board

    orientation: ListView.Horizontal
    model: board.columns
    spacing: 6
    leftMargin: 4
    rightMargin: 4
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    currentIndex: board.mobileTabIndex
    keyNavigationEnabled: false
    onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Beginning)

    delegate: AbstractButton {
        id: tab
        required property BoardColumn column
        required property int index
        readonly property bool selected: index === tabs.board.mobileTabIndex
        objectName: "tab_" + column.slug
        height: 32
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        implicitWidth: label.implicitWidth + 24
        onClicked: tabs.board.mobileTabIndex = index
        background: Rectangle {
            radius: 8
            color: tab.selected ? tabs.app.theme.bgActive : tabs.app.theme.bgCard
            border.width: tab.selected ? 2 : 1
            border.color: tab.selected ? tab.column.color : tabs.app.theme.borderPrimary
        }
        FocusRing {
            visible: tab.visualFocus
            ringColor: tabs.app.theme.accentBlue
        }
        contentItem: Label {
            id: label
            text: (tab.column.shared ? "⇄ " : "")
                  + (tab.column.titleKey !== "" ? tabs.app.catalog.tr.t(tab.column.titleKey) : tab.column.name)
                  + (tab.column.cards.count > 0 ? "  " + tab.column.cards.count : "")
            color: tabs.app.theme.textPrimary
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
