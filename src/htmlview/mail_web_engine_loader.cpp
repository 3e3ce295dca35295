#include "htmlview/mail_web_engine.h"

#include "core/huge_page_heap.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tarvexa {

namespace {

// Where the library is: beside the program (a bundle that keeps it there), where an installed
// program keeps it, or where the build tree made it for a program that runs from that tree (the
// demo, the tests, the benchmarks). The tree is recognised by resolved paths: a checkout under
// a linked folder, or a home folder that is a link, runs from a path other than the configured
// one.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QStringList libraryCandidates()
{
    // A packaging that keeps it elsewhere names it (also how a test sees a missing library).
    const QString named = qEnvironmentVariable("TARVEXA_MAILWEB_LIBRARY");
    if (!named.isEmpty())
        return {named};
    const QString programDir = resolved(QCoreApplication::applicationDirPath());
    const QString fileName = QFileInfo(QStringLiteral(TARVEXA_MAILWEB_BUILT)).fileName();
    QStringList candidates{QDir(programDir).filePath(fileName),
                           QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TARVEXA_MAILWEB_INSTALLED)))};
    if (programDir.startsWith(resolved(QStringLiteral(TARVEXA_BUILD_DIR)) + u'/'))
        candidates << resolved(QStringLiteral(TARVEXA_MAILWEB_BUILT));
    candidates.removeDuplicates();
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
