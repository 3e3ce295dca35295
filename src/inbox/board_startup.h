#pragma once

#include "frame/app_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The main page's entry: it shows the window, checks the session and the backend's view of
// the user, applies the user's preferences, and then says whether the board or the first-run
// setup comes next. A failed check sends the user to the sign-in page.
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
public:
    enum class Phase { Checking, SetupRequired, Ready, Left };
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

    // Runs the start-up once; the page calls it when it is first shown.
    Q_INVOKABLE void start();
    // Signs out here and at the backend, then returns to the sign-in page.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void appChanged();
    void phaseChanged();
    void autopilotEnabledChanged();

private:
    QCoro::Task<void> check();
    QCoro::Task<void> readAutopilot();
    void leaveForSignIn();
    QCoro::Task<void> runSignOut();
    void setPhase(Phase phase);

    QPointer<AppServices> m_app;
    Phase m_phase = Phase::Checking;
    bool m_started = false;
    QString m_userId;
    QString m_timeFormat = QStringLiteral("24h");
    QString m_agentLanguage = QStringLiteral("en");
    QString m_timezone = QStringLiteral("Europe/Stockholm");
    bool m_autopilotEnabled = false;
};

} // namespace tarvexa
