#pragma once

#include "themes/theme_variable.h"

#include <QString>

namespace tarvexa {

// True for the eleven names that carry a palette ("system" has none).
bool hasPalette(const QString &palette);

// The CSS text of one variable in one palette. A palette that leaves it unset, or a name
// without a palette, gives the light palette's text, as an unset custom property would.
QString paletteValue(const QString &palette, ThemeVariable variable);

} // namespace tarvexa
