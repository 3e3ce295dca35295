/*
 * Splits a box-shadow text at the start of its colour, reads two to four lengths before it and
 * leaves the colour to parseCssColor.
 */
#include "themes/theme_shadow.h"

#include "themes/css_color.h"

namespace tarvexa {

ThemeShadow parseCssShadow(QStringView text)
{
    text = text.trimmed();
    // The colour is cut off first because rgba() holds spaces of its own. In "0 2px 8px rgba(0, 0,
    // 0, .08)" it starts at index 10, leaving lengths 0, 2 and 8, with spread 0.
    qsizetype colorStart = text.indexOf(QLatin1String("rgb"));
    if (colorStart < 0)
        colorStart = text.indexOf(QLatin1Char('#'));
    if (colorStart < 0)
        return {};

    const QList<QStringView> lengths = text.left(colorStart).trimmed().split(QLatin1Char(' '),
                                                                           Qt::SkipEmptyParts);
    if (lengths.size() < 2 || lengths.size() > 4)
        return {};
    qreal values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        QStringView length = lengths[i];
        if (length.endsWith(QLatin1String("px")))
            length.chop(2);
        bool ok = false;
        values[i] = length.toDouble(&ok);
        if (!ok)
            return {};
    }
    ThemeShadow shadow;
    shadow.offsetX = values[0];
    shadow.offsetY = values[1];
    shadow.blur = values[2];
    shadow.spread = values[3];
    // An unreadable colour keeps the lengths but makes isValid() false.
    shadow.color = parseCssColor(text.mid(colorStart));
    return shadow;
}

} // namespace tarvexa
