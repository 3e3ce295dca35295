/*
 * Passes two groups of hand-built execution objects through executionsForThread and compares the
 * ids that come back, so a single expected list covers thread matching, triage removal, repeats
 * and order.
 */
#include "viewer/autopilot_executions.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvexa;

class TestAutopilotExecutions : public QObject
{
    Q_OBJECT

private slots:
    // Only this thread's executed actions, without triage and repeats, oldest first.
    void keepsThreadActionsOldestFirst()
    {
        // The time is taken as a QJsonValue so that a caller can pass a JSON null as well as a
        // string.
        const auto item = [](const char *id, const char *email, const char *tool, QJsonValue at) {
            return QJsonObject{{"id", id}, {"email_id", email}, {"tool_name", tool}, {"executed_at", at}};
        };
        const QJsonArray groups{
            QJsonObject{{"executions", QJsonArray{item("1", "a", "label_email", "2026-12-01T10:00:00Z"),
                                                  item("2", "a", "_triage", "2026-12-01T09:00:00Z"),
                                                  item("3", "other", "label_email", "2026-12-01T08:00:00Z")}}},
            QJsonObject{{"executions", QJsonArray{item("1", "a", "label_email", "2026-12-01T10:00:00Z"),
                                                  item("4", "b", "move_email", "2026-12-01T07:00:00Z"),
                                                  item("5", "b", "archive", QJsonValue())}}},
        };
        // Of the six entries, 2 drops out for its _triage tool, 3 because "other" is not among the
        // ids passed, and the second 1 as a repeat.
        const QList<QJsonObject> kept = executionsForThread(groups, {QStringLiteral("a"), QStringLiteral("b")});
        QStringList ids;
        for (const QJsonObject &execution : kept)
            ids.append(execution.value(QStringLiteral("id")).toString());
        // Entry 5 has a null time yet is kept, and sorts before 07:00 and 10:00.
        QCOMPARE(ids, (QStringList{"5", "4", "1"}));
    }
};

QTEST_GUILESS_MAIN(TestAutopilotExecutions)
#include "test_autopilot_executions.moc"
