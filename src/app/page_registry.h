#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Which view shows each page of the route table. Pages not built yet show a plain notice
// rather than the error page: their address is valid.
class PageRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    Q_INVOKABLE QUrl urlFor(const QString &page) const;
};

} // namespace tarvexa
