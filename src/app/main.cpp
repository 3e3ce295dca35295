#include "app/application.h"
#include "app/link_router.h"
#include "app/renderer_choice.h"
#include "app/single_instance.h"
#include "app/service_doctor.h"
#include "app/tool_listing.h"
#include "core/app_config.h"
#include "core/app_identity.h"
#include "core/config_error.h"
#include "core/huge_page_heap.h"
#include "core/logging.h"
#include "htmlview/html_view_engine.h"
#include "core/startup_trace.h"
#include "shell/app_options.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QResource>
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
Q_IMPORT_QML_PLUGIN(Tarvexa_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_Settings_BoardsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_Settings_TeamsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InvitePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_HtmlViewPlugin)

namespace {

void loadFonts()
{
    for (const char *weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
        const QString path = QStringLiteral(":/tarvexa/fonts/inter/Inter-%1.otf").arg(QLatin1String(weight));
        // The fonts are stored uncompressed in the program: handing their bytes over in place
        // spares reading a megabyte into fresh memory before the first request can leave.
        const QResource font(path);
        if (font.isValid() && font.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), font.size()));
        else
            QFontDatabase::addApplicationFont(path);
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

void print(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text.endsWith(u'\n') ? text.chopped(1) : text));
    std::fflush(stdout);
}

void setIdentity()
{
    using namespace tarvexa;
    QCoreApplication::setApplicationName(QString::fromLatin1(identity::productName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(identity::version));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarvexa.com"));
}

// Help, version and the doctor run without a window, so they work where no display is.
// Returns the exit status.
int runConsoleOnly(const tarvexa::AppOptions &options)
{
    using namespace tarvexa;
    if (options.help) {
        print(appHelpText());
        return 0;
    }
    if (options.version) {
        print(appVersionText());
        return 0;
    }
    AppConfig config;
    try {
        config = loadConfig({defaultConfigFilePath(), tarvexaEnvironment(), options.configFile});
    } catch (const ConfigError &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    QString password;
    if (!options.signIn.isEmpty()) {
        std::string line;
        std::getline(std::cin, line);
        password = QString::fromStdString(line);
    }
    if (options.mode == u"tools") {
        ToolListing listing(config, options.signIn, password, print, [](const QString &line) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
        });
        return QCoro::waitFor(listing.run());
    }
    print(QStringLiteral("INFO  ") + decideRenderer(QCoreApplication::arguments()).summary());
    ServiceDoctor doctor(config, print);
    doctor.setSignIn(options.signIn, password);
    return QCoro::waitFor(doctor.run()) ? 0 : 1;
}

// Someone who started the program from a menu sees no stderr: the settings fault is shown in
// a small window as well, naming where it is. Not on the headless platforms tests use.
void showConfigError(const tarvexa::ConfigError &error)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    const tarvexa::ConfigError::Origin &origin = error.origin();
    QStringList where;
    if (!origin.file.isEmpty())
        where << QStringLiteral("Settings file: %1").arg(origin.file);
    if (origin.line > 0)
        where << QStringLiteral("Line: %1").arg(origin.line);
    if (!origin.variable.isEmpty())
        where << QStringLiteral("Environment variable: %1").arg(origin.variable);
    if (!origin.setting.isEmpty())
        where << QStringLiteral("Setting: %1").arg(origin.setting);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"qml(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Layouts
        Window {
            id: root
            required property string where
            required property string problem
            title: "Tarvexa"
            flags: Qt.Dialog
            width: 480
            height: content.implicitHeight + 40
            visible: true
            ColumnLayout {
                id: content
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12
                Label { text: "Tarvexa cannot start: its settings have a fault."; font.bold: true; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Label { text: root.where; textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Label { text: root.problem; textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Button { text: "Close"; Layout.alignment: Qt.AlignRight; onClicked: root.close() }
            }
        }
    )qml", QUrl());
    const QVariantMap properties{{QStringLiteral("where"), where.join(u'\n')},
                                 {QStringLiteral("problem"), QString::fromUtf8(error.what())}};
    std::unique_ptr<QObject> window(component.createWithInitialProperties(properties));
    if (!window) {
        qWarning().noquote() << "The settings error window could not be shown:" << component.errorString();
        return;
    }
    QGuiApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace tarvexa;

    // Read once before any Qt application exists, to choose between a console and a window:
    // help, version, the doctor and bad arguments need no display. Qt's own window options are
    // not known to this reader; with them the window path reads again once QGuiApplication has
    // taken them out.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const AppOptions early = parseAppOptions(rawArguments);
    if (!early.error.isEmpty() && !early.mayHoldQtOptions())
        return fail(early.error);
    if (early.error.isEmpty() && early.isConsoleOnly()) {
        QCoreApplication app(argc, argv);
        setIdentity();
        return runConsoleOnly(early);
    }

    // Before the window's start-up allocates its first megabytes.
    reserveHugePageHeap();
    // Before the heap fills and before Qt loads any graphics library: the check runs apart.
    const RendererChoice renderer = decideRenderer(rawArguments);
    applyRenderer(renderer);
    tarvexa::initializeHtmlViews(); // Qt WebEngine: before the application object
    QGuiApplication app(argc, argv);
    setIdentity();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(identity::bundleId));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvexa/icons/32x32.png")));

    const AppOptions options = parseAppOptions(QGuiApplication::arguments());
    if (!options.error.isEmpty())
        return fail(options.error);
    if (options.isConsoleOnly())
        return runConsoleOnly(options);
    if (options.traceStartup || qEnvironmentVariableIntValue("TARVEXA_TRACE_STARTUP") == 1)
        startup_trace::enable();
    qCInfo(lcShell).noquote() << renderer.summary();

    AppConfig config;
    try {
        config = loadConfig({defaultConfigFilePath(), tarvexaEnvironment(), options.configFile});
    } catch (const ConfigError &error) {
        const int status = fail(QString::fromUtf8(error.what()));
        showConfigError(error);
        return status;
    }

    // One window per user: a later start hands its links over and ends here.
    SingleInstance instance;
    if (instance.handOver(options.links))
        return 0;
    instance.listen();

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
    // A link given to this start opens its page first, instead of the board.
    QString firstRoute = LinkRouter::routeOf(options.links);
    launch = [&](const AppConfig &settings, const QString &email, const QString &password) {
        application = std::make_unique<Application>(settings);
        application->setFirstRoute(std::exchange(firstRoute, {}));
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
    LinkRouter links([&application] { return application ? application->router() : nullptr; });
    QObject::connect(&instance, &SingleInstance::activated, &links, &LinkRouter::open);
    const int status = QGuiApplication::exec();
    application.reset();
    return status;
}
