/*
 * Mirrors the session source as a signed-in flag and an e-mail address, and signals views only on
 * a real difference.
 */
#include "frame/session_state.h"

#include "services/session_source.h"

namespace tarvexa {

SessionState::SessionState(SessionSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    if (source)
        connect(source, &SessionSource::sessionChanged, this, &SessionState::follow);
    // Fills the state at construction; a null source reads as signed out.
    follow();
}

void SessionState::follow()
{
    const auto session = m_source ? m_source->currentSession() : std::nullopt;
    const bool signedIn = session.has_value();
    const QString email = session ? session->email() : QString();
    // A renewed token for the same address ends here silently.
    if (signedIn == m_signedIn && email == m_email)
        return;
    m_signedIn = signedIn;
    m_email = email;
    Q_EMIT changed();
}

void SessionState::setMemoryOnly(bool memoryOnly)
{
    if (m_memoryOnly == memoryOnly)
        return;
    m_memoryOnly = memoryOnly;
    Q_EMIT memoryOnlyChanged();
}

} // namespace tarvexa
