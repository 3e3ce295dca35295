/*
 * Reads a `user_states` row into a UserState and builds the change that takes the focus away
 * again.
 */
#include "services/data/user_state.h"

#include "services/data/lenient_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace tarvexa::data {

UserState UserState::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    UserState s;
    s.userId = text(row, "user_id");
    s.focusedSuggestionId = text(row, "focused_suggestion_id");
    s.focusedAt = text(row, "focused_at");
    const QJsonValue buttons = row.value(QLatin1StringView("action_buttons"));
    // An empty array gives true with no buttons; null or a missing column gives false, and
    // toArray() is then empty, so the loop adds nothing.
    s.hasActionButtons = buttons.isArray();
    for (const QJsonValue &item : buttons.toArray()) {
        const QJsonObject button = item.toObject();
        s.actionButtons.append({text(button, "id"), text(button, "label")});
    }
    s.raw = row;
    return s;
}

QJsonObject UserState::clearedFocus()
{
    return {{QStringLiteral("focused_suggestion_id"), QJsonValue::Null},
            {QStringLiteral("focused_at"), QJsonValue::Null},
            {QStringLiteral("action_buttons"), QJsonValue::Null}};
}

} // namespace tarvexa::data
