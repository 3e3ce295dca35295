#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The wordmark's own colours. They belong to the brand, not to a theme, so they stay the same
// in every palette.
class BrandColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor wordmark READ wordmark CONSTANT)
    Q_PROPERTY(QColor markRed READ markRed CONSTANT)
    Q_PROPERTY(QColor markLight READ markLight CONSTANT)
public:
    using QObject::QObject;

    static QColor wordmark() { return QColor(0x73, 0x73, 0x73); }
    static QColor markRed() { return QColor(0xa2, 0x17, 0x17); }
    static QColor markLight() { return QColor(0xe8, 0xe8, 0xe8); }
};

} // namespace tarvexa
