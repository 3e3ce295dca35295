/*
 * Holds the selectable theme names in one list, built on first call, that also serves as the
 * validity check.
 */
#include "themes/theme_names.h"

namespace tarvexa {

const QStringList &themeNames()
{
    static const QStringList names = {
        QStringLiteral("light"),  QStringLiteral("dark"),     QStringLiteral("system"),
        QStringLiteral("sand"),   QStringLiteral("vermillion"), QStringLiteral("coral"),
        QStringLiteral("pale"),   QStringLiteral("lagoon"),   QStringLiteral("mocha"),
        QStringLiteral("sunburst"), QStringLiteral("dim-smalt"), QStringLiteral("ale"),
    };
    return names;
}

bool isThemeName(const QString &name)
{
    // The match is exact and case-sensitive, and "system" passes although it has no palette.
    return themeNames().contains(name);
}

} // namespace tarvexa
