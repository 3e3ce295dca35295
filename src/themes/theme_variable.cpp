/*
 * Turns theme variables into their names. The css names sit in one table and the property names
 * are derived from them, so a variable is spelled out once here.
 */
#include "themes/theme_variable.h"

#include <array>

namespace tarvexa {

namespace {

// Indexed by the enum's value, so the order must match ThemeVariable; a missing last name would
// still compile and leave a null pointer.
constexpr std::array<const char *, themeVariableCount> kCssNames = {
    "--bg-primary",     "--bg-secondary",   "--bg-card",        "--bg-hover",
    "--bg-active",      "--border-primary", "--border-secondary", "--border-active",
    "--border-red",     "--text-primary",   "--text-secondary", "--text-tertiary",
    "--text-muted",     "--text-red",       "--accent-primary", "--accent-primary-dark",
    "--accent-blue",    "--accent-red",     "--accent-red-bg",  "--bg-red",
    "--shadow-sm",      "--shadow-md",      "--shadow-lg",      "--shadow-drag",
    "--bg-tooltip",     "--text-tooltip",
};

} // namespace

QString cssName(ThemeVariable variable)
{
    return QString::fromLatin1(kCssNames[size_t(variable)]);
}

QString propertyName(ThemeVariable variable)
{
    // Dropping the two leading dashes keeps split from giving empty words: "--accent-red-bg"
    // becomes accent, red, bg and then "accentRedBg".
    const QStringList words = cssName(variable).mid(2).split(QLatin1Char('-'));
    QString name = words.constFirst();
    for (qsizetype i = 1; i < words.size(); ++i)
        name += words[i].left(1).toUpper() + words[i].mid(1);
    return name;
}

bool isShadow(ThemeVariable variable)
{
    // Holds only while the shadows stay next to each other in the enum.
    return variable >= ThemeVariable::ShadowSm && variable <= ThemeVariable::ShadowDrag;
}

QStringList themeVariableNames()
{
    QStringList names;
    for (int i = 0; i < themeVariableCount; ++i)
        names << cssName(ThemeVariable(i));
    return names;
}

} // namespace tarvexa
