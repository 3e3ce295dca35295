/*
 * Checks how a suggestion gets its highlight colour. The steps run in sequence: targetSlugOf reads
 * the tool calls and gives a column slug, and targetColor looks that slug up in a map of column
 * colours. An empty slug means that there is no target column.
 */
#include "suggestions/suggestion_highlight.h"

#include <QJsonDocument>
#include <QTest>

using namespace tarvexa;

class TestSuggestionTarget : public QObject
{
    Q_OBJECT

private slots:
    // The colour the suggestion's cards are raised in: the target column's, grey for a column
    // without colour, red when the action has no target column.
    void colour_data()
    {
        QTest::addColumn<QByteArray>("toolCalls");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("color");
        QTest::newRow("move without board") << QByteArray(R"([{"tool":"move_emails","arguments":{"email_ids":["a"]}}])")
                                            << QString() << "#f44336";
        QTest::newRow("move to coloured column") << QByteArray(R"([{"tool":"move_emails","arguments":{"board_slug":"clients"}}])")
                                                 << "clients" << "#2e7d32";
        // The slug "receipts" is missing from the colour map of the test, so the grey fallback
        // applies and not the red one.
        QTest::newRow("move to column without colour") << QByteArray(R"([{"tool":"move_emails","arguments":{"board_slug":"receipts"}}])")
                                                       << "receipts" << "#666";
        // Forwarding names no column in its arguments; the slug "complete" follows from the tool
        // itself.
        QTest::newRow("forward goes to complete") << QByteArray(R"([{"tool":"forward_email","arguments":{}}])")
                                                  << "complete" << "#4caf50";
        // A board_slug counts only for a tool that moves mail: read_email carries one here and
        // still has no target.
        QTest::newRow("other tool") << QByteArray(R"([{"tool":"read_email","arguments":{"board_slug":"clients"}}])")
                                    << QString() << "#f44336";
        QTest::newRow("no tool calls") << QByteArray("[]") << QString() << "#f44336";
    }
    void colour()
    {
        QFETCH(QByteArray, toolCalls);
        QFETCH(QString, slug);
        QFETCH(QString, color);
        const QVariantMap boardColors{{QStringLiteral("clients"), QStringLiteral("#2e7d32")},
                                      {QStringLiteral("complete"), QStringLiteral("#4caf50")}};
        const QString target = SuggestionHighlight::targetSlugOf(QJsonDocument::fromJson(toolCalls).array());
        QCOMPARE(target, slug);
        QCOMPARE(SuggestionHighlight::targetColor(target, boardColors), color);
    }
};

QTEST_GUILESS_MAIN(TestSuggestionTarget)
#include "test_suggestion_target.moc"
