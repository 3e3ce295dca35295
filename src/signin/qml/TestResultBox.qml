import QtQuick
import Tarvexa.Frame
import Tarvexa.SignIn

// What the last connection test found: the verdict, the servers' complaints, then each protocol.
Rectangle {
    id: box

    required property AppServices app
    // Null while the page that owns the form is being replaced.
    required property MailServerForm form

    implicitHeight: lines.implicitHeight + 24
    radius: 8
    color: app.theme.bgSecondary
    border.width: 1
    border.color: form && form.testSucceeded ? app.theme.accentBlue : app.theme.borderRed

    Column {
        id: lines
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4

        Text {
            objectName: "testResultTitle"
            text: box.form && box.form.hasTestResult ? box.app.catalog.tr.t(box.form.testResultKey) : ""
            color: box.form && box.form.testSucceeded ? box.app.theme.textPrimary : box.app.theme.textRed
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Repeater {
            model: box.form ? box.form.testErrors : []
            delegate: Text {
                required property string modelData
                width: lines.width
                wrapMode: Text.Wrap
                text: modelData
                color: box.app.theme.textRed
                font.pixelSize: 12
            }
        }
        Text {
            objectName: "imapStatus"
            text: box.form ? box.form.imapStatusText : ""
            color: box.app.theme.textSecondary
            font.pixelSize: 13
        }
        Text {
            objectName: "smtpStatus"
            text: box.form ? box.form.smtpStatusText : ""
            color: box.app.theme.textSecondary
            font.pixelSize: 13
        }
    }
}
