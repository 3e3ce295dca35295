/*
 * Keeps one posted message until take() removes it.
 */
#include "frame/pending_agent_message.h"

#include <QDateTime>

namespace tarvexa {

void PendingAgentMessage::postAgentMessage(const QString &text, bool hidden)
{
    m_message = AgentMessage{text, hidden, QDateTime::currentMSecsSinceEpoch()};
    Q_EMIT changed();
    Q_EMIT posted();
}

std::optional<AgentMessage> PendingAgentMessage::take()
{
    // The store is emptied before changed() goes out, so listeners already read waiting() as
    // false.
    std::optional<AgentMessage> taken = std::exchange(m_message, std::nullopt);
    if (taken)
        Q_EMIT changed();
    return taken;
}

} // namespace tarvexa
