#pragma once

#include <QString>

namespace tarvexa {

// The project reference is the first DNS label of the auth service's host
// ("https://abc.supabase.co" -> "abc", "http://127.0.0.1:54321" -> "127").
QString projectRef(const QString &authServiceUrl);
// The name under which the session is kept: "sb-<ref>-auth-token".
QString sessionStorageKey(const QString &authServiceUrl);

} // namespace tarvexa
