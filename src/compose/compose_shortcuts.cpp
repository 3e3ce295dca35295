#include "compose/compose_shortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace tarvexa::compose {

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
    const QEvent::Type type = event->type();
    // A key reaches the window first and then the focused item: catching it at the window
    // swallows it before any text field types the letter.
    if (!m_enabled || type != QEvent::KeyPress || !qobject_cast<QWindow *>(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F)
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    if (!shift || modifiers.testFlag(Qt::AltModifier))
        return false;
    if (!key->isAutoRepeat())
        Q_EMIT triggered(command);
    return true;
}

} // namespace tarvexa::compose
