/*
 * Keeps an event filter on the window that root currently sits in and turns Tab presses there into
 * focus moves among root's own controls. setRoot and root's windowChanged signal both lead to
 * watchWindow, so the filter follows root from one window to another. eventFilter decides whether
 * a press counts, and move then walks the window's focus chain to find the next stop.
 */
#include "compose/focus_cycle.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace tarvexa {

FocusCycle::FocusCycle(QObject *parent)
    : QObject(parent)
{
}

FocusCycle::~FocusCycle()
{
    watchWindow(nullptr);
}

void FocusCycle::setRoot(QQuickItem *root)
{
    if (m_root == root)
        return;
    // Without this disconnect, a former root that changes windows would still drag the filter
    // along with it.
    if (m_root)
        disconnect(m_root, nullptr, this, nullptr);
    m_root = root;
    if (m_root)
        connect(m_root, &QQuickItem::windowChanged, this, &FocusCycle::watchWindow);
    watchWindow(m_root ? m_root->window() : nullptr);
    Q_EMIT rootChanged();
}

void FocusCycle::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool FocusCycle::holds(const QQuickItem *item) const
{
    // A null item skips the loop, so a window with no focused item counts as outside root, while
    // root itself counts as inside.
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at == m_root)
            return true;
    }
    return false;
}

bool FocusCycle::showsAsStop(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return false;
    // isVisible and isEnabled already reflect the parents, but opacity() is each item's own value,
    // so the parents are checked one by one.
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0)
            return false;
    }
    return true;
}

bool FocusCycle::move(bool forward)
{
    if (!m_root || !m_window)
        return false;
    QQuickItem *from = m_window->activeFocusItem();
    if (!holds(from))
        from = m_root;
    // The window's chain runs through every item once before it comes round again; following
    // it from here, the first stop inside root is the next one, entering root again from its
    // start when the last was left.
    QQuickItem *next = from;
    const QQuickItem *first = nullptr;
    for (;;) {
        next = next->nextItemInFocusChain(forward);
        // Comparing with first as well ends the walk when the chain never returns to from, as when
        // from is a root that is not itself a tab stop.
        if (!next || next == from || next == first)
            break;
        if (!first)
            first = next;
        if (next != m_root && holds(next) && showsAsStop(next)) {
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool FocusCycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_root)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (!holds(m_window->activeFocusItem()))
        return false;
    // When no stop is found the press is not consumed and goes on to its usual handling.
    return move(!backward);
}

} // namespace tarvexa
