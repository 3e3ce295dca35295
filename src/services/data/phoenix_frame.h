#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvexa::data {

// The two text serializers of Phoenix channels: 1.0.0 sends JSON objects, 2.0.0 positional
// arrays [join_ref, ref, topic, event, payload].
enum class PhoenixVersion { V1, V2 };

struct PhoenixMessage
{
    std::optional<QString> joinRef;
    std::optional<QString> ref;
    QString topic;
    QString event;
    QJsonObject payload;
};

QString phoenixVersionText(PhoenixVersion version);

QString encodePhoenixFrame(const PhoenixMessage &message, PhoenixVersion version);

// Reads either form, whatever was asked for: a server may answer in the form it prefers.
// Anything else (truncated text, wrong field types) gives nothing and a reason in *error.
std::optional<PhoenixMessage> decodePhoenixFrame(const QString &text, QString *error = nullptr);

} // namespace tarvexa::data
