#include "core/app_config.h"

#include "core/config_error.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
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

// A deliberately strict reader: a line we cannot understand is reported with its number
// instead of being skipped, so a typo never silently points the program elsewhere.
void readIniFile(const QString &path, AppConfig &config)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ConfigError("config file " + path.toStdString() + " cannot be read");

    const QStringList known = settingNames();
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue; // sections are allowed and ignored; names are unique anyway
        const qsizetype equals = line.indexOf(u'=');
        const auto where = "config file " + path.toStdString() + " line "
                           + std::to_string(lineNumber);
        if (equals <= 0)
            throw ConfigError(where + ": expected name = value");
        const QString name = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        if (!known.contains(name))
            throw ConfigError(where + ": unknown setting " + name.toStdString());
        for (const auto &spec : kSettings) {
            if (name == QLatin1String(spec.name))
                config.*spec.field = value;
        }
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

    readIniFile(sources.userConfigFile, config);

    for (const auto &spec : kSettings) {
        const QString key = envName(spec.name);
        if (sources.environment.contains(key))
            config.*spec.field = sources.environment.value(key).trimmed();
    }

    if (!sources.explicitConfigFile.isEmpty()) {
        if (!QFileInfo::exists(sources.explicitConfigFile))
            throw ConfigError("config file " + sources.explicitConfigFile.toStdString()
                              + " does not exist");
        readIniFile(sources.explicitConfigFile, config);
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
