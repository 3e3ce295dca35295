/*
 * Turns one palette's CSS texts into ready colours and shadows, indexed by variable; each variable
 * fills one array and leaves its slot in the other at the default.
 */
#include "themes/theme_palette.h"

#include "themes/css_color.h"
#include "themes/theme_palettes.h"

namespace tarvexa {

ThemePalette ThemePalette::resolve(const QString &name)
{
    // A var() is looked up in the same palette: dark's --bg-red mixes 20% #ef4444 into dark's own
    // --bg-card, #1e293b.
    const CssVariableLookup lookup = [&name](const QString &variableName) {
        for (int i = 0; i < themeVariableCount; ++i) {
            if (cssName(ThemeVariable(i)) == variableName)
                return paletteValue(name, ThemeVariable(i));
        }
        return QString();
    };

    ThemePalette palette;
    for (int i = 0; i < themeVariableCount; ++i) {
        const auto variable = ThemeVariable(i);
        const QString text = paletteValue(name, variable);
        if (isShadow(variable))
            palette.m_shadows[size_t(i)] = parseCssShadow(text);
        else
            palette.m_colors[size_t(i)] = parseCssColor(text, lookup);
    }
    return palette;
}

} // namespace tarvexa
