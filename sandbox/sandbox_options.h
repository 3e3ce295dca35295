#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::sandbox {

// What `tarvexa-sandbox` was asked to do. The seed is "demo", "empty" or a number of e-mails.
struct SandboxOptions
{
    QString dataDir;
    quint16 port = 0;
    QString seed = QStringLiteral("demo");
    int latencyMs = 0;       // delay of every byte sent (HTTP answers and WebSocket frames)
    bool printConfig = false;
    bool help = false;

    bool seedIsCount() const;
    int seedCount() const;   // e-mails to generate for a numeric seed

    // Parses argv (without the program name); nullopt with one line in `error` on bad input.
    static std::optional<SandboxOptions> parse(const QStringList &arguments, QString *error);
    static QString usage();
};

} // namespace tarvexa::sandbox
