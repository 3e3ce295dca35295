#include "compose/file_picker_support.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

#include <optional>

namespace tarvexa {

bool FilePickerSupport::canOpen() const
{
    static std::optional<bool> builds;
    if (builds)
        return *builds;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return false;
    // The very document Qt Quick Dialogs builds when the platform has no dialog of its own.
    QQmlComponent dialog(engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml")));
    builds = dialog.isReady();
    if (!*builds)
        qWarning().noquote() << "[Compose] No file picker: Qt Quick's file dialog cannot be built:"
                             << dialog.errorString();
    return *builds;
}

} // namespace tarvexa
