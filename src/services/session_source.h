#pragma once

#include "services/auth_session.h"

#include <QObject>
#include <QCoro/QCoroTask>

namespace tarvexa {

// What the table and realtime clients need from authentication: the project key, the current
// session, and a token that is valid right now (renewed first when it is about to expire).
// The auth client implements it; nothing else writes the session.
class SessionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString serviceUrl() const = 0;           // auth_service_url
    virtual QString anonKey() const = 0;              // auth_service_anon_key
    virtual std::optional<AuthSession> currentSession() const = 0;
    // The access token to send now, renewed when it expires within the refresh margin.
    // Empty when signed out. Concurrent callers share one renewal.
    virtual QCoro::Task<QString> freshAccessToken() = 0;

Q_SIGNALS:
    // Sign-in, refresh and user update carry the new session; sign-out carries none.
    void sessionChanged();
};

} // namespace tarvexa
