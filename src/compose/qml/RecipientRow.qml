import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tarvexa.Frame
import Tarvexa.Compose

// One recipient line: its label, the committed addresses as chips and the input for the next
// ones. Separator keys, Backspace and paste go to the field, which decides what they do.
RowLayout {
    id: row

    required property AppServices app
    required property RecipientField field
    property string label
    property string placeholder
    // The width of the label column, the same on every line of the form.
    property real labelWidth: 56
    readonly property real labelImplicitWidth: labelText.implicitWidth
    property alias input: input
    // Extra controls at the end of the line (the Bcc toggle).
    default property alias trailing: trailingSlot.data

    readonly property var tr: app.catalog.tr

    spacing: 8

    Label {
        id: labelText
        text: row.label
        color: row.app.theme.textSecondary
        font.pixelSize: 13
        elide: Text.ElideRight
        Layout.preferredWidth: row.labelWidth
        Layout.minimumWidth: row.labelWidth
        Layout.maximumWidth: row.labelWidth
        Layout.alignment: Qt.AlignTop
        topPadding: 6
    }

    // Takes what the line leaves: neither the chips nor what is typed widen the form.
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.preferredWidth: 0
        implicitHeight: flow.implicitHeight

        FocusRing {
            visible: input.activeFocus && (input.focusReason === Qt.TabFocusReason || input.focusReason === Qt.BacktabFocusReason)
            ringColor: row.app.theme.accentBlue
        }

        Flow {
            id: flow
            width: parent.width
            spacing: 4

            Repeater {
                model: row.field
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property string address
                    required property bool valid

                    objectName: "chip"
                    height: 26
                    // The address, the gap and the remove button, inside 8 px on each side.
                    width: Math.min(addressText.implicitWidth + 36, flow.width)
                    radius: 13
                    color: valid ? row.app.theme.bgActive : row.app.theme.bgRed
                    border.color: valid ? row.app.theme.borderPrimary : row.app.theme.borderRed
                    Accessible.role: Accessible.StaticText
                    Accessible.name: valid ? address : row.tr.t("compose.invalidAddress", { address: address })

                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Label {
                            id: addressText
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, chip.width - 36)
                            elide: Text.ElideMiddle
                            text: chip.address
                            color: chip.valid ? row.app.theme.textPrimary : row.app.theme.textRed
                            font.pixelSize: 12
                        }
                        AbstractButton {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            focusPolicy: Qt.NoFocus
                            Accessible.name: row.tr.t("compose.remove", { name: chip.address })
                            contentItem: Label {
                                text: "×"
                                color: row.app.theme.textSecondary
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: row.field.remove(chip.index)
                        }
                    }
                }
            }

            TextField {
                id: input
                objectName: row.objectName + "Input"
                width: Math.min(flow.width, Math.max(160, flow.width / 2))
                height: 26
                padding: 2
                clip: true
                activeFocusOnTab: true
                selectByMouse: true
                font.pixelSize: 13
                color: row.app.theme.textPrimary
                placeholderTextColor: row.app.theme.textMuted
                placeholderText: row.field.count === 0 ? row.placeholder : ""
                Accessible.name: row.label
                background: null
                text: row.field.pendingText
                onTextEdited: row.field.pendingText = text
                onActiveFocusChanged: if (!activeFocus) row.field.commitPending()

                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.Paste)) {
                        row.field.pasteClipboard()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Comma
                               || event.key === Qt.Key_Semicolon || event.key === Qt.Key_Return
                               || event.key === Qt.Key_Enter || event.text === "," || event.text === ";") {
                        event.accepted = row.field.commitPending()
                    } else if (event.key === Qt.Key_Backspace && input.text === "") {
                        event.accepted = row.field.backspace()
                    }
                }
            }
        }
    }

    Row {
        id: trailingSlot
        Layout.alignment: Qt.AlignTop
        spacing: 8
    }
}
