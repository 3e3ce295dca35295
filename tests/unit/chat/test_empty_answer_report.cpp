/*
 * Checks the Markdown text shown when the model finishes without an answer. Each row lists a
 * finish reason, safety ratings and a block reason; the test packs them into a ModelAnswer and
 * compares the whole report, blank lines included. The fixed opening and closing are shared by the
 * rows, so a row spells out only what comes between them.
 */
#include "chat/empty_answer_report.h"

#include "services/agent/model_answer.h"

#include <QTest>

using namespace tarvexa;

class TestEmptyAnswerReport : public QObject
{
    Q_OBJECT

private slots:
    void report_data()
    {
        QTest::addColumn<QString>("finishReason");
        QTest::addColumn<QStringList>("ratings"); // category=probability
        QTest::addColumn<QString>("blockReason");
        QTest::addColumn<QString>("expected");

        const QString head = QStringLiteral("⚠️ **Error: No response generated**\n");
        const QString tail = QStringLiteral("\n*The model completed execution but did not return a text response. This "
                                            "may be due to safety filters or an unexpected model behavior.*");
        QTest::newRow("nothing known") << QString() << QStringList() << QString() << head + tail;
        // STOP is the normal end of an answer, so the report is the same as when no reason is
        // known.
        QTest::newRow("STOP is no reason") << "STOP" << QStringList() << QString() << head + tail;
        // Only the MEDIUM rating is listed; the NEGLIGIBLE one is left out of the report.
        QTest::newRow("safety stop with ratings")
            << "SAFETY"
            << QStringList{"HARM_CATEGORY_HARASSMENT=NEGLIGIBLE", "HARM_CATEGORY_DANGEROUS_CONTENT=MEDIUM"} << QString()
            << head + "**Finish Reason:** SAFETY\n\n**Safety Ratings:**\n- HARM_CATEGORY_DANGEROUS_CONTENT: MEDIUM\n" + tail;
        QTest::newRow("blocked prompt") << QString() << QStringList() << "PROHIBITED_CONTENT"
                                        << head + "\n**Block Reason:** PROHIBITED_CONTENT\n" + tail;
    }
    void report()
    {
        QFETCH(QString, finishReason);
        QFETCH(QStringList, ratings);
        QFETCH(QString, blockReason);
        QFETCH(QString, expected);

        agent::ModelAnswer answer;
        answer.finishReason = finishReason;
        answer.blockReason = blockReason;
        // Splits at the first "=": section 0 is the category, and everything from section 1 on is
        // the probability.
        for (const QString &rating : ratings)
            answer.safetyRatings.append({rating.section(QLatin1Char('='), 0, 0), rating.section(QLatin1Char('='), 1)});
        QCOMPARE(chat::emptyAnswerReport(answer), expected);
    }
};

QTEST_GUILESS_MAIN(TestEmptyAnswerReport)
#include "test_empty_answer_report.moc"
