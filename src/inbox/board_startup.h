#pragma once

#include "frame/app_services.h"
#include "services/backend/account_records.h"

#include <exception>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

Q_MOC_INCLUDE("frame/retry_backoff.h")

namespace tarvexa {

class RetryBackoff;

// The main page's entry: it shows the window, checks the session and the backend's view of
// the user, applies the user's preferences, and then says whether the board or the first-run
// setup comes next. A refused session sends the user to the sign-in page; a service that
// cannot be reached or answers badly leaves the user here, told why, while the check is
// retried further apart each time, so no two pages can send the user back and forth.
class BoardStartup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY phaseChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat NOTIFY phaseChanged)
    Q_PROPERTY(QString agentLanguage READ agentLanguage NOTIFY phaseChanged)
    Q_PROPERTY(QString timezone READ timezone NOTIFY phaseChanged)
    Q_PROPERTY(bool autopilotEnabled READ autopilotEnabled NOTIFY autopilotEnabledChanged)
    // While Unreachable: the catalog key of the reason a person is shown.
    Q_PROPERTY(QString failureKey READ failureKey NOTIFY phaseChanged)
    Q_PROPERTY(tarvexa::RetryBackoff *retry READ retry CONSTANT)
public:
    enum class Phase { Checking, Unreachable, SetupRequired, Ready, Left };
    Q_ENUM(Phase)

    explicit BoardStartup(QObject *parent = nullptr);

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);
    Phase phase() const { return m_phase; }
    QString userId() const { return m_userId; }
    QString timeFormat() const { return m_timeFormat; }
    QString agentLanguage() const { return m_agentLanguage; }
    QString timezone() const { return m_timezone; }
    bool autopilotEnabled() const { return m_autopilotEnabled; }
    QString failureKey() const { return m_failureKey; }
    RetryBackoff *retry() const { return m_retry; }

    // Runs the start-up once; the page calls it when it is first shown.
    Q_INVOKABLE void start();
    // The status read of the next check, started ahead (see sessionFound).
    void useStatusRead(QCoro::Task<AuthStatus> read);
    // "Try again" on the unreachable state: the check at once.
    Q_INVOKABLE void retryNow();
    // Signs out here and at the backend, then returns to the sign-in page.
    Q_INVOKABLE void signOut();
    // The first-run setup has handed over: from here the board is ready, as after a start that
    // found the setup done. False when no setup was waiting.
    bool finishSetup();

Q_SIGNALS:
    void appChanged();
    void phaseChanged();
    void autopilotEnabledChanged();
    // A session was found and its check by the backend begins now; reads that need only the
    // session may start alongside, and a status read started ahead may be handed over.
    void sessionFound();

private:
    QCoro::Task<void> check();
    QCoro::Task<void> readAutopilot();
    void leaveForSignIn();
    // The service refused the session: it is dropped here as well, or the sign-in page would
    // find it and send the user straight back.
    QCoro::Task<void> dropRefusedSession();
    void cannotReach(const std::exception &error);
    void setPhase(Phase phase);

    QPointer<AppServices> m_app;
    Phase m_phase = Phase::Checking;
    bool m_started = false;
    bool m_checking = false;
    RetryBackoff *m_retry;
    QString m_failureKey;
    QString m_userId;
    QString m_timeFormat = QStringLiteral("24h");
    QString m_agentLanguage = QStringLiteral("en");
    QString m_timezone = QStringLiteral("Europe/Stockholm");
    bool m_autopilotEnabled = false;
    std::optional<QCoro::Task<AuthStatus>> m_statusAhead;
};

} // namespace tarvexa
