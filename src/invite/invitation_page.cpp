/*
 * Drives the invitation page through its states: load() starts the reads, and finishLoading()
 * moves the page from Loading to Invalid or Shown once they are in. accept() acts only in Shown,
 * where it either leads to the sign-in or sends the acceptance to the backend. Success leads to
 * Joined and, after a delay, to the team settings. The sign-in and account-switch paths carry this
 * page's address along as the redirect.
 */
#include "invite/invitation_page.h"

#include "core/logging.h"
#include "frame/router.h"
#include "frame/sign_out.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/invite_token.h"
#include "services/backend/service_error.h"
#include "services/backend/teams_api.h"
#include "shell/shell_bridge.h"
#include "themes/theme_store.h"

#include <QJsonObject>
#include <QUrl>

namespace tarvexa {

InvitationPage::InvitationPage(QObject *parent) : QObject(parent)
{
    m_redirect.setSingleShot(true);
    m_redirect.setInterval(kJoinedRedirectMs);
    connect(&m_redirect, &QTimer::timeout, this, [this] {
        // The team just joined opens there, so its members show at once.
        if (m_app && m_app->router)
            m_app->router->navigate(m_joinedTeamId.isEmpty() ? QStringLiteral("/settings/teams")
                                                             : QStringLiteral("/settings/teams?team=")
                                                                   + QString::fromLatin1(QUrl::toPercentEncoding(m_joinedTeamId)));
    });
}

void InvitationPage::setApp(AppServices *app)
{
    if (app == m_app)
        return;
    m_app = app;
    Q_EMIT appChanged();
}

// The user id is matched against the invited e-mail address without regard to case, so a
// difference in capitals still counts as the invitee. Until the first status read has answered,
// m_signedIn is false and the result is SignedOut.
InvitationPage::Audience InvitationPage::audience() const
{
    if (!m_signedIn)
        return Audience::SignedOut;
    return m_userId.compare(m_invitedEmail, Qt::CaseInsensitive) == 0 ? Audience::Invitee : Audience::OtherAccount;
}

// The token is encoded so that a slash or question mark in it stays inside the one path segment.
QString InvitationPage::returnAddress() const
{
    return QStringLiteral("/invite/") + QString::fromLatin1(QUrl::toPercentEncoding(m_token));
}

void InvitationPage::load()
{
    if (!m_app || !m_app->router)
        return;
    // A link can open this page first, before any other page has shown the window.
    if (m_app->shell)
        m_app->shell->showMainWindow();
    m_token = m_app->router->params().value(QStringLiteral("token")).toString();
    m_state = State::Loading;
    m_errorText.clear();
    m_lookupFailed = false;
    Q_EMIT changed();
    if (m_token.isEmpty()) {
        m_errorText = QStringLiteral("Invalid invitation link");
        m_lookupFailed = true;
        // Only the status read runs here, so a single call of finishLoading() settles the page as
        // Invalid.
        m_pendingReads = 1;
        readStatus();
        return;
    }
    // Set before either read starts: a read can finish without suspending, as readInvitation()
    // does when there is no backend, and its countdown needs the full number in place.
    m_pendingReads = 2;
    readInvitation();
    readStatus();
}

QCoro::Task<void> InvitationPage::readInvitation()
{
    QPointer<InvitationPage> self(this);
    QPointer<AppServices> app = m_app;
    QJsonObject answer;
    QString failure;
    try {
        if (!app || !app->backend)
            throw ServiceError(QString());
        TeamsApi api(*app->backend);
        answer = (co_await api.invitation(m_token)).toObject();
    } catch (const std::exception &error) {
        // An error without text must still leave failure non-empty, because an empty failure is
        // what marks success further down.
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("Invalid or expired invitation");
    }
    // The page can be gone by the time the answer arrives, so its members are touched only after
    // this check.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        const QJsonObject invitation = answer.value(QStringLiteral("invitation")).toObject();
        m_invitedEmail = invitation.value(QStringLiteral("email")).toString();
        m_invitedRole = invitation.value(QStringLiteral("role")).toString();
        m_teamName = answer.value(QStringLiteral("team")).toObject().value(QStringLiteral("name")).toString();
    } else {
        // Kept as a flag instead of setting the state here, because the status read may still be
        // out and the page stays in Loading until both are done.
        m_lookupFailed = true;
        m_errorText = failure;
    }
    finishLoading();
}

QCoro::Task<void> InvitationPage::readStatus()
{
    QPointer<InvitationPage> self(this);
    QPointer<AppServices> app = m_app;
    AuthStatus status;
    try {
        if (app && app->backend) {
            AccountApi account(*app->backend);
            status = co_await account.status();
        }
    } catch (const std::exception &error) {
        // Counts as signed out: the page then offers the sign-in.
        qCWarning(lcFrame) << "Failed to read the auth status:" << error.what();
    }
    if (!self)
        co_return;
    m_signedIn = status.authenticated;
    m_userId = status.authenticated ? status.userId : QString();
    // The theme comes with the auth status, so no further request is needed to learn it.
    if (status.authenticated && app && app->theme)
        app->theme->loadUserTheme(status.theme);
    finishLoading();
}

void InvitationPage::finishLoading()
{
    // With two reads the counter goes from 2 to 1 to 0: whichever finishes first returns here, and
    // the other sets the state.
    if (--m_pendingReads > 0)
        return;
    m_state = m_lookupFailed ? State::Invalid : State::Shown;
    Q_EMIT changed();
}

void InvitationPage::accept()
{
    // Turns down a second call while a request is running, and also after joining, since the state
    // is then Joined.
    if (m_busy || m_state != State::Shown)
        return;
    if (!m_signedIn) {
        logIn();
        return;
    }
    // The page offers no accept button to another account; the backend would refuse it too.
    if (audience() != Audience::Invitee)
        return;
    sendAccept();
}

QCoro::Task<void> InvitationPage::sendAccept()
{
    QPointer<InvitationPage> self(this);
    QPointer<AppServices> app = m_app;
    if (!app || !app->backend)
        co_return;
    m_errorText.clear();
    m_busy = true;
    Q_EMIT changed();
    QString message;
    QString failure;
    try {
        TeamsApi api(*app->backend);
        const QJsonObject answer = (co_await api.acceptInvitation(m_token)).toObject();
        message = answer.value(QStringLiteral("message")).toString();
        m_joinedTeamId = answer.value(QStringLiteral("team_id")).toString();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("Failed to accept invitation");
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure.isEmpty()) {
        m_joinedMessage = message;
        m_state = State::Joined;
        // The joined message stays up for 2000 ms before the timer opens the team settings.
        m_redirect.start();
    } else {
        // The state stays Shown, so the error appears beside the invitation and accept() can be
        // tried again.
        m_errorText = failure;
    }
    Q_EMIT changed();
}

void InvitationPage::logIn()
{
    // The address is encoded once more as a query value: a token a/b gives /invite/a%2Fb, which
    // becomes redirect=%2Finvite%2Fa%252Fb.
    if (m_app && m_app->router)
        m_app->router->navigate(QStringLiteral("/login?redirect=") + QString::fromLatin1(QUrl::toPercentEncoding(returnAddress())));
}

void InvitationPage::switchAccount()
{
    signOutThenLogIn();
}

QCoro::Task<void> InvitationPage::signOutThenLogIn()
{
    // The page goes with the route change; nothing of it is touched after the await.
    QPointer<AppServices> app = m_app;
    const QString target = QStringLiteral("/login?redirect=") + QString::fromLatin1(QUrl::toPercentEncoding(returnAddress()));
    co_await signOutAndLeave(app, target);
}

void InvitationPage::goHome()
{
    if (m_app && m_app->router)
        m_app->router->navigate(QStringLiteral("/"));
}

} // namespace tarvexa
