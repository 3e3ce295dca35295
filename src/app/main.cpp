#include "core/app_config.h"
#include "core/app_identity.h"
#include "core/config_error.h"
#include "shell/app_options.h"
#include "shell/asset_store.h"
#include "shell/main_window_host.h"
#include "shell/shell_bridge.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)

namespace {

constexpr const char *kMainDocument = "qrc:/Tarvexa/Shell/qml/Main.qml";

void loadFonts()
{
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
        QFontDatabase::addApplicationFont(
            QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight)));
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "tarvexa: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace tarvexa;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QString::fromLatin1(identity::productName));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(identity::version));
    QGuiApplication::setOrganizationDomain(QStringLiteral("tarvexa.com"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(identity::bundleId));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvexa/icons/32x32.png")));

    const AppOptions options = parseAppOptions(QGuiApplication::arguments());
    if (!options.error.isEmpty())
        return fail(options.error);

    AppConfig config;
    try {
        config = loadConfig({defaultConfigFilePath(), tarvexaEnvironment(), options.configFile});
    } catch (const ConfigError &error) {
        return fail(QString::fromUtf8(error.what()));
    }

    loadFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    MainWindowHost host;
    AssetStore assets(QStringLiteral(":/tarvexa"), QString::fromLatin1(kMainDocument).mid(3));
    ShellBridge bridge(&host, &assets);

    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&bridge)}});
    engine.load(QUrl(QString::fromLatin1(kMainDocument)));
    if (engine.rootObjects().isEmpty())
        qFatal("The main window could not be created");
    host.attach(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));

    return QGuiApplication::exec();
}
