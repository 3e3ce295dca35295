/*
 * Covers ThemeStore from the palettes it holds to the choice it saves. The store keeps two names
 * apart: the current theme, which is what was chosen, and the applied theme, which is the palette
 * really painted; they differ for "system" and for unknown names. Tests that need a desktop
 * preference pass in a FakeAppearance and flip it, while the others use a store without one, where
 * "system" paints light. Saving goes through a writer coroutine that the test supplies, so the
 * event loop must run before its result can be seen.
 */
#include "fake_appearance.h"

#include "themes/theme_store.h"
#include "themes/theme_variable.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace tarvexa;

namespace {

// QColor is a plain value, so parsing colours works without a GUI application.
QColor css(const char *hex)
{
    return QColor::fromString(QLatin1String(hex));
}

// Writes alpha and channels with 8 bits each, e.g. #ff22c55e. Comparing this text gives readable
// failures and ignores differences too small to show in 8 bits.
QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

class TestThemeStore : public QObject
{
    Q_OBJECT

private slots:
    // One row per theme name. A new theme needs a row here and a place in
    // themeNamesAreInPageOrder().
    void everyThemeFillsAllVariables_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("bgPrimary");
        QTest::addColumn<QColor>("bgCard");
        QTest::addColumn<QColor>("accentPrimary");
        QTest::addColumn<QColor>("textPrimary");
        QTest::addColumn<bool>("dark");

        // The four preview colours of each card are these four variables of its palette.
        auto row = [](const char *theme, const char *a, const char *b, const char *c, const char *d,
                      bool dark) {
            QTest::newRow(theme) << QString::fromLatin1(theme) << css(a) << css(b) << css(c) << css(d)
                                 << dark;
        };
        row("light", "#f8f9fa", "#ffffff", "#22c55e", "#1e293b", false);
        row("dark", "#0f172a", "#1e293b", "#22c55e", "#f1f5f9", true);
        // The store in this test has no desktop to ask, so "system" has the same colours as
        // "light".
        row("system", "#f8f9fa", "#ffffff", "#22c55e", "#1e293b", false);
        row("sand", "#f5f1e8", "#faf8f3", "#b8985f", "#3d3426", false);
        row("vermillion", "#1a0f0e", "#2a1614", "#ef4444", "#fef2f2", true);
        row("coral", "#fff5f5", "#fffafa", "#fb7185", "#4a1d1f", false);
        row("pale", "#fafafa", "#ffffff", "#9b9bbb", "#4a4a5a", false);
        row("lagoon", "#e8f4f8", "#f0f9fc", "#14b8a6", "#0f4c5c", false);
        row("mocha", "#2b1f1a", "#3d2d25", "#b48c64", "#f5e6d3", true);
        row("sunburst", "#fff4e0", "#fffbf0", "#ff8c00", "#4a2800", false);
        row("dim-smalt", "#1a1d2e", "#252a3f", "#60a5fa", "#e0e7ff", true);
        row("ale", "#1a0f08", "#2d1810", "#ff8c00", "#ffecd9", true);
    }

    void everyThemeFillsAllVariables()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, bgPrimary);
        QFETCH(QColor, bgCard);
        QFETCH(QColor, accentPrimary);
        QFETCH(QColor, textPrimary);
        QFETCH(bool, dark);

        ThemeStore store;
        // Checked first because setTheme() accepts unknown names and paints them light, which
        // would make a misspelt row fail with a confusing colour.
        QVERIFY(store.themeNames().contains(theme));
        store.setTheme(theme);
        QCOMPARE(hex(store.bgPrimary()), hex(bgPrimary));
        QCOMPARE(hex(store.bgCard()), hex(bgCard));
        QCOMPARE(hex(store.accentPrimary()), hex(accentPrimary));
        QCOMPARE(hex(store.textPrimary()), hex(textPrimary));
        QCOMPARE(store.isDark(), dark);

        // Every variable is a property of its own, readable, and announced by one signal, so a
        // switch recolours every binding at once.
        const QMetaObject *meta = store.metaObject();
        const QMetaMethod paletteChanged = QMetaMethod::fromSignal(&ThemeStore::paletteChanged);
        // Fails when a variable is added or removed, a reminder that the themes and the properties
        // have to follow.
        QCOMPARE(themeVariableNames().size(), 26);
        for (int i = 0; i < themeVariableCount; ++i) {
            const auto variable = ThemeVariable(i);
            // An unknown property name gives index -1, and property(-1) returns an invalid
            // QMetaProperty, which the next check reports by name.
            const QMetaProperty property =
                meta->property(meta->indexOfProperty(qPrintable(propertyName(variable))));
            QVERIFY2(property.isValid(), qPrintable(propertyName(variable)));
            QCOMPARE(property.notifySignal(), paletteChanged);
            const QVariant value = property.read(&store);
            // The same value must come out by property name and by CSS name, so bindings and
            // lookups cannot drift apart.
            QCOMPARE(value, store.value(cssName(variable)));
            // The two kinds are stored as different types. Asking a QVariant for the wrong one
            // gives a default-constructed object, and a default QColor is invalid, so a mixed-up
            // kind fails here.
            if (isShadow(variable))
                QVERIFY2(value.value<ThemeShadow>().isValid(), qPrintable(cssName(variable)));
            else
                QVERIFY2(value.value<QColor>().isValid(), qPrintable(cssName(variable)));
        }
    }

    // The order matters as well as the content: the list is compared item by item.
    void themeNamesAreInPageOrder()
    {
        ThemeStore store;
        QCOMPARE(store.themeNames(),
                 QStringList({"light", "dark", "system", "sand", "vermillion", "coral", "pale",
                              "lagoon", "mocha", "sunburst", "dim-smalt", "ale"}));
    }

    // A theme may leave variables out; the store then takes them from the light palette, so
    // nothing stays uncoloured.
    void unsetVariablesTakeTheLightValue_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QColor>("expected");

        // Four themes times two variables give eight rows, named like "mocha --border-red", and
        // they all expect the light red.
        for (const char *theme : {"mocha", "sunburst", "dim-smalt", "ale"}) {
            for (const char *variable : {"--border-red", "--text-red"}) {
                QTest::addRow("%s %s", theme, variable)
                    << QString::fromLatin1(theme) << QString::fromLatin1(variable) << css("#ef4444");
            }
        }
        // Themes that set them keep their own.
        QTest::newRow("sand border") << "sand" << "--border-red" << css("#c97064");
        QTest::newRow("lagoon text") << "lagoon" << "--text-red" << css("#f97316");
        QTest::newRow("pale text") << "pale" << "--text-red" << css("#c89b9b");
    }

    // Reads through value() because the variable is a column and thus known only by its CSS name.
    void unsetVariablesTakeTheLightValue()
    {
        QFETCH(QString, theme);
        QFETCH(QString, variable);
        QFETCH(QColor, expected);

        ThemeStore store;
        store.setTheme(theme);
        QCOMPARE(hex(store.value(variable).value<QColor>()), hex(expected));
    }

    // The expected values are worked out by hand and not read from the store, so a wrong share or
    // a wrong card colour shows up.
    void redBackgroundIsAnSrgbMixWithTheCard_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("b");

        // share·red + (1 − share)·card, per channel on the 0–255 scale.
        QTest::newRow("light 15% over #ffffff") << "light" << 252.6 << 226.95 << 226.95;
        // Red: 239·.2 + 30·.8 = 71.8; the theme's own card colour is the second part, not the
        // light one.
        QTest::newRow("dark 20% over #1e293b") << "dark" << 71.8 << 46.4 << 60.8;
        QTest::newRow("coral 15% of #f43f5e over #fffafa") << "coral" << 253.35 << 221.95 << 226.6;
        QTest::newRow("mocha 20% of #d4876f over #3d2d25") << "mocha" << 91.2 << 63.0 << 51.8;
    }

    void redBackgroundIsAnSrgbMixWithTheCard()
    {
        QFETCH(QString, theme);
        QFETCH(double, r);
        QFETCH(double, g);
        QFETCH(double, b);

        ThemeStore store;
        store.setTheme(theme);
        const QColor mixed = store.bgRed();
        // One step of QColor's 16-bit channels on the 0–255 scale. The expected values have
        // fractions, so comparing 8-bit hex text would be too coarse.
        const double tolerance = 255.0 / 65535.0;
        QVERIFY2(qAbs(mixed.redF() * 255 - r) <= tolerance, qPrintable(hex(mixed)));
        QVERIFY2(qAbs(mixed.greenF() * 255 - g) <= tolerance, qPrintable(hex(mixed)));
        QVERIFY2(qAbs(mixed.blueF() * 255 - b) <= tolerance, qPrintable(hex(mixed)));
        // Both colours of the mix are opaque, so the result must be opaque too.
        QCOMPARE(mixed.alphaF(), 1.0f);
    }

    void translucentAndShadowValuesKeepTheirAlpha_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("bgActive");
        QTest::addColumn<double>("dragY");
        QTest::addColumn<double>("dragBlur");
        QTest::addColumn<QColor>("dragColor");

        // The expected colours are built from fractions because hex text cannot hold them: alpha
        // .08 in 8 bits becomes 20/255, about .078.
        QTest::newRow("dark") << "dark" << QColor::fromRgbF(34 / 255.f, 197 / 255.f, 94 / 255.f, .08f)
                              << 12.0 << 28.0 << QColor::fromRgbF(0, 0, 0, .5f);
        QTest::newRow("dim-smalt")
            << "dim-smalt" << QColor::fromRgbF(96 / 255.f, 165 / 255.f, 250 / 255.f, .1f) << 12.0
            << 28.0 << QColor::fromRgbF(96 / 255.f, 165 / 255.f, 250 / 255.f, .35f);
        QTest::newRow("light") << "light" << css("#f0fdf4") << 12.0 << 28.0
                               << QColor::fromRgbF(0, 0, 0, .15f);
    }

    void translucentAndShadowValuesKeepTheirAlpha()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, bgActive);
        QFETCH(double, dragY);
        QFETCH(double, dragBlur);
        QFETCH(QColor, dragColor);

        ThemeStore store;
        store.setTheme(theme);
        // Compares the QColor values themselves and not hex() text, so a loss of alpha precision
        // would be noticed.
        QCOMPARE(store.bgActive(), bgActive);
        QCOMPARE(store.shadowDrag().offsetY, dragY);
        QCOMPARE(store.shadowDrag().blur, dragBlur);
        QCOMPARE(store.shadowDrag().color, dragColor);
    }

    // The desktop preference counts only when "system" is chosen; the rows for named themes set it
    // to the opposite or to dark to prove that it has no effect.
    void resolvesTheChosenName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("applied");

        QTest::newRow("system, desktop dark") << "system" << true << "dark";
        QTest::newRow("system, desktop light") << "system" << false << "light";
        QTest::newRow("dark, desktop light") << "dark" << false << "dark";
        QTest::newRow("light, desktop dark") << "light" << true << "light";
        QTest::newRow("mocha, desktop dark") << "mocha" << true << "mocha";
        // The desktop is dark here, so light can only be the fallback for the unknown name.
        QTest::newRow("unknown name paints light") << "neon" << true << "light";
    }

    void resolvesTheChosenName()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, systemDark);
        QFETCH(QString, applied);

        // Declared before the store that holds a pointer to it, so it is destroyed after the
        // store.
        FakeAppearance appearance;
        appearance.setPrefersDark(systemDark);
        ThemeStore store(&appearance);
        store.setTheme(chosen);
        // The chosen name is kept as given, even "system" or an unknown one; only the applied name
        // is resolved.
        QCOMPARE(store.currentTheme(), chosen);
        QCOMPARE(store.appliedTheme(), applied);
        // A second store set directly to the applied name shows that the colours really changed
        // and not just the name.
        ThemeStore reference;
        reference.setTheme(applied);
        QCOMPARE(store.bgPrimary(), reference.bgPrimary());
        QCOMPARE(store.textRed(), reference.textRed());
    }

    // Unlike setTheme(), loadUserTheme() replaces a name it does not know with "light". Case
    // counts, so "Dark" is unknown.
    void loadsAStoredName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("current");

        QTest::newRow("known") << "vermillion" << "vermillion";
        QTest::newRow("system stays system") << "system" << "system";
        QTest::newRow("unknown") << "neon" << "light";
        QTest::newRow("none") << "" << "light";
        QTest::newRow("other case") << "Dark" << "light";
    }

    void loadsAStoredName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, current);

        ThemeStore store;
        // Starts from a theme that no row expects, so "light" proves a real reset and not a load
        // that did nothing.
        store.setTheme(QStringLiteral("ale"));
        store.loadUserTheme(stored);
        QCOMPARE(store.currentTheme(), current);
    }

    // A new store and initTheme() both give light although the desktop is dark; the desktop is
    // consulted only once "system" is chosen.
    void initThemeStartsLightWhateverTheSystem()
    {
        FakeAppearance appearance;
        appearance.setPrefersDark(true);
        ThemeStore store(&appearance);
        QCOMPARE(store.currentTheme(), QStringLiteral("light"));
        store.setTheme(QStringLiteral("system"));
        QCOMPARE(store.appliedTheme(), QStringLiteral("dark"));
        // Attached after "system" was set, so the one signal counted below is the reset by
        // initTheme().
        QSignalSpy changed(&store, &ThemeStore::currentThemeChanged);
        store.initTheme();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.currentTheme(), QStringLiteral("light"));
        QCOMPARE(store.appliedTheme(), QStringLiteral("light"));
    }

    // A desktop change reaches the palette only if watchSystemTheme() was called and "system" is
    // the chosen theme; each of the last three rows takes one of these away.
    void followsTheSystemOnlyWhenWatchedAndChosen_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("watch");
        QTest::addColumn<bool>("darkBefore");
        QTest::addColumn<QString>("appliedAfter");
        QTest::addColumn<int>("paletteSignals");

        QTest::newRow("system, dark to light") << "system" << true << true << "light" << 1;
        QTest::newRow("system, light to dark") << "system" << true << false << "dark" << 1;
        QTest::newRow("dark stays when the desktop lightens") << "dark" << true << true << "dark" << 0;
        QTest::newRow("light stays when the desktop darkens") << "light" << true << false << "light" << 0;
        // The store resolved "system" to dark when it was set and keeps that palette, though the
        // desktop has turned light by the end.
        QTest::newRow("not watching yet") << "system" << false << true << "dark" << 0;
    }

    void followsTheSystemOnlyWhenWatchedAndChosen()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, watch);
        QFETCH(bool, darkBefore);
        QFETCH(QString, appliedAfter);
        QFETCH(int, paletteSignals);

        FakeAppearance appearance;
        appearance.setPrefersDark(darkBefore);
        ThemeStore store(&appearance);
        store.setTheme(chosen);
        if (watch)
            store.watchSystemTheme();
        // The spies come after the setup, so they count only what the desktop flip below causes.
        QSignalSpy palette(&store, &ThemeStore::paletteChanged);
        QSignalSpy current(&store, &ThemeStore::currentThemeChanged);
        const QColor before = store.bgPrimary();
        appearance.setPrefersDark(!darkBefore);
        QCOMPARE(store.appliedTheme(), appliedAfter);
        QCOMPARE(palette.count(), paletteSignals);
        // Ties signal and colour together: a repaint without a new colour fails, and so does a new
        // colour without a signal.
        QCOMPARE(store.bgPrimary() != before, paletteSignals > 0);
        // The choice is still "system" whichever palette is painted, so the current theme must not
        // be announced as changed.
        QCOMPARE(current.count(), 0);
        QCOMPARE(store.currentTheme(), chosen);
    }

    void sameApplyDoesNotRepaint()
    {
        FakeAppearance appearance;
        appearance.setPrefersDark(true);
        ThemeStore store(&appearance);
        store.setTheme(QStringLiteral("dark"));
        QSignalSpy palette(&store, &ThemeStore::paletteChanged);
        // With a dark desktop "system" resolves to "dark", which is already painted, so the chosen
        // name changes but the palette signal stays away.
        store.setTheme(QStringLiteral("system"));
        QCOMPARE(palette.count(), 0);
        // Shows that the spy does hear a real switch, which gives the zero above its meaning.
        store.setTheme(QStringLiteral("mocha"));
        QCOMPARE(palette.count(), 1);
    }

    // The user id decides whether a choice is saved: with an empty one the theme is still applied,
    // but the writer is not called.
    void choosingStoresForAKnownUser_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("written");

        QTest::newRow("signed in") << "ada@example.com" << true;
        QTest::newRow("user unknown") << "" << false;
    }

    void choosingStoresForAKnownUser()
    {
        QFETCH(QString, userId);
        QFETCH(bool, written);

        ThemeStore store;
        QList<QStringList> writes;
        // The strings are taken by value, so they live in the coroutine's own frame and are still
        // there after the sleep, when the caller's copies may be gone.
        store.setThemeWriter([&writes](QString user, QString theme) -> QCoro::Task<void> {
            // Suspends the writer, so chooseTheme() returns before anything is recorded and the
            // checks that follow see the state while the write is pending.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            writes << QStringList{user, theme};
        });
        store.chooseTheme(QStringLiteral("lagoon"), userId);
        // Applied before the write answers.
        QCOMPARE(store.currentTheme(), QStringLiteral("lagoon"));
        QCOMPARE(store.appliedTheme(), QStringLiteral("lagoon"));
        // QTRY_COMPARE runs the event loop until the record appears, which the sleeping writer
        // needs in order to resume. The whole list is compared, so a second write would fail too.
        if (written)
            QTRY_COMPARE(writes, QList<QStringList>({{userId, QStringLiteral("lagoon")}}));
        else
            QVERIFY(writes.isEmpty());
    }

    // The writer throws, but the exception must end as a warning in the log: it neither reaches
    // the caller nor takes the theme back.
    void failedWriteIsLoggedAndTheChoiceStays()
    {
        ThemeStore store;
        bool attempted = false;
        store.setThemeWriter([&attempted](QString, QString) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            // Set right before the throw, so waiting for it means waiting until the write has got
            // as far as failing.
            attempted = true;
            throw std::runtime_error("permission denied");
        });
        // Has to come before the call that logs. The text must match exactly, and the test also
        // fails if the message never arrives, so this line is what checks the logging.
        QTest::ignoreMessage(QtWarningMsg, "Failed to update theme: permission denied");
        store.chooseTheme(QStringLiteral("coral"), QStringLiteral("ada@example.com"));
        QTRY_VERIFY(attempted);
        QCOMPARE(store.currentTheme(), QStringLiteral("coral"));
        QCOMPARE(store.appliedTheme(), QStringLiteral("coral"));
    }
};

// Colours are plain values and the coroutine timers need just an event loop, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestThemeStore)
#include "test_theme_store.moc"
