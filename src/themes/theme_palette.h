#pragma once

#include "themes/theme_shadow.h"
#include "themes/theme_variable.h"

#include <QColor>
#include <QString>

#include <array>

namespace tarvexa {

// One palette with every value read into what the toolkit draws with.
class ThemePalette
{
public:
    // Names without a palette resolve to light, as they would on a root without a class.
    static ThemePalette resolve(const QString &name);

    QColor color(ThemeVariable variable) const { return m_colors[size_t(variable)]; }
    ThemeShadow shadow(ThemeVariable variable) const { return m_shadows[size_t(variable)]; }

private:
    std::array<QColor, themeVariableCount> m_colors;
    std::array<ThemeShadow, themeVariableCount> m_shadows;
};

} // namespace tarvexa
