#pragma once

#include <QString>

namespace tarvexa::sandbox {

struct RequestIdentity;

// Who a table request runs as, the way PostgREST picks a role from the bearer token.
struct RequestCaller
{
    QString userId;   // the `email` claim; empty for the anonymous role

    bool anonymous() const { return userId.isEmpty(); }

    // No token, the project key, or an anon-role token are anonymous; a bad or expired token
    // throws RestError 401 (PGRST301 / PGRST303).
    static RequestCaller from(const RequestIdentity &identity);
};

} // namespace tarvexa::sandbox
