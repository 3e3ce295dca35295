/*
 * Checks, stores and reads back the autopilot record of a user. A request body passes through
 * fromRequest(), which yields a complete, typed record or a message; write() puts that into the
 * user's row and read() rebuilds it. A user without a row counts as having autopilot off, both in
 * read() and in enabledUsers().
 */
#include "autopilot/autopilot_settings_store.h"

#include "core/sandbox_database.h"

#include <QStringList>

namespace tarvexa::sandbox {

namespace {

const QString kSettingsTable = QStringLiteral("autopilot_settings");

// True when the value is an object whose entries all have the given type. An empty object passes,
// since it has no entry to fail; {"hubspot": 1} fails for Bool because a JSON number is not a
// boolean.
bool mapOf(const QJsonValue &value, QJsonValue::Type type)
{
    if (!value.isObject())
        return false;
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().type() != type)
            return false;
    }
    return true;
}

} // namespace

// A record with empty fields gives fewer than the four keys fromRequest() demands, so this output
// cannot always be sent back unchanged.
QJsonObject AutopilotRecord::toJson() const
{
    QJsonObject out{{QStringLiteral("enabled"), enabled}};
    if (!integrationSettings.isEmpty())
        out.insert(QStringLiteral("integration_settings"), integrationSettings);
    if (!autopilotInstructions.isEmpty())
        out.insert(QStringLiteral("autopilot_instructions"), autopilotInstructions);
    if (!integrationInstructions.isEmpty())
        out.insert(QStringLiteral("integration_instructions"), integrationInstructions);
    return out;
}

// Stops at the first problem. `problem` is written without a null check and only on failure, so
// callers must pass a valid pointer; unknown keys in the body are ignored.
std::optional<AutopilotRecord> AutopilotRecord::fromRequest(const QJsonObject &body, QString *problem)
{
    // The checks and assignments below use positions in this list, so reordering it would pair
    // fields with the wrong types.
    const QStringList fields = {QStringLiteral("enabled"), QStringLiteral("integration_settings"),
                                QStringLiteral("autopilot_instructions"), QStringLiteral("integration_instructions")};
    // Presence comes first, so a field sent as null is not reported as missing but fails its type
    // check.
    for (const QString &field : fields) {
        if (!body.contains(field)) {
            *problem = QStringLiteral("Field required: %1").arg(field);
            return std::nullopt;
        }
    }
    if (!body.value(fields[0]).isBool()) {
        *problem = QStringLiteral("enabled: value is not a valid boolean");
        return std::nullopt;
    }
    if (!mapOf(body.value(fields[1]), QJsonValue::Bool)) {
        *problem = QStringLiteral("integration_settings: must map integration ids to booleans");
        return std::nullopt;
    }
    if (!body.value(fields[2]).isString()) {
        *problem = QStringLiteral("autopilot_instructions: value is not a valid string");
        return std::nullopt;
    }
    if (!mapOf(body.value(fields[3]), QJsonValue::String)) {
        *problem = QStringLiteral("integration_instructions: must map integration ids to strings");
        return std::nullopt;
    }
    AutopilotRecord record;
    record.enabled = body.value(fields[0]).toBool();
    record.integrationSettings = body.value(fields[1]).toObject();
    record.autopilotInstructions = body.value(fields[2]).toString();
    record.integrationInstructions = body.value(fields[3]).toObject();
    return record;
}

bool AutopilotRecord::integrationOn(const QString &identifier) const
{
    // An integration the user's map does not mention counts as off.
    return integrationSettings.value(identifier).toBool(false);
}

AutopilotRecord AutopilotSettingsStore::read(const QString &userId)
{
    AutopilotRecord record;
    const auto row = m_db.selectOne(kSettingsTable, QStringLiteral("user_id = ?"), {userId});
    if (!row)
        return record;
    // toBool() gives false for a number, so this relies on the database layer returning the column
    // as a JSON boolean, although enabledUsers() compares it with 1 in SQL.
    record.enabled = row->value(QStringLiteral("enabled")).toBool();
    record.integrationSettings = row->value(QStringLiteral("integration_settings")).toObject();
    record.autopilotInstructions = row->value(QStringLiteral("autopilot_instructions")).toString();
    record.integrationInstructions = row->value(QStringLiteral("integration_instructions")).toObject();
    return record;
}

// Writes every column, empty ones included, with user_id as the key, so a later save leaves
// nothing of the earlier one behind.
void AutopilotSettingsStore::write(const QString &userId, const AutopilotRecord &record)
{
    m_db.upsert(kSettingsTable,
                QJsonObject{{QStringLiteral("user_id"), userId},
                            {QStringLiteral("enabled"), record.enabled},
                            {QStringLiteral("integration_settings"), record.integrationSettings},
                            {QStringLiteral("autopilot_instructions"), record.autopilotInstructions},
                            {QStringLiteral("integration_instructions"), record.integrationInstructions},
                            {QStringLiteral("updated_at"), SandboxDatabase::nowIso()}},
                {QStringLiteral("user_id")});
}

QStringList AutopilotSettingsStore::enabledUsers()
{
    QStringList users;
    for (const QJsonObject &row : m_db.select(kSettingsTable, QStringLiteral("enabled = 1"), {}, QStringLiteral("user_id")))
        users.append(row.value(QStringLiteral("user_id")).toString());
    return users;
}

} // namespace tarvexa::sandbox
