/*
 * Copies the data of a change push into typed fields; an absent or wrongly typed member becomes an
 * empty string or object, not an error.
 */
#include "services/data/postgres_change.h"

namespace tarvexa::data {

PostgresChange PostgresChange::fromData(const QJsonObject &data)
{
    PostgresChange change;
    change.schema = data.value(QLatin1StringView("schema")).toString();
    change.table = data.value(QLatin1StringView("table")).toString();
    change.commitTimestamp = data.value(QLatin1StringView("commit_timestamp")).toString();
    // Upper case lets receivers compare against "INSERT", "UPDATE" and "DELETE" however the server
    // spelled it.
    change.type = data.value(QLatin1StringView("type")).toString().toUpper();
    change.record = data.value(QLatin1StringView("record")).toObject();
    change.oldRecord = data.value(QLatin1StringView("old_record")).toObject();
    change.errors = data.value(QLatin1StringView("errors"));
    return change;
}

} // namespace tarvexa::data
