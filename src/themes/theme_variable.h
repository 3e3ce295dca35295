#pragma once

#include <QString>
#include <QStringList>

namespace tarvexa {

// The named colour slots every screen draws from; a palette gives one value to each.
enum class ThemeVariable : int {
    BgPrimary,
    BgSecondary,
    BgCard,
    BgHover,
    BgActive,
    BorderPrimary,
    BorderSecondary,
    BorderActive,
    BorderRed,
    TextPrimary,
    TextSecondary,
    TextTertiary,
    TextMuted,
    TextRed,
    AccentPrimary,
    AccentPrimaryDark,
    AccentBlue,
    AccentRed,
    AccentRedBg,
    BgRed,
    ShadowSm,
    ShadowMd,
    ShadowLg,
    ShadowDrag,
    BgTooltip,
    TextTooltip,
};

inline constexpr int themeVariableCount = int(ThemeVariable::TextTooltip) + 1;

// "--bg-primary": the name the palettes are written in.
QString cssName(ThemeVariable variable);
// "bgPrimary": the property name views bind to.
QString propertyName(ThemeVariable variable);
bool isShadow(ThemeVariable variable);
// Every variable's css name, in declaration order.
QStringList themeVariableNames();

} // namespace tarvexa
