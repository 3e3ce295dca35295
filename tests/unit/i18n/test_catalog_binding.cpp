/*
 * Builds small QML views from source text at run time and checks that their bindings follow the
 * message catalog and its display formats. Each test makes its own catalog, passes it to load,
 * which compiles and creates the view, then changes a setting from C++ or from QML and reads the
 * view's properties back. Only the QML engine is shared between tests. The catalog is declared
 * before the view in each test, so the view is destroyed first and never outlives the object it is
 * bound to.
 */
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

// Links in and registers the statically built QML module, so that the import in the test views can
// be resolved.
Q_IMPORT_QML_PLUGIN(Tarvexa_I18nPlugin)

using namespace tarvexa;

// Views bind to `catalog.tr.t(...)`; a change of locale must reach every such binding at once.
class TestCatalogBinding : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    // Wraps the given body in a QtObject with a required catalog property and returns the created
    // view, or null after logging the errors, so callers must check it. The caller owns the view;
    // the catalog is only pointed to.
    std::unique_ptr<QObject> load(const QByteArray &body, MessageCatalog *catalog)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQml\nimport Tarvexa.I18n\nQtObject {\n"
                          "    required property MessageCatalog catalog\n"
                          + body + "\n}\n",
                          QUrl(QStringLiteral("memory:/View.qml")));
        // The first use of the module loads it in the background.
        if (!QTest::qWaitFor([&] { return !component.isLoading(); }))
            qWarning("the QML module is still loading");
        if (!component.isReady()) {
            qWarning() << component.errors();
            return {};
        }
        // A required property has to be given a value during creation; setting it afterwards would
        // be too late and creation would fail.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("catalog"), QVariant::fromValue(catalog)}}));
        if (!view)
            qWarning() << component.errors();
        return view;
    }

private slots:
    // Must run before the first load, as the engine searches its import paths when it compiles a
    // view.
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/")); }

    void textFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QByteArray>("expression");

        QTest::newRow("plain") << "inbox.newEmail" << QVariantMap()
                               << QByteArray(R"(catalog.tr.t("inbox.newEmail"))");
        // The map and the JavaScript object hold the same values, so the C++ call and the binding
        // must give the same text.
        QTest::newRow("placeholders")
            << "inbox.aiTaggingProgress"
            << QVariantMap{{QStringLiteral("current"), 3}, {QStringLiteral("total"), 10}}
            << QByteArray(R"(catalog.tr.t("inbox.aiTaggingProgress", { current: 3, total: 10 }))");
        QTest::newRow("inside an expression")
            << "common.owner" << QVariantMap()
            << QByteArray(R"(catalog.tr.t("common.owner") + ": a@b.se")");
    }

    void textFollowsTheLocale()
    {
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QByteArray, expression);
        MessageCatalog catalog({QStringLiteral("en-US")}, MessageCatalog::builtInTables());
        const auto view = load("    property string shown: " + expression, &catalog);
        QVERIFY(view);
        // Wrapping one side in a QByteArray compares the characters; two plain char pointers would
        // be compared by address.
        const QString suffix = QTest::currentDataTag() == QByteArray("inside an expression")
            ? QStringLiteral(": a@b.se") : QString();

        const QString english = view->property("shown").toString();
        QCOMPARE(english, catalog.t(key, values) + suffix);
        catalog.setLocale(QStringLiteral("sv"));
        const QString swedish = view->property("shown").toString();
        QCOMPARE(swedish, catalog.t(key, values) + suffix);
        // Without this check the test would also pass if both languages gave the same text, since
        // view and catalog would still agree.
        QVERIFY(swedish != english);
        catalog.setLocale(QStringLiteral("en"));
        QCOMPARE(view->property("shown").toString(), english);
    }

    // One change of locale re-evaluates every text once, and an ignored code none.
    void everyTextChangesAtOnce()
    {
        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        const auto view = load(R"(
    property string a: catalog.tr.t("common.save")
    property string b: catalog.tr.t("common.cancel")
    property string c: catalog.tr.t("time.minutesAgo", { minutes: 5 })
    property int changes: 0
    onAChanged: changes++
    onBChanged: changes++
    onCChanged: changes++)", &catalog);
        QVERIFY(view);
        // Setting the required catalog already evaluated each binding again once.
        view->setProperty("changes", 0);
        catalog.setLocale(QStringLiteral("fr"));
        // The code fr is ignored, so no text changes and no handler runs.
        QCOMPARE(view->property("changes").toInt(), 0);
        catalog.setLocale(QStringLiteral("sv"));
        // Three texts that each change once give 3. This relies on all three differing between
        // English and Swedish.
        QCOMPARE(view->property("changes").toInt(), 3);
        QCOMPARE(view->property("a").toString(), catalog.t(QStringLiteral("common.save")));
        QCOMPARE(view->property("c").toString(),
                 catalog.t(QStringLiteral("time.minutesAgo"), {{QStringLiteral("minutes"), 5}}));
    }

    // Pages keep `tr` in a `var` property of their own and call it from there. (A property typed
    // MessageCatalog would not do: QML skips the change signal when the same object is written.)
    void textThroughAKeptTr()
    {
        const QByteArray declaration = "readonly property var tr: catalog.tr";
        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        const auto view = load("    " + declaration + "\n    property string shown: tr.t(\"common.cancel\")", &catalog);
        QVERIFY(view);
        const QString english = view->property("shown").toString();
        QCOMPARE(english, catalog.t(QStringLiteral("common.cancel")));
        catalog.setLocale(QStringLiteral("sv"));
        QCOMPARE(view->property("shown").toString(), catalog.t(QStringLiteral("common.cancel")));
        QVERIFY(view->property("shown").toString() != english);
    }

    // A date or amount bound through `formats.f` follows the language, the zone and the clock.
    void formatsFollowEverySetting()
    {
        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        DisplayFormats *formats = catalog.formats();
        // Fixes the zone so that the expected times do not depend on the machine running the test.
        formats->setTimeZone(QStringLiteral("UTC"));
        const auto view = load(R"(
    property string when: catalog.formats.f.dateTime("2025-01-04T20:05:00Z")
    property string cost: catalog.formats.f.dollars(1234.5, 2))", &catalog);
        QVERIFY(view);
        QCOMPARE(view->property("when").toString(), QStringLiteral("Jan 4, 20:05"));
        QCOMPARE(view->property("cost").toString(), QStringLiteral("$1,234.50"));
        formats->setClockFormat(QStringLiteral("12h"));
        QCOMPARE(view->property("when").toString(), QStringLiteral("Jan 4, 8:05 PM"));
        formats->setTimeZone(QStringLiteral("Asia/Tokyo"));
        // Tokyo is nine hours ahead of UTC: 20:05 on January 4 becomes 5:05 on January 5, so the
        // date has to move as well.
        QCOMPARE(view->property("when").toString(), QStringLiteral("Jan 5, 5:05 AM"));
        catalog.setLocale(QStringLiteral("sv"));
        QCOMPARE(view->property("when").toString(), QStringLiteral("5 jan. 5:05 fm"));
        // Swedish output uses no-break spaces, both between the thousands and before the currency;
        // an ordinary blank here would not match.
        QCOMPARE(view->property("cost").toString(), QStringLiteral("1\u00a0234,50\u00a0US$"));
        // An unreadable date is shown as it came.
        QCOMPARE(formats->dateTime(QStringLiteral("soon")), QStringLiteral("soon"));
    }

    // The settings page and onboarding switch the language from QML.
    void viewCanChooseTheLocale()
    {
        MessageCatalog catalog({QStringLiteral("en")}, MessageCatalog::builtInTables());
        const auto view = load(R"(
    property string shown: catalog.tr.t("common.cancel")
    function choose(code) { catalog.locale = code })", &catalog);
        QVERIFY(view);
        // A QML function with an untyped parameter takes a QVariant, so the argument has to be
        // passed as one for the call to be found.
        QMetaObject::invokeMethod(view.get(), "choose", Q_ARG(QVariant, QStringLiteral("sv")));
        QCOMPARE(catalog.locale(), QStringLiteral("sv"));
        QCOMPARE(view->property("shown").toString(), catalog.t(QStringLiteral("common.cancel")));
        QMetaObject::invokeMethod(view.get(), "choose", Q_ARG(QVariant, QStringLiteral("fr")));
        // Assigning an ignored code from QML leaves the earlier choice in place.
        QCOMPARE(catalog.locale(), QStringLiteral("sv"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogBinding)
#include "test_catalog_binding.moc"
