import QtQuick
import Tarvexa.Frame

ErrorPage {
    required property AppServices app

    status: app.router.status
    message: app.router.errorMessage
    path: app.router.path
    tr: app.catalog.tr
    textColor: app.theme.textPrimary
    mutedColor: app.theme.textSecondary
}
