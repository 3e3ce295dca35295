#pragma once

#include <QString>

namespace tarvexa {

// Whether an address handed in from outside the page (the sign-in page's `redirect`, the route
// stored for after an OAuth sign-in) may be opened: only a relative path of this program that
// names one of its pages, never an outside address ("https://…", "//host", "javascript:…"), a
// path with a backslash or control characters, or an address the route table does not know.
bool isReturnRoute(const QString &address);

// `address` when it is a return route, else `fallback`; a refusal is logged (without the
// address's query, which may hold a token).
QString returnRouteOr(const QString &address, const QString &fallback);

} // namespace tarvexa
