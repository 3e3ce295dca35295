#include "core/app_config.h"

#include "core/config_error.h"
#include "core/logging.h"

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
    {"invitation_link_base", &AppConfig::invitationLinkBase, true},
};

QString envName(const char *setting)
{
    return QStringLiteral("TARVEXA_") + QString::fromLatin1(setting).toUpper();
}

// `where` prefixes the message ("config file F line N: "); origin says the same for a window.
void validateUrl(const SettingSpec &spec, const QString &value, const std::string &where,
                 ConfigError::Origin origin)
{
    if (!spec.isUrl || value.isEmpty())
        return;
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        origin.setting = QString::fromLatin1(spec.name);
        throw ConfigError(where + "setting " + spec.name + " is not an absolute http(s) URL", std::move(origin));
    }
}

const SettingSpec *findSetting(const QString &name)
{
    for (const auto &spec : kSettings) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

// Our own reader rather than QSettings, which skips what it cannot parse: a line without a
// name and value, or a value that cannot be used, stops the program with its line number, so
// a typo never silently points it elsewhere. A name it does not know is only warned about, so
// that a file written for a newer version still starts an older one.
void readIniFile(const QString &path, AppConfig &config)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ConfigError("config file " + path.toStdString() + " cannot be read", {path, 0, {}, {}});

    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            continue; // sections are allowed and ignored; names are unique anyway
        const qsizetype equals = line.indexOf(u'=');
        const auto where = "config file " + path.toStdString() + " line " + std::to_string(lineNumber);
        const ConfigError::Origin origin{path, lineNumber, {}, {}};
        if (equals <= 0)
            throw ConfigError(where + ": expected name = value", origin);
        const QString name = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const SettingSpec *spec = findSetting(name);
        if (!spec) {
            qCWarning(lcConfig).noquote() << QString::fromStdString(where) + QStringLiteral(": unknown setting ")
                                                 + name + QStringLiteral(" ignored");
            continue;
        }
        validateUrl(*spec, value, where + ": ", origin);
        config.*spec->field = value;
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
        if (!sources.environment.contains(key))
            continue;
        const QString value = sources.environment.value(key).trimmed();
        validateUrl(spec, value, "environment variable " + key.toStdString() + ": ", {{}, 0, key, {}});
        config.*spec.field = value;
    }

    if (!sources.explicitConfigFile.isEmpty()) {
        if (!QFileInfo::exists(sources.explicitConfigFile)) {
            throw ConfigError("config file " + sources.explicitConfigFile.toStdString() + " does not exist",
                              {sources.explicitConfigFile, 0, {}, {}});
        }
        readIniFile(sources.explicitConfigFile, config);
    }

    // Every value was checked where it was read; the built-in defaults are valid.
    for (const auto &spec : kSettings) {
        if (spec.isUrl)
            config.*spec.field = stripTrailingSlash(config.*spec.field);
    }
    return config;
}

} // namespace tarvexa
