#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class BoardAccess;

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

    // Makes a panel's controller for one board page; the page owns what it returns.
    using ControllerFactory = std::function<QObject *(BoardAccess &board)>;

    void add(const QString &slot, const QUrl &view) { m_views.insert(slot, view); }
    // The slot's view, or an empty URL.
    Q_INVOKABLE QUrl urlFor(const QString &slot) const { return m_views.value(slot); }

    // Factories run in the order they were added, so a panel may find the controllers of
    // the panels registered before it.
    void addController(const QString &name, ControllerFactory factory)
    {
        m_controllers.append({name, std::move(factory)});
    }
    const QList<QPair<QString, ControllerFactory>> &controllers() const { return m_controllers; }

private:
    QHash<QString, QUrl> m_views;
    QList<QPair<QString, ControllerFactory>> m_controllers;
};

} // namespace tarvexa
