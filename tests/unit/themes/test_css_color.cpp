/*
 * Checks the parsers that turn CSS colour and shadow text into QColor and ThemeShadow values. Each
 * parser has one table of text it must read, with the expected numbers, and one of text it must
 * reject by returning an invalid value. Colours go through compareColor(), which allows for the
 * rounding inside QColor. Variables inside a colour are resolved by a lookup function that the
 * test passes in, so no theme is needed.
 */
#include "themes/css_color.h"
#include "themes/theme_shadow.h"

#include <QTest>

using namespace tarvexa;

namespace {

// Channels on the 0–255 scale, alpha 0–1, as CSS writes them.
struct Rgba
{
    double r, g, b, a;
};

// Compares on the CSS scale but tolerates one storage step, 255/65535 or about 0.004. Alpha .08,
// for example, is stored as 5243/65535, which reads back as 0.080003 and would fail an exact
// comparison.
void compareColor(const QColor &actual, const Rgba &expected)
{
    QVERIFY2(actual.isValid(), "invalid colour");
    // QColor keeps 16 bits per channel.
    const double tolerance = 255.0 / 65535.0;
    QVERIFY2(qAbs(actual.redF() * 255 - expected.r) <= tolerance, qPrintable(actual.name()));
    QVERIFY2(qAbs(actual.greenF() * 255 - expected.g) <= tolerance, qPrintable(actual.name()));
    QVERIFY2(qAbs(actual.blueF() * 255 - expected.b) <= tolerance, qPrintable(actual.name()));
    QVERIFY2(qAbs(actual.alphaF() - expected.a) <= 1.0 / 65535.0, qPrintable(actual.name()));
}

} // namespace

// Makes the struct usable as a table column; the macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rgba)

class TestCssColor : public QObject
{
    Q_OBJECT

private slots:
    void readsColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rgba>("expected");

        QTest::newRow("long hex") << "#3b82f6" << Rgba{59, 130, 246, 1};
        // Each short digit is doubled: f, a, 0 become ff, aa, 00, which is 255, 170, 0.
        QTest::newRow("short hex") << "#fa0" << Rgba{255, 170, 0, 1};
        QTest::newRow("rgba with bare fraction") << "rgba(34, 197, 94, .08)" << Rgba{34, 197, 94, 0.08};
        QTest::newRow("rgb") << "rgb(1, 2, 3)" << Rgba{1, 2, 3, 1};
        QTest::newRow("spaces around") << "  #000000 " << Rgba{0, 0, 0, 1};
        // 15 % of #ef4444 over white: 239·.15 + 255·.85 = 252.6, 68·.15 + 255·.85 = 226.95.
        QTest::newRow("mix with white")
            << "color-mix(in srgb, #ef4444 15%, #ffffff)" << Rgba{252.6, 226.95, 226.95, 1};
        // The missing first share is what remains of 100 %, here 15 %, so the result equals the
        // row above.
        QTest::newRow("mix, second share given")
            << "color-mix(in srgb, #ef4444, #ffffff 85%)" << Rgba{252.6, 226.95, 226.95, 1};
        // 127.5 also proves that the mix is not rounded to whole 8-bit values; 127 or 128 would
        // miss the tolerance by far.
        QTest::newRow("mix, no shares is half and half")
            << "color-mix(in srgb, #000000, #ffffff)" << Rgba{127.5, 127.5, 127.5, 1};
        // The lookup gives #3d2d25 for the card, so red is 212·.2 + 61·.8 = 91.2.
        QTest::newRow("mix through a variable")
            << "color-mix(in srgb, #d4876f 20%, var(--bg-card))" << Rgba{91.2, 63, 51.8, 1};
        // Premultiplied: only the opaque side brings colour; alpha is .5·1 + .5·0.
        QTest::newRow("mix with transparent")
            << "color-mix(in srgb, #ff0000, rgba(0, 0, 255, 0))" << Rgba{255, 0, 0, 0.5};
    }

    void readsColours()
    {
        QFETCH(QString, text);
        QFETCH(Rgba, expected);
        // An empty string is the lookup's way of saying that the variable is unknown.
        const CssVariableLookup lookup = [](const QString &name) {
            return name == QLatin1String("--bg-card") ? QStringLiteral("#3d2d25") : QString();
        };
        compareColor(parseCssColor(text, lookup), expected);
    }

    void rejectsWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("named colour") << "red";
        QTest::newRow("hex of five") << "#12345";
        QTest::newRow("rgb of two") << "rgb(1, 2)";
        QTest::newRow("rgb word") << "rgb(a, b, c)";
        // Both colours here are readable; the row fails for its colour space alone, so a mix is
        // not silently computed in sRGB instead.
        QTest::newRow("mix in another space") << "color-mix(in oklab, #000 10%, #fff)";
        QTest::newRow("mix with unknown variable") << "color-mix(in srgb, #000 10%, var(--nope))";
        QTest::newRow("unclosed") << "rgba(1, 2, 3, .5";
    }

    void rejectsWhatItCannotRead()
    {
        QFETCH(QString, text);
        // Knows no variable at all, so the var() row has nothing to fall back on.
        const CssVariableLookup lookup = [](const QString &) { return QString(); };
        QVERIFY(!parseCssColor(text, lookup).isValid());
    }

    void readsShadows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("blur");
        QTest::addColumn<Rgba>("color");

        // The lengths are x offset, y offset and blur, in that order, and a zero may stand without
        // a unit.
        QTest::newRow("small") << "0 1px 2px rgba(0, 0, 0, .04)" << 1.0 << 2.0 << Rgba{0, 0, 0, 0.04};
        QTest::newRow("drag") << "0 12px 28px rgba(96, 165, 250, .35)" << 12.0 << 28.0
                              << Rgba{96, 165, 250, 0.35};
        // The colour may be in any position-independent notation the colour parser reads, here
        // hex: 10, 20, 30 are 16, 32, 48.
        QTest::newRow("hex colour") << "0 4px 20px #102030" << 4.0 << 20.0 << Rgba{16, 32, 48, 1};
    }

    void readsShadows()
    {
        QFETCH(QString, text);
        QFETCH(double, y);
        QFETCH(double, blur);
        QFETCH(Rgba, color);
        const ThemeShadow shadow = parseCssShadow(text);
        // The rows all start with 0, so the x offset needs no column of its own.
        QCOMPARE(shadow.offsetX, 0.0);
        QCOMPARE(shadow.offsetY, y);
        QCOMPARE(shadow.blur, blur);
        compareColor(shadow.color, color);
    }

    void rejectsBrokenShadows_data()
    {
        QTest::addColumn<QString>("text");
        // A shadow without a colour is rejected and does not get a default one.
        QTest::newRow("no colour") << "0 1px 2px";
        QTest::newRow("one length") << "1px rgba(0, 0, 0, .1)";
        // A length that is not a number makes the whole shadow invalid and is not read as 0.
        QTest::newRow("word length") << "0 big 2px rgba(0, 0, 0, .1)";
    }

    void rejectsBrokenShadows()
    {
        QFETCH(QString, text);
        QVERIFY(!parseCssShadow(text).isValid());
    }
};

QTEST_GUILESS_MAIN(TestCssColor)
#include "test_css_color.moc"
