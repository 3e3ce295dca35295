#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <functional>

namespace tarvexa {

// Gives the CSS text of a custom property named in `var(--name)`.
using CssVariableLookup = std::function<QString(const QString &name)>;

// Reads the colour forms the palettes use: #rgb, #rrggbb, rgb(), rgba(), var() and
// color-mix(in srgb, ...). Anything else gives an invalid colour.
QColor parseCssColor(QStringView text, const CssVariableLookup &lookup = {});

// CSS color-mix in sRGB: `firstShare` (0..1) of `first`, the rest of `second`, mixed on
// premultiplied alpha as the CSS rules say.
QColor mixSrgb(const QColor &first, qreal firstShare, const QColor &second);

} // namespace tarvexa
