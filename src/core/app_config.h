#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tarvexa {

// The settings that point the program at its outside services. Secrets among them
// (anon key, chat model key) are held here only in memory and never printed.
struct AppConfig
{
    QString backendBaseUrl;
    QString authServiceUrl;
    QString authServiceAnonKey;
    QString chatModelApiKey;
    QString chatModelBaseUrl = QStringLiteral("https://generativelanguage.googleapis.com");
    QString updateManifestUrl;
    QString updatePublicKey;
    QString privacyPolicyUrl = QStringLiteral("https://tarvexa.com/privacy");
    QString termsOfServiceUrl = QStringLiteral("https://tarvexa.com/terms");
    // Where the links of team invitations start; empty: the backend's address.
    QString invitationLinkBase;

    // True when both the backend and the auth service are known; without them there is
    // nothing to sign in to.
    bool hasServices() const;
};

// Where each layer of settings comes from. Later layers win: built-in defaults, the user's
// config file, TARVEXA_* environment variables, the file named with --config.
struct ConfigSources
{
    QString userConfigFile;                   // may be missing; a broken one is an error
    QHash<QString, QString> environment;      // TARVEXA_* variables
    QString explicitConfigFile;               // --config FILE; must exist
};

// Reads the layers and checks each URL where it is read. A line without `name = value` or an
// unusable value throws ConfigError with one line naming the file and line (or the environment
// variable) and the setting; a name the program does not know is logged as a warning and skipped.
AppConfig loadConfig(const ConfigSources &sources);

// The standard per-user config file path (~/.config/tarvexa/tarvexa.conf on Linux).
QString defaultConfigFilePath();

// The setting names in file/command-line form ("backend_base_url", ...).
QStringList settingNames();

// The environment as seen by this process, limited to TARVEXA_* variables.
QHash<QString, QString> tarvexaEnvironment();

} // namespace tarvexa
