/*
 * Maps a JSON row to a Suggestion and keeps the whole row in raw next to the extracted fields.
 */
#include "services/data/suggestion.h"

#include "services/data/lenient_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace tarvexa::data {

Suggestion Suggestion::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    Suggestion s;
    s.id = text(row, "id");
    s.userId = text(row, "user_id");
    s.status = text(row, "status");
    s.resolvedAt = text(row, "resolved_at");
    // A missing or non-array value becomes an empty array and adds nothing; a non-object element
    // still adds an entry, so later entries keep their positions.
    for (const QJsonValue &item : row.value(QLatin1StringView("tool_calls")).toArray()) {
        const QJsonObject call = item.toObject();
        s.toolCalls.append({text(call, "tool"), call.value(QLatin1StringView("arguments")).toObject()});
    }
    s.raw = row;
    return s;
}

} // namespace tarvexa::data
