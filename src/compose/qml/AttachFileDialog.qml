import QtQuick
import QtQuick.Dialogs
import Tarvexa.Compose

// The picker behind Attach: several files at once, the platform's dialog where it has one.
Item {
    id: picker

    property string title

    signal chosen(var urls)

    function open() {
        if (support.canOpen())
            dialog.open()
    }

    FilePickerSupport { id: support }

    FileDialog {
        id: dialog
        objectName: "attachDialog"
        title: picker.title
        fileMode: FileDialog.OpenFiles
        onAccepted: picker.chosen(selectedFiles)
    }
}
