#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>

namespace tarvexa {

// What the theme page shows for one theme: catalog keys and four preview colours
// (top-left, top-right, bottom-left, bottom-right).
struct ThemeCard
{
    QString id;
    QString nameKey;
    QString descriptionKey;
    std::array<QColor, 4> swatches;
};

// One card per theme name, in the page's order.
const QList<ThemeCard> &themeCards();

} // namespace tarvexa
