#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

// Per-data-dir secrets, generated at random on first use and kept in `secrets.json` (mode 0600)
// inside the data dir. Nothing is built in.
struct SandboxSecrets
{
    QString anonKey;        // "sb_publishable_" + 31 characters (46 in all, the publishable-key form)
    QByteArray jwtSecret;   // 48 random bytes, base64 in the file
    QString controlToken;
    QString demoPassword;
    QString secondDemoPassword; // the second demo user's, so that two accounts can be tried
    QString chatModelApiKey; // "AIza" + 35 characters, the form of the generative-language API's keys

    static QString fileName() { return QStringLiteral("secrets.json"); }
    // Reads the file, or creates it when missing. nullopt with a one-line error otherwise.
    static std::optional<SandboxSecrets> loadOrCreate(const QString &dataDir, QString *error);
    static SandboxSecrets generate();
};

} // namespace tarvexa::sandbox
