#include "app/application.h"
#include "app/service_doctor.h"
#include "core/app_config.h"
#include "core/app_identity.h"
#include "core/config_error.h"
#include "shell/app_options.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickStyle>
#include <QCoro/QCoroTask>

#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <iostream>
#include <string>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

namespace {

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

    if (options.mode == u"doctor") {
        ServiceDoctor doctor(config, [](const QString &line) {
            std::fprintf(stdout, "%s\n", qPrintable(line));
            std::fflush(stdout);
        });
        return QCoro::waitFor(doctor.run()) ? 0 : 1;
    }

    loadFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    Application application(config);
    if (!options.demoSignIn.isEmpty()) {
        std::string password;
        std::getline(std::cin, password);
        application.signInFirst(options.demoSignIn, QString::fromStdString(password));
    }
    if (!application.start())
        qFatal("The main window could not be created");
    return QGuiApplication::exec();
}
