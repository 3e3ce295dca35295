#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa {

// The names a user can choose, in the order the theme page shows them.
const QStringList &themeNames();
bool isThemeName(const QString &name);

// Follows the operating system's appearance; never a palette of its own.
inline QString systemThemeName() { return QStringLiteral("system"); }
inline QString lightThemeName() { return QStringLiteral("light"); }
inline QString darkThemeName() { return QStringLiteral("dark"); }

} // namespace tarvexa
