/*
 * Turns a page name into the address of the QML view that shows it, testing the settings prefix
 * first, then the empty name, then a fixed table.
 */
#include "app/page_registry.h"

#include <QHash>

namespace tarvexa {

QUrl PageRegistry::urlFor(const QString &page) const
{
    static const QHash<QString, QString> views = {
        {QStringLiteral("board"), QStringLiteral("qrc:/Tarvexa/Inbox/qml/BoardPage.qml")},
        {QStringLiteral("login"), QStringLiteral("qrc:/Tarvexa/SignIn/qml/LoginPage.qml")},
        {QStringLiteral("authCallback"), QStringLiteral("qrc:/Tarvexa/SignIn/qml/AuthCallbackPage.qml")},
        {QStringLiteral("invite"), QStringLiteral("qrc:/Tarvexa/Invite/qml/InvitationPage.qml")},
    };
    // Every settings page renders inside the settings frame, which picks the page itself.
    if (page.startsWith(QLatin1String("settings")))
        return QUrl(QStringLiteral("qrc:/Tarvexa/Settings/qml/SettingsFrame.qml"));
    if (page.isEmpty())
        return QUrl(QStringLiteral("qrc:/Tarvexa/App/qml/ErrorRoute.qml"));
    // A name missing from the table falls back to the second argument: "login" gives
    // LoginPage.qml, "reports" gives UnavailablePage.qml.
    return QUrl(views.value(page, QStringLiteral("qrc:/Tarvexa/App/qml/UnavailablePage.qml")));
}

} // namespace tarvexa
