#include "compose/compose_shortcuts.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

namespace tarvexa::compose {

bool focusEditsText(const QWindow &window)
{
    QObject *focus = window.focusObject();
    if (!focus)
        return false;
    // Qt Quick's text fields accept input methods exactly while they can be typed into.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

ComposeShortcuts::ComposeShortcuts(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ComposeShortcuts::~ComposeShortcuts()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ComposeShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // A key reaches the window first and then the focused item: catching it at the window
    // swallows it before the focused item sees it.
    if (!m_enabled || event->type() != QEvent::KeyPress)
        return false;
    const auto *window = qobject_cast<QWindow *>(watched);
    if (!window)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    if (!command || !modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::AltModifier))
        return false;
    if (focusEditsText(*window))
        return false;
    if (!key->isAutoRepeat())
        Q_EMIT triggered();
    return true;
}

} // namespace tarvexa::compose
