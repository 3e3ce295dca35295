/*
 * Keeps a dropdown's value, options and open flag, and turns clicks and keys into changes to them.
 * The selected index and the trigger text are not stored but looked up from the value on each
 * read, so the setters for value, options and placeholder all emit selectionChanged. Arrow keys
 * change the value through step(); choose() and Enter on an open list also emit change().
 */
#include "controls/select_state.h"

#include <QVariantMap>

namespace tarvexa {

SelectState::SelectState(QObject *parent)
    : QObject(parent)
    , m_placeholder(QStringLiteral("Select..."))
{
}

// The value is not checked against the options, so it may be set before they arrive; until one
// matches, selectedIndex() is -1 and the placeholder shows.
void SelectState::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    Q_EMIT selectionChanged();
}

void SelectState::setOptions(const QVariantList &options)
{
    if (options == m_options)
        return;
    m_options = options;
    Q_EMIT optionsChanged();
    Q_EMIT selectionChanged();
}

void SelectState::setPlaceholder(const QString &placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    Q_EMIT placeholderChanged();
    Q_EMIT selectionChanged();
}

void SelectState::setDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    Q_EMIT disabledChanged();
    // A list left open on a control that turns disabled could still be picked from.
    if (disabled)
        setOpen(false);
}

QString SelectState::optionValue(int index) const
{
    return m_options.at(index).toMap().value(QStringLiteral("value")).toString();
}

int SelectState::selectedIndex() const
{
    // With duplicate values the first option wins.
    for (int i = 0; i < m_options.size(); ++i) {
        if (optionValue(i) == m_value)
            return i;
    }
    return -1;
}

QString SelectState::triggerText() const
{
    const int index = selectedIndex();
    if (index < 0)
        return m_placeholder;
    return m_options.at(index).toMap().value(QStringLiteral("label")).toString();
}

void SelectState::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void SelectState::toggle()
{
    if (m_disabled)
        return;
    setOpen(!m_open);
}

void SelectState::choose(int index)
{
    if (m_disabled || index < 0 || index >= m_options.size())
        return;
    // Picking the option already selected emits no valueChanged but still emits change(), by which
    // time the list is closed.
    setValue(optionValue(index));
    setOpen(false);
    Q_EMIT change(m_value);
}

void SelectState::dismiss()
{
    setOpen(false);
}

void SelectState::step(int direction)
{
    const int count = int(m_options.size());
    if (count == 0)
        return;
    const int current = selectedIndex();
    int next = 0;
    // Wraps at both ends: with three options, Down from 2 goes to 0 and Up from 0 goes to 2. With
    // nothing selected (-1), Down takes 0 and Up takes 2.
    if (direction > 0)
        next = current < count - 1 ? current + 1 : 0;
    else
        next = current > 0 ? current - 1 : count - 1;
    setValue(optionValue(next));
}

bool SelectState::pressKey(int key)
{
    if (m_disabled)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        // On a closed list Escape is reported as unused.
        if (!m_open)
            return false;
        setOpen(false);
        Q_EMIT focusTrigger();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!m_open)
            return false;
        step(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The arrow keys have already set the value, so Enter only closes the list and announces
        // it.
        if (m_open) {
            setOpen(false);
            Q_EMIT change(m_value);
            return true;
        }
        // A button opens from the keyboard as it does from a click.
        toggle();
        return true;
    case Qt::Key_Space:
        // Space opens the list but neither picks from it nor closes it.
        if (m_open)
            return false;
        toggle();
        return true;
    default:
        return false;
    }
}

} // namespace tarvexa
