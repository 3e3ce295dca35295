#pragma once

#include "services/auth_session.h"

#include <QByteArray>
#include <QJsonObject>

namespace tarvexa {

// Reads a session as the auth service hands it out (or as it was stored). Throws ServiceError
// naming the field when a required field is missing or has the wrong type; never quotes values.
// nowSecs fills expires_at from expires_in when the service left it out.
AuthSession sessionFromJson(const QJsonObject &object, qint64 nowSecs);

// The stored form: the service's own session shape, so it stays readable by any compatible
// client.
QByteArray sessionToJson(const AuthSession &session);

// True when the answer is a session rather than a bare user (sign-up awaiting confirmation).
bool looksLikeSession(const QJsonObject &object);

} // namespace tarvexa
