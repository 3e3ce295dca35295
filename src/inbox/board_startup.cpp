/*
 * Takes the page from an unknown sign-in state to a phase it can show. start(), the retry timer
 * and retryNow() all lead into check(), which reads the session, then the backend's status, and
 * m_checking keeps two runs from overlapping. A good answer fills in the user's preferences before
 * the phase changes, since those properties announce themselves through phaseChanged. A missing or
 * refused session ends at the sign-in page, and other failures go through cannotReach(), which
 * schedules the next run.
 */
#include "inbox/board_startup.h"

#include "core/logging.h"
#include "core/startup_trace.h"
#include "frame/app_services.h"
#include "frame/failure_reason.h"
#include "frame/retry_backoff.h"
#include "frame/router.h"
#include "frame/sign_out.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/autopilot_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/service_error.h"
#include "shell/shell_bridge.h"
#include "themes/theme_store.h"

#include <QTimer>

#include <optional>

namespace tarvexa {

BoardStartup::BoardStartup(QObject *parent)
    : QObject(parent)
    , m_retry(new RetryBackoff(this))
{
    connect(m_retry, &RetryBackoff::due, this, [this] { check(); });
}

void BoardStartup::setApp(AppServices *app)
{
    if (m_app == app)
        return;
    m_app = app;
    Q_EMIT appChanged();
}

void BoardStartup::start()
{
    // Without services the start is not marked as done, so a call that comes too early can be
    // repeated after setApp().
    if (m_started || !m_app)
        return;
    m_started = true;
    if (m_app->router && m_app->router->query().value(QStringLiteral("auth")).toString() == u"success")
        m_app->router->replaceQuietly(QStringLiteral("/"));
    // The window is shown only after the page has had one turn of the event loop to draw, so
    // the first thing the user sees is a finished frame.
    QTimer::singleShot(0, this, [this] {
        if (m_app && m_app->shell)
            m_app->shell->showMainWindow();
        check();
    });
}

void BoardStartup::useStatusRead(QCoro::Task<AuthStatus> read)
{
    m_statusAhead.emplace(std::move(read));
}

void BoardStartup::retryNow()
{
    if (m_phase != Phase::Unreachable || m_checking)
        return;
    m_retry->reset();
    check();
}

QCoro::Task<void> BoardStartup::check()
{
    QPointer<BoardStartup> self(this);
    QPointer<AppServices> app = m_app;
    if (!app || !app->auth || !app->backend || m_checking)
        co_return;
    // Set before the first suspension, so a retry that falls due while the session or status is
    // awaited returns at the guard above.
    m_checking = true;
    std::optional<AuthStatus> status;
    // signedOut means that no session was found here and there is nothing to drop; refused means
    // that the sign-in was turned down, and signOut() runs before the page is left.
    bool signedOut = false;
    bool refused = false;
    try {
        const auto session = co_await app->auth->getSession();
        startup_trace::mark(startup_trace::Milestone::SessionRead);
        if (session) {
            AccountApi account(*app->backend);
            // The page may hand over a status read that was started ahead of it.
            Q_EMIT sessionFound();
            // Read after the signal, so that a task handed over by a directly connected slot is
            // used at once. The exchange empties the member, and a later retry starts a fresh read
            // instead of awaiting a spent task.
            std::optional<QCoro::Task<AuthStatus>> statusRead = std::exchange(m_statusAhead, std::nullopt);
            if (!statusRead)
                statusRead.emplace(account.status());
            status = co_await std::move(*statusRead);
            startup_trace::mark(startup_trace::Milestone::StatusAnswered);
            refused = !status->authenticated;
        } else {
            signedOut = true;
        }
    } catch (const std::exception &error) {
        if (!self || !app)
            co_return;
        // Cleared before cannotReach() schedules a retry, because a check() that finds it set
        // returns without doing anything.
        m_checking = false;
        qCWarning(lcInbox) << "Failed to check auth status:" << error.what();
        if (failureReason(error) != FailureReason::NotSignedIn) {
            cannotReach(error);
            co_return;
        }
        // co_await is not allowed inside a catch block, so the refusal is only noted here and
        // dropRefusedSession() is awaited further down.
        refused = true;
    }
    if (!self || !app)
        co_return;
    m_checking = false;
    if (signedOut) {
        leaveForSignIn();
        co_return;
    }
    if (refused) {
        if (status)
            qCWarning(lcInbox) << "Failed to check auth status: the session was not accepted";
        co_await dropRefusedSession();
        co_return;
    }
    m_userId = status->userId;
    m_timeFormat = status->timeFormat.isEmpty() ? QString::fromLatin1("24h") : status->timeFormat;
    if (app->theme)
        app->theme->loadUserTheme(status->theme);
    if (!status->language.isEmpty() && app->catalog)
        app->catalog->setLocale(status->language);
    // With no agent language and a display language of sv the result is sv; with both empty it is
    // en.
    m_agentLanguage = !status->agentLanguage.isEmpty() ? status->agentLanguage
                      : !status->language.isEmpty()    ? status->language
                                                       : QString::fromLatin1("en");
    m_timezone = status->timezone.isEmpty() ? QString::fromLatin1("Europe/Stockholm") : status->timezone;
    if (app->catalog) {
        app->catalog->formats()->setTimeZone(m_timezone);
        app->catalog->formats()->setClockFormat(m_timeFormat);
    }
    // Not awaited: the phase does not wait for this flag, which has a change signal of its own.
    readAutopilot();
    const bool setupDone = status->onboardingInitialFormComplete && status->onboardingSetNewEmailsComplete;
    m_retry->reset();
    m_failureKey.clear();
    setPhase(setupDone ? Phase::Ready : Phase::SetupRequired);
}

void BoardStartup::cannotReach(const std::exception &error)
{
    // Bindings on failureKey listen to phaseChanged, so the key is set before either signal below.
    // A first failure signals through setPhase(); a repeated one signals here, and setPhase() then
    // returns early.
    m_failureKey = failureReasonKey(failureReason(error));
    m_retry->schedule();
    // The key may change while the phase stays.
    if (m_phase == Phase::Unreachable)
        Q_EMIT phaseChanged();
    setPhase(Phase::Unreachable);
}

QCoro::Task<void> BoardStartup::dropRefusedSession()
{
    QPointer<BoardStartup> self(this);
    QPointer<AppServices> app = m_app;
    try {
        co_await app->auth->signOut();
    } catch (const std::exception &error) {
        // The session is gone here whatever the service said.
        qCWarning(lcInbox) << "Error signing out:" << error.what();
    }
    if (self)
        leaveForSignIn();
}

QCoro::Task<void> BoardStartup::readAutopilot()
{
    QPointer<BoardStartup> self(this);
    try {
        AutopilotApi autopilot(*m_app->backend);
        const AutopilotSettings settings = co_await autopilot.settings();
        if (self && self->m_autopilotEnabled != settings.enabled) {
            self->m_autopilotEnabled = settings.enabled;
            Q_EMIT self->autopilotEnabledChanged();
        }
    } catch (...) {
        // The flag only decorates the header; without it the board works the same.
    }
}

void BoardStartup::leaveForSignIn()
{
    // A pending retry would otherwise run the check again after the page was left.
    m_retry->reset();
    setPhase(Phase::Left);
    if (m_app && m_app->router)
        m_app->router->navigate(QStringLiteral("/login"));
}

void BoardStartup::signOut()
{
    m_retry->reset();
    signOutAndLeave(m_app);
}

bool BoardStartup::finishSetup()
{
    if (m_phase != Phase::SetupRequired)
        return false;
    setPhase(Phase::Ready);
    return true;
}

void BoardStartup::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

} // namespace tarvexa
