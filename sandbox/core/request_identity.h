#pragma once

#include "core/jwt_codec.h"

#include <QJsonObject>
#include <QString>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct SandboxContext;

// Who sent a request, from its bearer token: nobody, the anon key (role anon), a valid user
// access token, or a token that failed verification (expired, bad signature, …).
struct RequestIdentity
{
    enum class Role { None, Anon, User, Invalid };

    Role role = Role::None;
    QString userId;       // auth user id (`sub`)
    QString email;        // the user identifier of the tables and the backend
    QString sessionId;
    QJsonObject claims;
    JwtCodec::Result jwt; // verification result (status and message) when a JWT was presented

    bool isUser() const { return role == Role::User; }
};

RequestIdentity identifyRequest(const QHttpServerRequest &request, const SandboxContext &context);

} // namespace tarvexa::sandbox
