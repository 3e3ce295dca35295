/*
 * Decides on a close request whether to raise the question or let the close through, and reports
 * the outcome by signals.
 */
#include "compose/compose_close_confirmation.h"

namespace tarvexa {

ComposeCloseConfirmation::ComposeCloseConfirmation(std::function<bool()> hasContent, QObject *parent)
    : QObject(parent)
    , m_hasContent(std::move(hasContent))
{
}

void ComposeCloseConfirmation::setShown(bool on)
{
    if (m_shown == on)
        return;
    m_shown = on;
    Q_EMIT shownChanged();
}

void ComposeCloseConfirmation::requestClose()
{
    if (m_hasContent())
        setShown(true);
    else
        Q_EMIT closeRequested();
}

void ComposeCloseConfirmation::dontSave()
{
    // Hidden first, so handlers of discardRequested already see the question closed.
    setShown(false);
    Q_EMIT discardRequested();
}

} // namespace tarvexa
