#pragma once

#include <QString>

namespace tarvexa::sandbox {

class JwtCodec;

// The verdict on the token a channel joins or refreshes with.
struct ChannelToken
{
    bool valid = false;
    QString userId;        // `email` claim; empty for the anonymous role
    qint64 expiresAt = 0;  // Unix seconds; 0 when the token does not expire (project key)
    QString reason;        // the join error reason when not valid

    // Publishable keys (`sb_…`) and the anon key are anonymous; user JWTs must verify and be
    // unexpired.
    static ChannelToken check(const QString &token, const QString &anonKey, const JwtCodec &jwt);
};

} // namespace tarvexa::sandbox
