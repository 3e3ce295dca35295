/*
 * Verifies the path from token counts in a usage report to the costs on screen. usageCost() prices
 * one record for one model and kind, formatCost() turns the amount into text, selectUsageColumns()
 * derives the table columns from the whole report, and usageRowCells() fills them for one period.
 * usageChart() builds the stacked bars from the same report. A model without a price runs through
 * several tests: it keeps its column in the table, adds nothing to totals and has no part in the
 * chart.
 */
#include "settings/usage_chart.h"
#include "settings/usage_columns.h"
#include "settings/usage_cost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace tarvexa;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Malformed text gives an empty object and no error, so a typo in a literal below shows up only as
// absent fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QStringList headers(const QList<UsageColumn> &columns)
{
    QStringList list;
    for (const UsageColumn &column : columns)
        list << column.header();
    return list;
}

} // namespace

class TestUsageCosts : public QObject
{
    Q_OBJECT

private slots:
    void moneyFormat_data()
    {
        QTest::addColumn<std::optional<double>>("cost");
        QTest::addColumn<QString>("text");
        QTest::newRow("no price") << std::optional<double>() << "Price not set";
        QTest::newRow("zero") << std::optional<double>(0.0) << "$0.0000";
        QTest::newRow("under a cent") << std::optional<double>(0.004) << "$0.0040";
        // The limit of one cent applies to the amount before rounding: 0.00999 is below it and
        // keeps four decimals, although it is then shown as 0.0100. From 0.01 on there are two
        // decimals.
        QTest::newRow("just under a cent") << std::optional<double>(0.00999) << "$0.0100";
        QTest::newRow("a cent") << std::optional<double>(0.01) << "$0.01";
        QTest::newRow("one and a half") << std::optional<double>(1.5) << "$1.50";
        QTest::newRow("rounds to cents") << std::optional<double>(12.345678) << "$12.35";
    }

    void moneyFormat()
    {
        QFETCH(std::optional<double>, cost);
        QTEST(formatCost(cost), "text");
    }

    // Prices per million tokens; only the base kind is billed at the cache prices.
    void costOfARecord_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("record");
        // The kind is stored as an int and cast back to UsageKind in costOfARecord().
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("cost");

        // Adds up to 0.80 for input, 2.00 for cache writes, 0.80 for cache reads and 2.00 for
        // output, 5.60 in all.
        QTest::newRow("haiku base with cache")
            << "claude-haiku-4-5-20251001"
            << R"({"input_tokens_base":1000000,"input_tokens_cache_write":2000000,"input_tokens_cache_read":10000000,"output_tokens":500000})"
            << int(UsageKind::Base) << 0.8 + 2 * 1.0 + 10 * 0.08 + 0.5 * 4;
        // Gives 0.60 + 1.50 = 2.10. The nine million cache tokens are in the record to prove that
        // they add nothing for this kind.
        QTest::newRow("sonnet agent ignores cache fields")
            << "claude-sonnet-4-6"
            << R"({"agent_input_tokens":200000,"agent_output_tokens":100000,"input_tokens_cache_write":9000000})"
            << int(UsageKind::Agent) << 0.2 * 3 + 0.1 * 15;
        QTest::newRow("opus autopilot")
            << "claude-opus-4-6" << R"({"autopilot_input_tokens":1000000,"autopilot_output_tokens":1000000})"
            << int(UsageKind::Autopilot) << 5.0 + 25.0;
        QTest::newRow("flash lite triage")
            << "gemini-2.5-flash-lite"
            << R"({"autopilot_triage_input_tokens":3000000,"autopilot_triage_output_tokens":250000})"
            << int(UsageKind::Triage) << 3 * 0.1 + 0.25 * 0.4;
        // A priced model without any tokens costs 0.0. That is a value, unlike the empty result
        // for a model without a price.
        QTest::newRow("missing fields count as zero") << "gemini-3-pro-preview" << "{}" << int(UsageKind::Base) << 0.0;
    }

    void costOfARecord()
    {
        QFETCH(QString, model);
        QFETCH(QString, record);
        QFETCH(int, kind);
        QFETCH(double, cost);
        // The temporary from toUtf8() lives until the end of this statement, so the pointer stays
        // valid while json() reads it.
        const auto computed = usageCost(json(record.toUtf8().constData()), model, UsageKind(kind));
        QVERIFY(computed.has_value());
        // Sums of decimal prices are not exact in a double, hence a tolerance instead of equality.
        QVERIFY2(qAbs(*computed - cost) < 1e-9, qPrintable(QString::number(*computed, 'f', 10)));
    }

    void aModelWithoutAPriceHasNoCost()
    {
        QVERIFY(!usageCost(json(R"({"input_tokens_base":1000})"), QStringLiteral("mystery-model"), UsageKind::Base));
    }

    // Columns per kind in the order of `models`; a kind only for models that used it in some month.
    void columnSelection()
    {
        // The zero counts are the point here: gemini-3-flash-preview has input_tokens_base 0 and
        // gets no base column, and Claude's autopilot_input_tokens of 0 opens no autopilot column.
        // A single cache read is enough for mystery-model.
        const QJsonObject report = json(R"({
            "models": ["gemini-3-flash-preview", "claude-sonnet-4-6", "mystery-model"],
            "months": [
              {"month": "2025-02", "models": {
                 "claude-sonnet-4-6": {"output_tokens": 5, "autopilot_input_tokens": 0},
                 "mystery-model": {"input_tokens_cache_read": 3}}},
              {"month": "2025-01", "models": {
                 "gemini-3-flash-preview": {"agent_output_tokens": 7, "input_tokens_base": 0},
                 "claude-sonnet-4-6": {"autopilot_triage_input_tokens": 1}}}
            ]})");
        // Kinds come one after another, base first and without a prefix. A model without a display
        // name appears under its raw id.
        QCOMPARE(headers(selectUsageColumns(report)),
                 (QStringList{"Claude Sonnet 4.6", "mystery-model", "Agent: Gemini 3 Flash",
                              "Triage: Claude Sonnet 4.6"}));
    }

    void monthAndDayRows()
    {
        const QJsonObject report = json(R"({
            "models": ["claude-haiku-4-5-20251001", "mystery-model"],
            "months": [
              {"month": "2025-01", "models": {
                 "claude-haiku-4-5-20251001": {"input_tokens_base": 5000, "agent_input_tokens": 1000000},
                 "mystery-model": {"input_tokens_base": 10}}},
              {"month": "2025-02", "models": {
                 "claude-haiku-4-5-20251001": {"input_tokens_base": 0, "agent_input_tokens": 0, "agent_output_tokens": 0}}}
            ]})");
        // Columns are chosen once from the whole report and reused for each row, so cells line up
        // even in a month where a model is absent. usageRowCells() adds the row total as one more
        // cell at the end.
        const QList<UsageColumn> columns = selectUsageColumns(report);
        QCOMPARE(headers(columns), (QStringList{"Claude Haiku 4.5", "mystery-model", "Agent: Claude Haiku 4.5"}));

        const QJsonArray months = report.value("months").toArray();
        // 5,000 × 0.8 / 1e6 = 0.004; 1e6 agent input × 0.8 = 0.80; total 0.804 (mystery counts 0).
        QCOMPARE(usageRowCells(months.at(0).toObject().value("models").toObject(), columns),
                 (QStringList{"$0.0040", "Price not set", "$0.80", "$0.80"}));
        // Only zero counts: the base cell still shows its cost, the agent cell a dash.
        QCOMPARE(usageRowCells(months.at(1).toObject().value("models").toObject(), columns),
                 (QStringList{"$0.0000", "-", "-", "$0.0000"}));
        // The total is checked unrounded, since the cell text $0.80 would hide the 0.004 from the
        // base column.
        QVERIFY(qAbs(usageRowTotal(months.at(0).toObject().value("models").toObject(), columns) - 0.804) < 1e-9);
    }

    void periodLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDay");
        QTest::addColumn<QString>("label");
        QTest::newRow("january") << "2025-01" << false << "Jan 2025";
        QTest::newRow("december") << "2024-12" << false << "Dec 2024";
        QTest::newRow("a day") << "2025-01-05" << true << "Jan 5";
        QTest::newRow("end of month") << "2025-03-31" << true << "Mar 31";
        // Text that is no valid month or day comes back unchanged instead of as an empty label.
        QTest::newRow("not a month") << "2025-13" << false << "2025-13";
        QTest::newRow("not a day") << "yesterday" << true << "yesterday";
    }

    void periodLabels()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDay);
        // The flag picks the function: month labels carry the year, while day labels leave it out
        // and drop the leading zero of the day.
        QTEST(isDay ? usageDayLabel(text) : usageMonthLabel(text), "label");
    }

    void chartStacksPricedCostsOldestFirst()
    {
        const QJsonObject report = json(R"({
            "models": ["gemini-3-pro-preview", "mystery-model", "gemini-2.5-flash"],
            "months": [
              {"month": "2025-02", "models": {"gemini-3-pro-preview": {"input_tokens_base": 1000000, "agent_output_tokens": 1000000}}},
              {"month": "2025-01", "models": {"gemini-2.5-flash": {"output_tokens": 2000000}, "mystery-model": {"output_tokens": 9}}}
            ]})");
        // The report lists February before January, and the chart must turn that around.
        const QVariantMap chart = usageChart(report);
        const QVariantList months = chart.value("months").toList();
        QCOMPARE(months.size(), 2);
        QCOMPARE(months.at(0).toMap().value("label").toString(), QStringLiteral("Jan 2025"));
        const QVariantList january = months.at(0).toMap().value("segments").toList();
        // mystery-model used tokens in January too, but has no price and so gets no segment.
        QCOMPARE(january.size(), 1);
        QCOMPARE(january.at(0).toMap().value("name").toString(), QStringLiteral("Gemini 2.5 Flash"));
        // Two million output tokens cost 5.0 here, that is 2.5 per million.
        QVERIFY(qAbs(january.at(0).toMap().value("cost").toDouble() - 5.0) < 1e-9);
        // All kinds of a model add up in its segment: 2 (base input) + 12 (agent output).
        QVERIFY(qAbs(months.at(1).toMap().value("total").toDouble() - 14.0) < 1e-9);
        // The maximum is the highest monthly total, February's 14 against January's 5, not the sum
        // of both.
        QVERIFY(qAbs(chart.value("max").toDouble() - 14.0) < 1e-9);
        // Three models are in the report, but only the two with a price are listed.
        QCOMPARE(chart.value("legend").toList().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUsageCosts)
#include "test_usage_costs.moc"
