#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Whether the file picker can be shown. Qt Quick Dialogs takes the platform's own dialog where
// the platform theme offers one and builds Qt Quick's dialog everywhere else; when that dialog
// cannot be built (a QML module it imports is not installed), opening it crashes inside Qt
// instead of failing. So the picker opens only once that dialog is known to build; the answer
// is the installation's, found once per process.
class FilePickerSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // Needs the QML engine this object was created in; false without one.
    Q_INVOKABLE bool canOpen() const;
};

} // namespace tarvexa
