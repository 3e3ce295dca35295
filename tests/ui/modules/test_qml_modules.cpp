#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Every QML module of the program, as the program links them.
Q_IMPORT_QML_PLUGIN(Tarvexa_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_LivePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ThemesPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_Settings_BoardsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_HtmlViewPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ViewerPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ComposePlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_SuggestionsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_Settings_TeamsPlugin)
Q_IMPORT_QML_PLUGIN(Tarvexa_InvitePlugin)

namespace {

// The module names a QML file imports (directory and script imports left out).
QStringList importsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression import(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                           QRegularExpression::MultilineOption);
    QStringList modules;
    for (auto match = import.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
        modules << match.next().captured(1);
    return modules;
}

bool isOurs(const QString &module)
{
    return module == u"Tarvexa" || module.startsWith(u"Tarvexa.");
}

// The program's own files: the modules linked into it, and the executable's own module, which
// a test cannot link, read from the source tree.
QStringList programFiles()
{
    QStringList files;
    for (QDirIterator it(QStringLiteral(":/Tarvexa"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    const QString app = QFINDTESTDATA("../../../src/app/qml");
    for (const QString &name : QDir(app).entryList({QStringLiteral("*.qml")}, QDir::Files))
        files << QDir(app).filePath(name);
    files.sort();
    return files;
}

// What the installed Qt modules need beyond a module's name resolving: where a module's qmldir
// imports or depends on others, and the implementation modules whose QML Qt builds lazily from
// C++ (Qt Quick Dialogs builds its own file dialog only when one is opened; a module missing
// there crashes the program at that moment instead of failing at load).
struct InstalledModules
{
    QStringList importPaths;
    QSet<QString> modules;     // every module name needed, the program's own left out
    QStringList lazyFiles;     // QML files of the implementation modules

    QString directoryOf(const QString &module) const
    {
        const QString relative = QString(module).replace(u'.', u'/');
        for (const QString &path : importPaths) {
            if (path.startsWith(u"qrc:") || path.startsWith(u':'))
                continue;
            const QString dir = QDir(path).filePath(relative);
            if (QFile::exists(QDir(dir).filePath(QStringLiteral("qmldir"))))
                return dir;
        }
        return {};
    }

    void need(const QString &module)
    {
        if (isOurs(module) || modules.contains(module))
            return;
        modules.insert(module);
        const QString dir = directoryOf(module);
        if (dir.isEmpty())
            return;   // reported when the module is imported
        QFile qmldir(QDir(dir).filePath(QStringLiteral("qmldir")));
        if (!qmldir.open(QIODevice::ReadOnly))
            return;
        static const QRegularExpression needs(
            QStringLiteral(R"(^(?:import|depends|default import)\s+([\w.]+))"));
        static const QRegularExpression type(
            QStringLiteral(R"(^(?:singleton\s+|internal\s+)?[A-Z]\w*\s+(?:[\d.]+\s+)?(\S+\.qml)$)"));
        QStringList files;
        while (!qmldir.atEnd()) {
            const QString line = QString::fromUtf8(qmldir.readLine()).trimmed();
            if (const auto match = needs.match(line); match.hasMatch())
                need(match.captured(1));
            else if (const auto file = type.match(line); file.hasMatch() && !file.captured(1).contains(u'+'))
                files << QDir(dir).filePath(file.captured(1));
        }
        const bool lazy = module.endsWith(u".impl") || module.endsWith(u".quickimpl");
        if (lazy) {
            files.removeDuplicates();
            for (const QString &file : std::as_const(files)) {
                lazyFiles << file;
                for (const QString &imported : importsOf(file))
                    need(imported);
            }
        }
        for (const char *suffix : {".impl", ".quickimpl"}) {
            const QString implementation = module + QLatin1String(suffix);
            if (!directoryOf(implementation).isEmpty())
                need(implementation);
        }
    }
};

} // namespace

// Every QML file of the program builds with the QML modules installed on this machine, and so
// does everything those modules load later on their own.
class TestQmlModules : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    static QString errorsOf(QQmlComponent &component)
    {
        if (!QTest::qWaitFor([&] { return !component.isLoading(); }, 10000))
            return QStringLiteral("still loading after 10 s");
        return component.isReady() ? QString() : component.errorString();
    }

    InstalledModules installed()
    {
        InstalledModules modules;
        modules.importPaths = m_engine.importPathList();
        for (const QString &file : programFiles())
            for (const QString &module : importsOf(file))
                modules.need(module);
        return modules;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    void programFileBuilds_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = programFiles();
        // Each module of the program holds some; far fewer means the walk found the wrong place.
        QVERIFY2(files.size() > 60, qPrintable(QString::number(files.size())));
        for (const QString &file : files) {
            // The executable's own module is not in this test; its imports are checked below.
            if (!file.startsWith(u':'))
                continue;
            QTest::newRow(qPrintable(file.mid(1))) << file;
        }
    }
    void programFileBuilds()
    {
        QFETCH(QString, path);
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc") + path));
        const QString errors = errorsOf(component);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void importedModuleIsInstalled_data()
    {
        QTest::addColumn<QString>("module");
        const InstalledModules modules = installed();
        QVERIFY(modules.modules.contains(QStringLiteral("QtQuick.Dialogs.quickimpl")));
        QStringList sorted(modules.modules.cbegin(), modules.modules.cend());
        sorted.sort();
        for (const QString &module : std::as_const(sorted))
            QTest::newRow(qPrintable(module)) << module;
    }
    void importedModuleIsInstalled()
    {
        QFETCH(QString, module);
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module).toUtf8(), QUrl());
        const QString errors = errorsOf(component);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void lazilyLoadedFileBuilds_data()
    {
        QTest::addColumn<QString>("path");
        const InstalledModules modules = installed();
        QVERIFY(!modules.lazyFiles.isEmpty());
        for (const QString &file : modules.lazyFiles)
            QTest::newRow(qPrintable(file)) << file;
    }
    void lazilyLoadedFileBuilds()
    {
        QFETCH(QString, path);
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(path));
        const QString errors = errorsOf(component);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
};

QTEST_MAIN(TestQmlModules)
#include "test_qml_modules.moc"
