#pragma once

#include "realtime/phoenix_message.h"

#include <QString>

#include <optional>

namespace tarvexa::sandbox {

// The two text forms the Realtime socket speaks, chosen by the `vsn` query parameter:
// 1.0.0 sends JSON objects (and never `join_ref` from the server), 2.0.0 sends
// `[join_ref, ref, topic, event, payload]` arrays.
class PhoenixSerializer
{
public:
    enum class Version { V1, V2 };

    explicit PhoenixSerializer(Version version) : m_version(version) {}

    // "1.0.0" (also the default when absent) or "2.0.0"; nullopt for anything else.
    static std::optional<Version> versionNamed(const QString &vsn);

    Version version() const { return m_version; }

    QString encode(const PhoenixMessage &message) const;
    // nullopt with a reason when the frame is not a well-formed message.
    std::optional<PhoenixMessage> decode(const QString &frame, QString *reason) const;

private:
    Version m_version;
};

} // namespace tarvexa::sandbox
