/*
 * Sets up the people, teams and windows that the teams tests start from. A person is created in
 * the sandbox and signed in through services of its own, whose access token then authorises the
 * HTTP helpers. Those arrange teams and invitations without going through a page, while a view
 * loads a page document on one person's services and sends real mouse and key events to its
 * window. A failed setup ends the run through qFatal, but a refused HTTP call does not: it comes
 * back as an empty id or token, or in the status.
 */
#include "teams_ui_support.h"

#include "fixtures/sandbox_instance.h"
#include "fixtures/task_wait.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace tarvexa::testing {

QByteArray TeamsPerson::token() const
{
    // Fetched for each call and not kept in the person, so a request carries the token the
    // services hand out at that moment.
    return awaitTask(services->backend.getAccessToken()).toUtf8();
}

TeamsPerson teamsPerson(SandboxInstance &sandbox, const QString &prefix)
{
    TeamsPerson person;
    person.services = std::make_unique<SettingsServices>(sandbox);
    person.email = SandboxInstance::uniqueEmail(prefix);
    const QString password = QStringLiteral("teams-pass-1");
    if (sandbox.createUser(person.email, password, QStringLiteral("empty")).isEmpty())
        qFatal("cannot create %s: %s", qPrintable(person.email), qPrintable(sandbox.errorString()));
    awaitTask(person.services->auth.signInWithEmail(person.email, password));
    person.services->email = person.email;
    return person;
}

QJsonObject teamsCall(SandboxInstance &sandbox, const TeamsPerson &who, const QByteArray &method, const QString &path,
                      const QJsonObject &body, int *status)
{
    return sandbox.request(method, path, body, status, false, {{QByteArrayLiteral("Authorization"), "Bearer " + who.token()}});
}

QString teamsCreate(SandboxInstance &sandbox, const TeamsPerson &admin, const QJsonObject &fields)
{
    return teamsCall(sandbox, admin, "POST", QStringLiteral("/teams"), fields).value(QStringLiteral("team")).toObject()
        .value(QStringLiteral("id")).toString();
}

QString teamsInvite(SandboxInstance &sandbox, const TeamsPerson &admin, const QString &teamId, const QString &email,
                    const QString &role)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("role"), role}};
    const QString link = teamsCall(sandbox, admin, "POST", QStringLiteral("/teams/%1/invitations").arg(teamId), body)
                             .value(QStringLiteral("invite_link")).toString();
    // The link is a path such as /invite/abc, so dropping its first 8 characters leaves abc. An
    // empty link gives an empty token.
    return link.mid(QStringLiteral("/invite/").size());
}

void TeamsView::click(const QString &name) const
{
    QQuickItem *target = visibleItem(name);
    if (!target)
        qFatal("no visible item %s", qPrintable(name));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target));
}

void TeamsView::type(const QString &fieldName, const QString &text) const
{
    // A field's input item bears the field's name plus Input, so teamName is clicked as
    // teamNameInput. The click gives it the focus the keys need.
    click(fieldName + QStringLiteral("Input"));
    // QTest types strings into widgets only; a window takes them key by key (ASCII here).
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

std::unique_ptr<TeamsView> openTeamsView(SettingsServices &services, const QString &document, const QString &address, QSize size)
{
    auto view = std::make_unique<TeamsView>();
    // The router has to hold the address before the document loads, because the page finds its
    // route there.
    services.router.navigate(address);
    QString error;
    if (!view->load(services.app, document, size, &error))
        qFatal("%s", qPrintable(error));
    if (!QTest::qWaitForWindowExposed(view->window))
        qFatal("the window was not shown");
    return view;
}

void prepareTeamsUi()
{
    // Qt Quick Controls takes its style when it is first loaded, so this must come before any page
    // document.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace tarvexa::testing
