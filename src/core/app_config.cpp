#include "core/app_config.h"

#include "core/config_error.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace tarvexa {
namespace {

struct SettingSpec
{
    const char *name;
    QString AppConfig::*field;
    bool isUrl;
};

const SettingSpec kSettings[] = {
    {"backend_base_url", &AppConfig::backendBaseUrl, true},
    {"auth_service_url", &AppConfig::authServiceUrl, true},
    {"auth_service_anon_key", &AppConfig::authServiceAnonKey, false},
    {"chat_model_api_key", &AppConfig::chatModelApiKey, false},
    {"chat_model_base_url", &AppConfig::chatModelBaseUrl, true},
    {"update_manifest_url", &AppConfig::updateManifestUrl, true},
    {"update_public_key", &AppConfig::updatePublicKey, false},
    {"privacy_policy_url", &AppConfig::privacyPolicyUrl, true},
    {"terms_of_service_url", &AppConfig::termsOfServiceUrl, true},
};

QString envName(const char *setting)
{
    return QStringLiteral("TARVEXA_") + QString::fromLatin1(setting).toUpper();
}

void validateUrl(const char *name, const QString &value)
{
    if (value.isEmpty())
        return;
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        throw ConfigError(std::string("setting ") + name
                          + " is not an absolute http(s) URL");
    }
}

QString stripTrailingSlash(QString value)
{
    while (value.endsWith(u'/'))
        value.chop(1);
    return value;
}

} // namespace

bool AppConfig::hasServices() const
{
    return !backendBaseUrl.isEmpty() && !authServiceUrl.isEmpty();
}

QStringList settingNames()
{
    QStringList names;
    for (const auto &spec : kSettings)
        names << QString::fromLatin1(spec.name);
    return names;
}

QString defaultConfigFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tarvexa/tarvexa.conf");
}

QHash<QString, QString> tarvexaEnvironment()
{
    QHash<QString, QString> env;
    const auto system = QProcessEnvironment::systemEnvironment();
    for (const auto &key : system.keys()) {
        if (key.startsWith(u"TARVEXA_"))
            env.insert(key, system.value(key));
    }
    return env;
}

AppConfig loadConfig(const ConfigSources &sources)
{
    AppConfig config;

    if (!sources.configFile.isEmpty() && QFileInfo::exists(sources.configFile)) {
        QSettings file(sources.configFile, QSettings::IniFormat);
        file.sync();
        if (file.status() != QSettings::NoError) {
            throw ConfigError("config file " + sources.configFile.toStdString()
                              + " cannot be read as an INI file");
        }
        for (const auto &spec : kSettings) {
            const QString key = QString::fromLatin1(spec.name);
            if (file.contains(key))
                config.*spec.field = file.value(key).toString().trimmed();
        }
    }

    for (const auto &spec : kSettings) {
        const QString key = envName(spec.name);
        if (sources.environment.contains(key))
            config.*spec.field = sources.environment.value(key).trimmed();
    }

    for (const auto &spec : kSettings) {
        const QString key = QString::fromLatin1(spec.name);
        if (sources.commandLine.contains(key))
            config.*spec.field = sources.commandLine.value(key).trimmed();
    }

    for (const auto &spec : kSettings) {
        if (spec.isUrl) {
            QString &value = config.*spec.field;
            value = stripTrailingSlash(value);
            validateUrl(spec.name, value);
        }
    }
    return config;
}

} // namespace tarvexa
