#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The colours a user may give a board or a tag. One table so that a tag and a board picked
// from the same swatch really are the same colour.
class SettingsColorPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList colors READ colors CONSTANT)
    Q_PROPERTY(QString defaultColor READ defaultColor CONSTANT)
    Q_PROPERTY(QString fallbackColor READ fallbackColor CONSTANT)

public:
    using QObject::QObject;

    static const QStringList &colors();
    // What a new board or tag starts with.
    static QString defaultColor() { return QStringLiteral("#3B82F6"); }
    // What a board stored without a colour is drawn with.
    static QString fallbackColor() { return QStringLiteral("#888"); }

    // `color` as it should be drawn: the stored text when it is a colour, else the fallback.
    Q_INVOKABLE static QString displayColor(const QString &color);
    // The swatch index of `color` (case ignored), or -1 when it is not one of the palette's.
    Q_INVOKABLE static int indexOf(const QString &color);
};

} // namespace tarvexa
