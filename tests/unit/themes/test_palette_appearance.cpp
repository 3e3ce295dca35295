/*
 * Checks that PaletteAppearance derives the dark preference from the application palette and
 * announces it only when the answer flips, not on each new colour.
 */
#include "themes/palette_appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

using namespace tarvexa;

class TestPaletteAppearance : public QObject
{
    Q_OBJECT

private slots:
    void followsTheApplicationPalette_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QColor>("next");
        QTest::addColumn<bool>("darkAfter");
        QTest::addColumn<int>("notifications");

        QTest::newRow("light to dark") << QColor(Qt::white) << QColor(0x1e, 0x1e, 0x1e) << true << 1;
        QTest::newRow("dark to light") << QColor(0x20, 0x20, 0x20) << QColor(0xf0, 0xf0, 0xf0) << false << 1;
        QTest::newRow("light to another light") << QColor(Qt::white) << QColor(0xee, 0xee, 0xee) << false << 0;
    }

    void followsTheApplicationPalette()
    {
        QFETCH(QColor, start);
        QFETCH(QColor, next);
        QFETCH(bool, darkAfter);
        QFETCH(int, notifications);

        // Set before the object exists, so its first reading comes from this row and not from the
        // palette the previous row left behind. QPalette builds the whole palette from this one
        // colour.
        QGuiApplication::setPalette(QPalette(start));
        PaletteAppearance appearance;
        QCOMPARE(appearance.prefersDark(), start.lightnessF() < 0.5);
        QSignalSpy changed(&appearance, &SystemAppearance::prefersDarkChanged);
        QGuiApplication::setPalette(QPalette(next));
        // Counted without running the event loop, so the notification must arrive while
        // setPalette() is still running.
        QCOMPARE(changed.count(), notifications);
        QCOMPARE(appearance.prefersDark(), darkAfter);
    }
};

// The palette belongs to QGuiApplication, so the guiless main would not do here.
QTEST_MAIN(TestPaletteAppearance)
#include "test_palette_appearance.moc"
