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
#include <QTimer>
#include <QCoro/QCoroTask>

#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>
#include <memory>
#include <iostream>
#include <string>

Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_SignInPlugin)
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

    QString demoPassword;
    if (!options.demoSignIn.isEmpty()) {
        std::string password;
        std::getline(std::cin, password);
        demoPassword = QString::fromStdString(password);
    }

    // The offline demo started from the sign-in page replaces the whole program state: a new
    // Application is built around the sandbox's settings and signs in as its demo user.
    std::unique_ptr<Application> application;
    std::function<void(const AppConfig &, const QString &, const QString &)> launch;
    launch = [&](const AppConfig &settings, const QString &email, const QString &password) {
        application = std::make_unique<Application>(settings);
        QObject::connect(application.get(), &Application::demoRequested, application.get(),
                         [&](const AppConfig &demo, const QString &demoEmail, const QString &pass) {
                             // Not while the old view is still delivering the signal.
                             QTimer::singleShot(0, qApp, [&launch, demo, demoEmail, pass] {
                                 launch(demo, demoEmail, pass);
                             });
                         });
        if (!email.isEmpty())
            application->signInFirst(email, password);
        if (!application->start())
            qFatal("The main window could not be created");
    };
    launch(config, options.demoSignIn, demoPassword);
    const int status = QGuiApplication::exec();
    application.reset();
    return status;
}
