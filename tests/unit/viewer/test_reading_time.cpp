#include "viewer/reading_time.h"

#include <QTest>

using namespace tarvexa;

class TestReadingTime : public QObject
{
    Q_OBJECT

    qint64 m_now = 0;
    bool m_visible = true;

    void prepare(ReadingTime &reading)
    {
        m_now = 100000;
        reading.setClock([this] { return m_now; });
        reading.setWindowVisible([this] { return m_visible; });
    }

    // One second passes on the clock and the ticker fires.
    void second(ReadingTime &reading)
    {
        m_now += 1000;
        reading.tick();
    }

private slots:
    // Counting stops 15 s after the last activity and resumes with the next one.
    void countsOnlyWhileActive()
    {
        m_visible = true;
        ReadingTime reading;
        prepare(reading);
        reading.start(QStringLiteral("a"));
        for (int i = 0; i < 20; ++i)
            second(reading);
        QCOMPARE(reading.seconds(), 14);   // ticks at 1 s … 14 s after the start count
        reading.activity();
        second(reading);
        QCOMPARE(reading.seconds(), 15);
        const ReadingTime::Result result = reading.end();
        QCOMPARE(result.emailId, QStringLiteral("a"));
        QCOMPARE(result.seconds, 15);
        QVERIFY(!reading.tracking());
    }

    // A hidden window reads nothing: from the start, and after it was hidden.
    void hiddenWindowReadsNothing()
    {
        m_visible = false;
        ReadingTime reading;
        prepare(reading);
        reading.start(QStringLiteral("a"));
        for (int i = 0; i < 5; ++i)
            second(reading);
        reading.activity();
        second(reading);
        QCOMPARE(reading.seconds(), 0);

        m_visible = true;
        reading.visibilityChanged(true);
        second(reading);
        QCOMPARE(reading.seconds(), 1);
        reading.visibilityChanged(false);
        second(reading);
        QCOMPARE(reading.end().seconds, 1);
    }

    // A new start counts from zero.
    void restartCountsAfresh()
    {
        m_visible = true;
        ReadingTime reading;
        prepare(reading);
        reading.start(QStringLiteral("a"));
        second(reading);
        QCOMPARE(reading.end().seconds, 1);
        reading.start(QStringLiteral("b"));
        QCOMPARE(reading.seconds(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReadingTime)
#include "test_reading_time.moc"
