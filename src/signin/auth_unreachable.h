#pragma once

#include <QString>

namespace tarvexa {

// What the sign-in pages say when the sign-in service gives no answer at all: a refused
// connection or a timeout is not a wrong password.
inline QString authUnreachableText()
{
    return QStringLiteral("The sign-in service cannot be reached. Check your connection and try again.");
}

} // namespace tarvexa
