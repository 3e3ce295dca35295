#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Our own stroked line icons as SVG path data on a 24-unit square, drawn by the view with a
// theme colour.
class LineIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Empty for an unknown name.
    Q_INVOKABLE static QString path(const QString &name);
};

} // namespace tarvexa
