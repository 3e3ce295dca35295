/*
 * Pins the palette's size, ends and default position, and checks how a stored colour is drawn and
 * looked up.
 */
#include "controls/settings_color_palette.h"

#include <QTest>

using namespace tarvexa;

class TestSettingsColorPalette : public QObject
{
    Q_OBJECT

private slots:
    void offersTheDefaultAmongTwentyFourColours()
    {
        // A modifiable copy, because removeDuplicates edits the list and returns how many entries
        // it took out; 0 means the colours are all different.
        QStringList colors = SettingsColorPalette::colors();
        QCOMPARE(colors.size(), 24);
        QCOMPARE(colors.first(), QStringLiteral("#EF4444"));
        QCOMPARE(colors.last(), QStringLiteral("#C084FC"));
        QCOMPARE(colors.removeDuplicates(), qsizetype(0));
        QCOMPARE(SettingsColorPalette::indexOf(SettingsColorPalette::defaultColor()), 10);
    }

    // A valid colour is drawn as stored, trimmed, even if the palette lacks it. Empty or
    // unreadable text falls back to grey.
    void drawsStoredColours_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("palette") << "#22C55E" << "#22C55E";
        QTest::newRow("off the palette") << "#123456" << "#123456";
        QTest::newRow("padded") << " #123456 " << "#123456";
        QTest::newRow("empty") << "" << "#888";
        QTest::newRow("not a colour") << "blue-ish" << "#888";
    }
    void drawsStoredColours()
    {
        QFETCH(QString, stored);
        QFETCH(QString, drawn);
        QCOMPARE(SettingsColorPalette::displayColor(stored), drawn);
    }

    // Case doesn't matter in the lookup; a colour outside the palette gives -1.
    void findsSwatchesIgnoringCase()
    {
        QCOMPARE(SettingsColorPalette::indexOf(QStringLiteral("#ef4444")), 0);
        QCOMPARE(SettingsColorPalette::indexOf(QStringLiteral("#123456")), -1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsColorPalette)
#include "test_settings_color_palette.moc"
