/*
 * Checks offThread(), which runs a callable on another thread and resumes the awaiting coroutine
 * on the thread that called it. The tests start coroutines from plain slots, pass them pointers to
 * locals, and then wait for a counter or flag that the coroutine sets as its last step. Those
 * locals must outlive the coroutines, so the wait comes before the results are checked.
 */
#include "services/data/data_error.h"
#include "services/data/off_thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <QCoro/QCoroTask>

using namespace tarvexa::data;

class TestOffThread : public QObject
{
    Q_OBJECT

private slots:
    // Several parses at once: each result reaches its own caller, on the caller's thread, while
    // the work itself ran elsewhere.
    void resultsComeBackToTheCaller()
    {
        QThread *const caller = QThread::currentThread();
        constexpr int kJobs = 8;
        int done = 0;
        bool allOnCaller = true;
        bool noneOnCaller = true;
        QList<int> results(kJobs, -1);
        for (int i = 0; i < kJobs; ++i) {
            // Everything the coroutine needs arrives as a parameter, because parameters are copied
            // into the coroutine frame. Captures would live in this temporary lambda object, which
            // is gone once the statement ends, while the coroutine is still suspended.
            [](int i, QThread *caller, QList<int> *results, int *done, bool *allOnCaller,
               bool *noneOnCaller) -> QCoro::Task<void> {
                auto work = [i, caller, noneOnCaller] {
                    if (QThread::currentThread() == caller)
                        *noneOnCaller = false;
                    QThread::msleep(20);
                    return QString::number(i * i);
                };
                const QString text = co_await offThread(std::move(work));
                if (QThread::currentThread() != caller)
                    *allOnCaller = false;
                (*results)[i] = text.toInt();
                // Counted after the result is stored, so done == kJobs means that the whole list
                // is filled.
                ++*done;
            }(i, caller, &results, &done, &allOnCaller, &noneOnCaller);
        }
        // The wait also runs the event loop, without which the suspended coroutines could not
        // resume on this thread.
        QTRY_COMPARE(done, kJobs);
        QVERIFY(allOnCaller);
        QVERIFY(noneOnCaller);
        for (int i = 0; i < kJobs; ++i)
            QCOMPARE(results.at(i), i * i);
    }

    // A malformed response fails the read as it would have in the caller's own thread.
    void anExceptionIsRethrownWithItsType()
    {
        // The return type is spelled out because a body that only throws would be deduced as void.
        auto work = []() -> int { throw DataError(QStringLiteral("Invalid JSON"), QStringLiteral("PGRST000")); };
        QString message;
        bool finished = false;
        [](auto work, QString *message, bool *finished) -> QCoro::Task<void> {
            try {
                co_await offThread(std::move(work));
            } catch (const DataError &error) {
                *message = error.message();
            }
            *finished = true;
        }(std::move(work), &message, &finished);
        QTRY_VERIFY(finished);
        QCOMPARE(message, QStringLiteral("Invalid JSON"));
    }
};

QTEST_GUILESS_MAIN(TestOffThread)
#include "tst_off_thread.moc"
