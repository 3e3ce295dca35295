/*
 * Holds which panels of the board are open: e-mail, compose form, chat, filter, search and
 * activity. Setters return early when nothing would change; otherwise they store the state and
 * emit changed(), with a narrower signal where the e-mail, detail pane or chat is concerned. State
 * is stored before the signal that announces it, so handlers read the new values.
 */
#include "frame/panel_state.h"

namespace tarvexa {

PanelState::PanelState(QObject *parent)
    : QObject(parent)
{
}

// These are the four states goBack() can undo; a new one has to be added in both places.
bool PanelState::backVisible() const
{
    return m_filterOpen || m_searchActive || m_composingNew || !m_openedEmailId.isEmpty();
}

void PanelState::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    Q_EMIT changed();
}

void PanelState::setChatPlace(const QString &placement, qreal x, qreal width)
{
    // qFuzzyCompare cannot match a tiny value against 0, so 1 is added to both sides.
    if (m_chatPlacement == placement && qFuzzyCompare(m_chatX + 1, x + 1) && qFuzzyCompare(m_chatWidth + 1, width + 1))
        return;
    m_chatPlacement = placement;
    m_chatX = x;
    m_chatWidth = width;
    Q_EMIT chatPlaceChanged();
    // Beside the board there is nothing to minimise: a chat minimised as a sheet shows again.
    if (m_chatMinimized && !chatAsSheet()) {
        m_chatMinimized = false;
        Q_EMIT changed();
    }
}

void PanelState::openEmail(const QString &emailId, const QString &boardId)
{
    if (emailId.isEmpty())
        return;
    // Both ids are compared, so the same e-mail under another board id counts as newly opened.
    if (m_openedEmailId == emailId && m_openedEmailBoardId == boardId)
        return;
    m_openedEmailId = emailId;
    m_openedEmailBoardId = boardId;
    Q_EMIT openedEmailChanged();
    Q_EMIT changed();
    // Another e-mail may sit in another column: the pane moves beside that one.
    Q_EMIT detailChanged();
}

void PanelState::closeEmail()
{
    if (m_openedEmailId.isEmpty())
        return;
    m_openedEmailId.clear();
    m_openedEmailBoardId.clear();
    Q_EMIT openedEmailChanged();
    Q_EMIT changed();
    Q_EMIT detailChanged();
}

void PanelState::startNewEmail()
{
    setComposingNew(true);
    // Sent even if the form was already open, when setComposingNew() may return without a signal.
    Q_EMIT newEmailRequested();
}

void PanelState::showNewEmailForm(bool draft)
{
    setComposingNew(true, draft);
}

void PanelState::closeCompose()
{
    setComposingNew(false);
}

void PanelState::addController(const QString &name, QObject *controller)
{
    m_controllers.insert(name, controller);
}

QObject *PanelState::controller(const QString &name) const
{
    return m_controllers.value(name);
}

void PanelState::setComposingNew(bool composing, bool draft)
{
    if (m_composingNew == composing && m_composingDraft == draft)
        return;
    m_composingNew = composing;
    m_composingDraft = draft;
    Q_EMIT changed();
    Q_EMIT detailChanged();
}

void PanelState::toggleChat()
{
    // A minimised sheet is still open, so the first toggle brings it back and the next one closes
    // it.
    if (chatAsSheet() && m_chatOpen && m_chatMinimized) {
        m_chatMinimized = false;
    } else {
        m_autoGreet = true;
        m_chatOpen = !m_chatOpen;
        if (!m_chatOpen)
            m_chatMinimized = false;
    }
    Q_EMIT changed();
    Q_EMIT chatChanged();
}

void PanelState::closeChat()
{
    if (!m_chatOpen)
        return;
    m_chatOpen = false;
    m_chatMinimized = false;
    Q_EMIT changed();
    Q_EMIT chatChanged();
}

void PanelState::minimizeChat()
{
    if (!chatAsSheet() || !m_chatOpen || m_chatMinimized)
        return;
    m_chatMinimized = true;
    Q_EMIT changed();
}

void PanelState::greetSent()
{
    if (!m_autoGreet)
        return;
    m_autoGreet = false;
    Q_EMIT changed();
}

void PanelState::toggleFilter()
{
    m_filterOpen = !m_filterOpen;
    // Closing the filter ends the search too; opening it leaves the search as it was.
    if (!m_filterOpen)
        m_searchActive = false;
    Q_EMIT changed();
}

void PanelState::setSearchActive(bool active)
{
    if (m_searchActive == active)
        return;
    m_searchActive = active;
    Q_EMIT changed();
}

void PanelState::toggleActivity()
{
    m_activityOpen = !m_activityOpen;
    Q_EMIT changed();
}

void PanelState::closeActivity()
{
    if (!m_activityOpen)
        return;
    m_activityOpen = false;
    Q_EMIT changed();
}

bool PanelState::goBack()
{
    // One layer goes per call: filter, then e-mail or form, then search. With the filter and an
    // e-mail open, the first Back closes the filter and ends the search, the second closes the
    // e-mail.
    if (m_filterOpen) {
        m_filterOpen = false;
        m_searchActive = false;
    } else if (!m_openedEmailId.isEmpty() || m_composingNew) {
        // An e-mail opened from the search results lies over them: Back returns to the results.
        if (m_detailCloser)
            m_detailCloser();
        else if (!m_openedEmailId.isEmpty())
            closeEmail();
        else
            setComposingNew(false);
        // Returns before the changed() below, since closeEmail() and setComposingNew() emit it
        // themselves.
        return true;
    } else if (m_searchActive) {
        m_searchActive = false;
    } else {
        return false;
    }
    Q_EMIT changed();
    return true;
}

} // namespace tarvexa
