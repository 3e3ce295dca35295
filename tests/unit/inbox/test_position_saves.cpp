#include "inbox/drag/position_saves.h"


#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <QCoro/QCoroSignal>

using namespace tarvexa;

namespace {

// A write the test lets finish when it wants, so that requests can be made while it runs.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

} // namespace

class TestPositionSaves : public QObject
{
    Q_OBJECT

    Gate m_gate;
    QList<QStringList> m_writes;
    QStringList m_order{QStringLiteral("a"), QStringLiteral("b")};
    bool m_hasGrid = true;

    std::unique_ptr<PositionSaves> make()
    {
        m_writes.clear();
        return std::make_unique<PositionSaves>(
            [this](const QString &) -> std::optional<QStringList> {
                return m_hasGrid ? std::optional(m_order) : std::nullopt;
            },
            [this](QString, QStringList ids) -> QCoro::Task<> {
                m_writes.append(ids);
                co_await qCoro(&m_gate, &Gate::opened);
            });
    }

private slots:
    // Requests within the debounce interval are one write, and every caller is released
    // when it has finished.
    void coalesces()
    {
        auto saves = make();
        saves->setDebounce(std::chrono::milliseconds(1000));
        auto first = saves->save(QStringLiteral("col"));
        QCoreApplication::processEvents();
        QVERIFY(m_writes.isEmpty());   // still inside the first request's window
        auto second = saves->save(QStringLiteral("col"));
        QTRY_COMPARE(m_writes.size(), 1);
        QVERIFY(!first.isReady() && !second.isReady());
        Q_EMIT m_gate.opened();
        QTRY_VERIFY(first.isReady() && second.isReady());
        // Its callers are released after a follow-up write would have been scheduled: none is.
        QVERIFY(!saves->saving(QStringLiteral("col")));
        const QList<QTimer *> timers = saves->findChildren<QTimer *>();
        QVERIFY(!timers.isEmpty());
        for (const QTimer *timer : timers)
            QVERIFY(!timer->isActive());
        QCOMPARE(m_writes.size(), 1);
    }

    // A request while the column is being written is written once more afterwards, with the
    // order as it stands then; its callers wait for that write.
    void requestDuringWriteFollows()
    {
        auto saves = make();
        auto first = saves->save(QStringLiteral("col"));
        QTRY_COMPARE(m_writes.size(), 1);
        QVERIFY(saves->saving(QStringLiteral("col")));
        m_order = {QStringLiteral("b"), QStringLiteral("a")};
        auto during = saves->save(QStringLiteral("col"));
        auto alsoDuring = saves->save(QStringLiteral("col"));
        Q_EMIT m_gate.opened();
        QTRY_VERIFY(first.isReady());
        QVERIFY(!during.isReady());
        QTRY_COMPARE(m_writes.size(), 2);
        QCOMPARE(m_writes.last(), (QStringList{"b", "a"}));
        Q_EMIT m_gate.opened();
        QTRY_VERIFY(during.isReady() && alsoDuring.isReady());
        QVERIFY(!saves->saving(QStringLiteral("col")));
    }

    // Columns save independently; a column without a grid writes nothing but still
    // releases its caller.
    void columnsAreIndependent()
    {
        auto saves = make();
        auto a = saves->save(QStringLiteral("a"));
        auto b = saves->save(QStringLiteral("b"));
        QTRY_COMPARE(m_writes.size(), 2);
        Q_EMIT m_gate.opened();
        QTRY_VERIFY(a.isReady() && b.isReady());

        m_hasGrid = false;
        auto none = saves->save(QStringLiteral("c"));
        QTRY_VERIFY(none.isReady());
        QCOMPARE(m_writes.size(), 2);
        m_hasGrid = true;
    }

    // Callers still waiting when the saves go away are released, not left hanging.
    void destructionReleasesWaiters()
    {
        auto saves = make();
        auto pending = saves->save(QStringLiteral("col"));
        QVERIFY(!pending.isReady());
        saves.reset();
        QTRY_VERIFY(pending.isReady());
    }

    // So are callers whose write is still running then, and those that joined after it: a
    // write that never answers leaves no one waiting, and one that answers later releases no
    // one twice.
    void destructionReleasesCallersOfRunningWrite()
    {
        auto saves = make();
        auto running = saves->save(QStringLiteral("col"));
        QTRY_COMPARE(m_writes.size(), 1);
        auto joined = saves->save(QStringLiteral("col"));
        saves.reset();
        QTRY_VERIFY(running.isReady() && joined.isReady());
        // The write answers after all (its resumption is queued) and finds nothing left to do.
        Q_EMIT m_gate.opened();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_writes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPositionSaves)
#include "test_position_saves.moc"
