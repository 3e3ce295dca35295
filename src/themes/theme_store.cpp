/*
 * Keeps the chosen theme name apart from the palette actually applied, since "system" stands for
 * light or dark and a name without a palette falls back to light. A new choice goes through
 * setTheme to apply, which resolves the name and swaps the palette only if the result differs. A
 * system change enters at apply directly, once watchSystemTheme has connected it.
 */
#include "themes/theme_store.h"

#include "themes/system_appearance.h"
#include "themes/theme_log.h"
#include "themes/theme_names.h"
#include "themes/theme_palettes.h"

namespace tarvexa {

namespace {

// Runs detached: the page has already moved its mark, and a failed write leaves the choice
// applied for the rest of the run.
QCoro::Task<void> storeChoice(ThemeWriter writer, QString userId, QString theme)
{
    // The parameters are taken by value because the coroutine can outlive the caller's arguments
    // while the write is pending.
    try {
        co_await writer(userId, theme);
    } catch (const std::exception &error) {
        qCWarning(lcThemes).noquote() << "Failed to update theme:" << error.what();
    }
}

} // namespace

ThemeStore::ThemeStore(SystemAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
    , m_current(lightThemeName())
    , m_applied(lightThemeName())
    , m_palette(ThemePalette::resolve(lightThemeName()))
{
}

bool ThemeStore::isDark() const
{
    return color(ThemeVariable::BgPrimary).lightnessF() < 0.5;
}

QStringList ThemeStore::themeNames() const
{
    return tarvexa::themeNames();
}

QVariant ThemeStore::value(const QString &name) const
{
    for (int i = 0; i < themeVariableCount; ++i) {
        const auto variable = ThemeVariable(i);
        if (cssName(variable) != name)
            continue;
        return isShadow(variable) ? QVariant::fromValue(shadow(variable))
                                  : QVariant::fromValue(color(variable));
    }
    return {};
}

void ThemeStore::setTheme(const QString &name)
{
    if (m_current != name) {
        m_current = name;
        Q_EMIT currentThemeChanged();
    }
    // Runs even when the name is unchanged, since "system" may now resolve differently.
    apply();
}

void ThemeStore::initTheme()
{
    setTheme(lightThemeName());
}

void ThemeStore::loadUserTheme(const QString &name)
{
    setTheme(isThemeName(name) ? name : lightThemeName());
}

void ThemeStore::watchSystemTheme()
{
    if (!m_appearance)
        return;
    // UniqueConnection lets this be called repeatedly while one change still runs the slot once.
    connect(m_appearance, &SystemAppearance::prefersDarkChanged, this,
            &ThemeStore::onSystemAppearanceChanged, Qt::UniqueConnection);
}

void ThemeStore::chooseTheme(const QString &name, const QString &userId)
{
    setTheme(name);
    if (!userId.isEmpty() && m_writer)
        storeChoice(m_writer, userId, name);
}

void ThemeStore::onSystemAppearanceChanged()
{
    if (m_current == systemThemeName())
        apply();
}

void ThemeStore::apply()
{
    QString resolved = m_current;
    if (resolved == systemThemeName())
        resolved = m_appearance && m_appearance->prefersDark() ? darkThemeName() : lightThemeName();
    else if (!hasPalette(resolved))
        resolved = lightThemeName();
    // Going from "light" to "system" on a light desktop stops here: the name changed, the palette
    // did not.
    if (resolved == m_applied)
        return;
    // Name and palette are both replaced before the signal, so handlers read the new colours.
    m_applied = resolved;
    m_palette = ThemePalette::resolve(resolved);
    Q_EMIT paletteChanged();
}

} // namespace tarvexa
