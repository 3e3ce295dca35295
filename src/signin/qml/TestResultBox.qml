import QtQuick
import Tarvexa.Frame
import Tarvexa.SignIn

// What the last connection test found, protocol by protocol.
Rectangle {
    id: box

    required property AppServices app
    required property MailServerController controller

    implicitHeight: lines.implicitHeight + 24
    radius: 8
    color: app.theme.bgSecondary
    border.width: 1
    border.color: controller.testSucceeded ? app.theme.accentBlue : app.theme.borderRed

    Column {
        id: lines
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4

        Text {
            objectName: "testResultTitle"
            text: box.controller.hasTestResult ? box.app.catalog.tr.t(box.controller.testResultKey) : ""
            color: box.controller.testSucceeded ? box.app.theme.textPrimary : box.app.theme.textRed
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "imapStatus"
            text: box.controller.imapStatusText
            color: box.app.theme.textSecondary
            font.pixelSize: 13
        }
        Text {
            objectName: "smtpStatus"
            text: box.controller.smtpStatusText
            color: box.app.theme.textSecondary
            font.pixelSize: 13
        }
        Repeater {
            model: box.controller.testErrors
            delegate: Text {
                required property string modelData
                width: lines.width
                wrapMode: Text.Wrap
                text: modelData
                color: box.app.theme.textRed
                font.pixelSize: 12
            }
        }
    }
}
