#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvexa {

// A message for the chat agent, posted by a part of the board that has no conversation of its
// own (the compose form's agent mode, the suggestion buttons).
struct AgentMessage
{
    QString text;
    bool hidden = true;
    qint64 timestamp = 0; // milliseconds since the epoch
};

// Holds at most one message until the chat takes it. It lives with the program, not with the
// chat, so a message posted while the chat is closed or still connecting waits for it.
class PendingAgentMessage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the program")
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
public:
    using QObject::QObject;

    bool waiting() const { return m_message.has_value(); }
    // A later post replaces a message nobody took yet.
    Q_INVOKABLE void postAgentMessage(const QString &text, bool hidden = true);
    // Empties the store: each posted message is taken exactly once.
    std::optional<AgentMessage> take();

Q_SIGNALS:
    void changed();
    void posted();

private:
    std::optional<AgentMessage> m_message;
};

} // namespace tarvexa
