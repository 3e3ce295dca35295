/*
 * Holds one question with the action waiting on it, and drops both when it is answered.
 */
#include "settings/boards/pending_confirmation.h"

#include <utility>

namespace tarvexa {

void PendingConfirmation::ask(const QString &text, std::function<void()> onAccept)
{
    m_text = text;
    m_onAccept = std::move(onAccept);
    Q_EMIT changed();
}

void PendingConfirmation::accept()
{
    // Taken out before it runs, so a new question asked by the action is not wiped.
    std::function<void()> action = std::exchange(m_onAccept, nullptr);
    m_text.clear();
    Q_EMIT changed();
    if (action)
        action();
}

void PendingConfirmation::dismiss()
{
    if (m_text.isEmpty() && !m_onAccept)
        return;
    m_onAccept = nullptr;
    m_text.clear();
    Q_EMIT changed();
}

} // namespace tarvexa
