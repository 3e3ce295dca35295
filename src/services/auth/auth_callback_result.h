#pragma once

#include "services/auth_session.h"

#include <QHash>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tarvexa {

// The query keys of the browser's return to the loopback listener.
using CallbackParams = QHash<QString, QString>;

// What reaches the "/auth/callback" route at the end of an OAuth sign-in: the new session, or
// the auth service's error_description (empty when it gave none).
struct AuthCallbackResult
{
    QString route = QStringLiteral("/auth/callback");
    std::optional<AuthSession> session;
    QString errorDescription;
};

// Result of a password sign-up: the user, and a session unless the address must be confirmed.
struct SignUpResult
{
    QJsonObject user;
    std::optional<AuthSession> session;
};

} // namespace tarvexa

Q_DECLARE_METATYPE(tarvexa::AuthCallbackResult)
