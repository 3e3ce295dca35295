#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The page an invitation link opens ("/invite/[token]"): the invitation looked up by its token
// beside the auth status, then accepting it, signing in first, or switching to the invited
// account. Which of these the page offers follows from who is signed in.
class InvitationPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(InvitationController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString teamName READ teamName NOTIFY changed)
    Q_PROPERTY(QString invitedEmail READ invitedEmail NOTIFY changed)
    Q_PROPERTY(QString invitedRole READ invitedRole NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(Audience audience READ audience NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString joinedMessage READ joinedMessage NOTIFY changed)
public:
    enum class State { Loading, Invalid, Shown, Joined };
    Q_ENUM(State)
    // Who is looking: nobody signed in, the invited address, or someone else.
    enum class Audience { SignedOut, Invitee, OtherAccount };
    Q_ENUM(Audience)

    static constexpr int kJoinedRedirectMs = 2000;

    explicit InvitationPage(QObject *parent = nullptr);

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);
    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString teamName() const { return m_teamName; }
    QString invitedEmail() const { return m_invitedEmail; }
    QString invitedRole() const { return m_invitedRole; }
    QString userId() const { return m_userId; }
    Audience audience() const;
    bool busy() const { return m_busy; }
    QString joinedMessage() const { return m_joinedMessage; }

    // The address the sign-in page returns to: this invitation.
    QString returnAddress() const;

    // The page's entry: reads the token from the route, looks it up and reads the auth status.
    Q_INVOKABLE void load();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void logIn();
    // Signs the current account out first: the sign-in page would send a signed-in user
    // straight back here, so no switch would happen.
    Q_INVOKABLE void switchAccount();
    Q_INVOKABLE void goHome();

Q_SIGNALS:
    void appChanged();
    void changed();

private:
    QCoro::Task<void> readInvitation();
    QCoro::Task<void> readStatus();
    QCoro::Task<void> sendAccept();
    QCoro::Task<void> signOutThenLogIn();
    void finishLoading();

    QPointer<AppServices> m_app;
    QString m_token;
    State m_state = State::Loading;
    QString m_errorText;
    QString m_teamName;
    QString m_invitedEmail;
    QString m_invitedRole;
    QString m_userId;
    bool m_signedIn = false;
    bool m_busy = false;
    QString m_joinedMessage;
    QString m_joinedTeamId;
    int m_pendingReads = 0;
    bool m_lookupFailed = false;
    QTimer m_redirect;
};

} // namespace tarvexa
