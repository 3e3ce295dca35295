import QtQuick
import Tarvexa.Frame
import Tarvexa.Compose

// The files picked or dropped, then the attachments carried by reference, each removable.
Flow {
    id: list

    required property AppServices app
    required property ComposeForm form

    objectName: "attachments"
    visible: form.files.count + form.refs.count > 0
    spacing: 6

    Repeater {
        model: list.form.files
        delegate: AttachmentRow {
            required property int index
            required size
            required name
            width: Math.min(implicitWidth, list.width)
            app: list.app
            onRemoveClicked: list.form.removeFile(index)
        }
    }
    Repeater {
        model: list.form.refs
        delegate: AttachmentRow {
            required property int index
            required size
            required name
            width: Math.min(implicitWidth, list.width)
            app: list.app
            onRemoveClicked: list.form.removeRef(index)
        }
    }
}
