/*
 * Checks, stores and sums model token usage per user. A request body becomes a UsageEntry in
 * fromJson, which throws UsageInputError at the first bad field; record writes it as one row of
 * usage_records. Both reports go through periods, which lets SQL sum the rows by period, model and
 * usage type and then folds the types of a model into one JSON record. The database holds all
 * state, so a ledger object can be made for a single call.
 */
#include "usage/usage_ledger.h"

#include "core/sandbox_database.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace tarvexa::sandbox {

namespace {

// The accepted values of usage_type. addToRecord has a branch for each except "base", which takes
// its final else; a type added here without a branch there would be summed as "base".
const QStringList &usageTypes()
{
    static const QStringList types = {QStringLiteral("base"), QStringLiteral("chat_agent"),
                                      QStringLiteral("autopilot"), QStringLiteral("autopilot_triage")};
    return types;
}

// Reads one token count. Absent and null are treated alike: an error when required, otherwise 0.
qint64 tokenCount(const QJsonObject &body, const QString &field, bool required)
{
    const QJsonValue value = body.value(field);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            throw UsageInputError(("Field required: " + field).toStdString());
        return 0;
    }
    const double number = value.toDouble(-1);
    // Rejects anything but a whole number: the string "12" is not a double and yields the default
    // -1, and 12.5 turns into 12 as an integer, which no longer equals 12.5. A count of 12 passes.
    if (!value.isDouble() || number < 0 || number != double(qint64(number)))
        throw UsageInputError((field + ": must be a whole number of tokens, 0 or more").toStdString());
    return qint64(number);
}

// Sums of one period, model and usage type, folded into the model's record of that period.
void addToRecord(QJsonObject &record, const QString &usageType, qint64 input, qint64 output,
                 qint64 cacheWrite, qint64 cacheRead)
{
    // A key not there yet reads as 0, so adding also works on a fresh record.
    auto add = [&record](const char *field, qint64 amount) {
        const QString key = QString::fromLatin1(field);
        record.insert(key, record.value(key).toInteger() + amount);
    };
    // The agent and autopilot types have no cache fields in the report, so cacheWrite and
    // cacheRead are used for "base" alone.
    if (usageType == QLatin1String("chat_agent")) {
        add("agent_input_tokens", input);
        add("agent_output_tokens", output);
    } else if (usageType == QLatin1String("autopilot")) {
        add("autopilot_input_tokens", input);
        add("autopilot_output_tokens", output);
    } else if (usageType == QLatin1String("autopilot_triage")) {
        add("autopilot_triage_input_tokens", input);
        add("autopilot_triage_output_tokens", output);
    } else {
        add("input_tokens_base", input);
        add("output_tokens", output);
        add("input_tokens_cache_write", cacheWrite);
        add("input_tokens_cache_read", cacheRead);
    }
}

// Starts a record with all ten fields at 0, so a model used for one type only still reports the
// others. The names must match those addToRecord writes, or a sum would land in a field of its own
// beside a zero.
QJsonObject emptyRecord()
{
    QJsonObject record;
    for (const char *field : {"input_tokens_base", "input_tokens_cache_write", "input_tokens_cache_read",
                              "output_tokens", "agent_input_tokens", "agent_output_tokens",
                              "autopilot_input_tokens", "autopilot_output_tokens",
                              "autopilot_triage_input_tokens", "autopilot_triage_output_tokens"}) {
        record.insert(QString::fromLatin1(field), 0);
    }
    return record;
}

// Periods (the first `prefixLength` characters of created_at) with each model's record.
QList<QPair<QString, QJsonObject>> periods(SandboxDatabase &db, int prefixLength, const QString &where,
                                           const QVariantList &binds)
{
    // The condition is pasted into the statement as text, so it must be fixed text from the code;
    // values from a request belong in binds. ORDER BY period is needed by the loop below, which
    // expects the rows of a period to follow one another.
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT substr(created_at, 1, %1) AS period, model_name, usage_type, SUM(input_tokens), "
                       "SUM(output_tokens), SUM(cache_write_tokens), SUM(cache_read_tokens) "
                       "FROM usage_records WHERE %2 GROUP BY period, model_name, usage_type ORDER BY period")
            .arg(prefixLength)
            .arg(where),
        binds);
    QList<QPair<QString, QJsonObject>> result;
    while (query.next()) {
        const QString period = query.value(0).toString();
        // A new period starts when the text differs from the last one. Rows (2025-03, A, base),
        // (2025-03, A, autopilot) and (2025-04, A, base) give two periods, the first with one
        // record for A that holds both types.
        if (result.isEmpty() || result.constLast().first != period)
            result.append({period, QJsonObject()});
        QJsonObject &models = result.last().second;
        const QString model = query.value(1).toString();
        // QJsonObject hands out a copy of the stored record, so the changed copy has to be
        // inserted again below or the sums would be lost.
        QJsonObject record = models.contains(model) ? models.value(model).toObject() : emptyRecord();
        addToRecord(record, query.value(2).toString(), query.value(3).toLongLong(), query.value(4).toLongLong(),
                    query.value(5).toLongLong(), query.value(6).toLongLong());
        models.insert(model, record);
    }
    return result;
}

} // namespace

// Checks the fields in order and reports the first that fails. A created_at in the body is not
// read, so a caller cannot choose the time of a record.
UsageEntry UsageEntry::fromJson(const QJsonObject &body)
{
    UsageEntry entry;
    // Lower case keeps one user's records under one key however the client spells the address; the
    // reports compare user_id exactly.
    entry.userId = body.value(QLatin1String("user_id")).toString().trimmed().toLower();
    if (entry.userId.isEmpty())
        throw UsageInputError("Field required: user_id");
    entry.modelName = body.value(QLatin1String("model_name")).toString().trimmed();
    if (entry.modelName.isEmpty())
        throw UsageInputError("Field required: model_name");
    if (entry.modelName.size() > 200)
        throw UsageInputError("model_name: at most 200 characters");
    entry.usageType = body.value(QLatin1String("usage_type")).toString();
    if (entry.usageType.isEmpty())
        throw UsageInputError("Field required: usage_type");
    if (!usageTypes().contains(entry.usageType))
        throw UsageInputError(("usage_type: must be one of " + usageTypes().join(QStringLiteral(", "))).toStdString());
    entry.inputTokens = tokenCount(body, QStringLiteral("input_tokens"), true);
    entry.outputTokens = tokenCount(body, QStringLiteral("output_tokens"), true);
    // Cache tokens are part of the backend's own calls only.
    if (entry.usageType == QLatin1String("base")) {
        // For the other types cache counts in the body are ignored, not rejected, and stay 0.
        entry.cacheWriteTokens = tokenCount(body, QStringLiteral("cache_write_tokens"), false);
        entry.cacheReadTokens = tokenCount(body, QStringLiteral("cache_read_tokens"), false);
    }
    return entry;
}

// Stores the entry without checking it: fromJson has done so for requests, and the seeder fills in
// its own values.
void UsageLedger::record(const UsageEntry &entry)
{
    QJsonObject row{{QStringLiteral("user_id"), entry.userId},
                    {QStringLiteral("model_name"), entry.modelName},
                    {QStringLiteral("usage_type"), entry.usageType},
                    {QStringLiteral("input_tokens"), entry.inputTokens},
                    {QStringLiteral("output_tokens"), entry.outputTokens},
                    {QStringLiteral("cache_write_tokens"), entry.cacheWriteTokens},
                    {QStringLiteral("cache_read_tokens"), entry.cacheReadTokens}};
    // An empty time is left out of the row instead of stored, since an empty text would fall into
    // a period of its own in the reports.
    if (!entry.createdAt.isEmpty())
        row.insert(QStringLiteral("created_at"), entry.createdAt);
    m_db.insert(QStringLiteral("usage_records"), row);
}

QJsonObject UsageLedger::monthly(const QString &userId)
{
    QJsonArray models;
    // The earliest record of each model decides its place, and the name settles a tie. The times
    // are ISO 8601 text, whose alphabetical order is also the order in time.
    QSqlQuery firstUse = m_db.exec(QStringLiteral("SELECT model_name, MIN(created_at) AS first FROM usage_records "
                                                  "WHERE user_id = ? GROUP BY model_name ORDER BY first, model_name"),
                                   {userId});
    while (firstUse.next())
        models.append(firstUse.value(0).toString());

    QJsonArray months;
    const auto found = periods(m_db, 7, QStringLiteral("user_id = ?"), {userId});
    // periods gives the oldest month first, so the list is walked backwards to report the newest
    // first. A month without records does not appear.
    for (auto it = found.crbegin(); it != found.crend(); ++it)
        months.append(QJsonObject{{QStringLiteral("month"), it->first}, {QStringLiteral("models"), it->second}});
    return QJsonObject{{QStringLiteral("models"), models}, {QStringLiteral("months"), months}};
}

QJsonObject UsageLedger::daily(const QString &userId, const QString &month)
{
    // Wants two digits and a month from 01 to 12: "2025-03" passes, "2025-3" and "2025-13" do not.
    // Without the check such input would just match no rows and look like a month without usage.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    if (!form.match(month).hasMatch())
        throw UsageInputError("month: must be a month as YYYY-MM");
    QJsonArray days;
    // The same created_at text is cut twice: 7 characters select the month, 10 group by day, so
    // "2025-03" collects "2025-03-01", "2025-03-02" and so on.
    for (const auto &[date, models] :
         periods(m_db, 10, QStringLiteral("user_id = ? AND substr(created_at, 1, 7) = ?"), {userId, month}))
        days.append(QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("models"), models}});
    return QJsonObject{{QStringLiteral("days"), days}};
}

} // namespace tarvexa::sandbox
