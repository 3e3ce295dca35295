#pragma once

#include <QObject>

namespace tarvexa {

// The operating system's light or dark preference, behind one seam so that tests can stand in.
class SystemAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    void prefersDarkChanged();
};

} // namespace tarvexa
