#include "htmlview/mail_web_engine.h"

#include "core/huge_page_heap.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tarvexa {

namespace {

// Where the library is: beside an installed program, or where the build tree made it for a
// program that runs from that tree (the demo, the tests, the benchmarks).
QStringList libraryCandidates()
{
    const QString programDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    QStringList candidates{QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TARVEXA_MAILWEB_INSTALLED)))};
    if (programDir.startsWith(QStringLiteral(TARVEXA_BUILD_DIR "/")))
        candidates << QStringLiteral(TARVEXA_MAILWEB_BUILT);
    return candidates;
}

} // namespace

std::unique_ptr<MailWebEngine> loadMailWebEngine()
{
    using Factory = MailWebEngine *(*)();
    // The engine's many threads allocate beside each other; they get arenas of their own.
    allowThreadArenas();
    QStringList failures;
    for (const QString &path : libraryCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (const auto create = reinterpret_cast<Factory>(library.resolve(mailWebEngineFactory)))
            return std::unique_ptr<MailWebEngine>(create());
        failures << library.errorString();
    }
    if (failures.isEmpty())
        failures << QStringLiteral("not found in %1").arg(libraryCandidates().join(QStringLiteral(", ")));
    qCWarning(lcShell).noquote() << "The mail view library could not be loaded:" << failures.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace tarvexa
