#pragma once

#include <QColor>
#include <QMetaType>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// One CSS box shadow, taken apart so that a view can draw it (offsets and blur in pixels).
class ThemeShadow
{
    Q_GADGET
    QML_VALUE_TYPE(themeShadow)
    Q_PROPERTY(qreal offsetX MEMBER offsetX)
    Q_PROPERTY(qreal offsetY MEMBER offsetY)
    Q_PROPERTY(qreal blur MEMBER blur)
    Q_PROPERTY(qreal spread MEMBER spread)
    Q_PROPERTY(QColor color MEMBER color)
public:
    qreal offsetX = 0;
    qreal offsetY = 0;
    qreal blur = 0;
    qreal spread = 0;
    QColor color;

    bool isValid() const { return color.isValid(); }
    friend bool operator==(const ThemeShadow &, const ThemeShadow &) = default;
};

// Reads "<x> <y> [<blur> [<spread>]] <colour>"; an unreadable text gives an invalid shadow.
ThemeShadow parseCssShadow(QStringView text);

} // namespace tarvexa
