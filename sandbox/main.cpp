// tarvexa-sandbox: the local stand-in for the backend, Supabase (auth, tables, realtime) and the
// chat model. Prints one JSON configuration line on stdout, then serves on 127.0.0.1 until
// SIGTERM/SIGINT. Bad input and a busy port: one line on stderr, exit code 2.

#include "sandbox_options.h"
#include "sandbox_server.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the event loop reads the byte.
    [[maybe_unused]] const auto written = ::write(g_signalFds[0], &byte, 1);
}

int failWith(const QString &message)
{
    std::fprintf(stderr, "tarvexa-sandbox: %s\n", qPrintable(message));
    return 2;
}

bool installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Answers of many megabytes are built and sent one after another. Kept on the heap rather
    // than mapped afresh for each, their memory is reused instead of faulted in again.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvexa-sandbox"));
    using tarvexa::sandbox::SandboxOptions;
    using tarvexa::sandbox::SandboxServer;

    QString error;
    const auto options = SandboxOptions::parse(app.arguments().mid(1), &error);
    if (!options)
        return failWith(error + QStringLiteral(" (see --help)"));
    if (options->help) {
        std::fputs(qPrintable(SandboxOptions::usage()), stdout);
        return 0;
    }

    SandboxServer server;
    if (!server.prepare(*options, &error))
        return failWith(error);

    if (options->printConfig) {
        std::printf("%s\n", QJsonDocument(server.configJson()).toJson(QJsonDocument::Compact).constData());
        return 0;
    }

    if (!installSignalHandlers())
        return failWith(QStringLiteral("cannot install signal handlers"));
    QSocketNotifier notifier(g_signalFds[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&notifier] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signalFds[1], &byte, 1);
        notifier.setEnabled(false);
        QCoreApplication::quit();
    });

    if (!server.listen(options->port, &error))
        return failWith(error);

    std::printf("%s\n", QJsonDocument(server.configJson()).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);

    const int rc = app.exec();
    return rc;
}
