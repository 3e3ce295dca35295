#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Which view fills each panel slot of the board ("detail", later "compose", "chat", …). The
// composition root registers the panels it was built with; the board loads what it finds and
// leaves an unregistered slot empty, so no panel grows the board page and a test can plug in
// its own.
class PanelRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the program")
public:
    using QObject::QObject;

    void add(const QString &slot, const QUrl &view) { m_views.insert(slot, view); }
    // The slot's view, or an empty URL.
    Q_INVOKABLE QUrl urlFor(const QString &slot) const { return m_views.value(slot); }

private:
    QHash<QString, QUrl> m_views;
};

} // namespace tarvexa
