/*
 * Copies the session source's state into a signed-in flag and an address, and keeps beside them
 * whether the sign-in is held in memory only.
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
    follow();
}

void SessionState::follow()
{
    // A null or destroyed source reads as signed out.
    const auto session = m_source ? m_source->currentSession() : std::nullopt;
    const bool signedIn = session.has_value();
    const QString email = session ? session->email() : QString();
    // A renewed session with the same address emits nothing.
    if (signedIn == m_signedIn && email == m_email)
        return;
    m_signedIn = signedIn;
    m_email = email;
    Q_EMIT changed();
}

void SessionState::setMemoryOnly(bool memoryOnly, bool keychainRefused)
{
    // A refusal counts only together with memoryOnly: (false, true) is stored as false, false.
    const bool refused = memoryOnly && keychainRefused;
    if (m_memoryOnly == memoryOnly && m_keychainRefused == refused)
        return;
    m_memoryOnly = memoryOnly;
    m_keychainRefused = refused;
    Q_EMIT memoryOnlyChanged();
}

QString SessionState::memoryOnlyTextKey() const
{
    if (!m_memoryOnly)
        return {};
    return m_keychainRefused ? QStringLiteral("auth.sessionNotKeptDenied") : QStringLiteral("auth.sessionNotKept");
}

} // namespace tarvexa
