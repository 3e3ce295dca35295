/*
 * Maps a membership row and, through Email::fromJson, the message joined to it.
 */
#include "services/data/suggestion_email.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

SuggestionEmail SuggestionEmail::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    SuggestionEmail s;
    s.suggestionId = text(row, "suggestion_id");
    s.emailId = text(row, "email_id");
    s.isExcluded = flag(row, "is_excluded");
    // A missing or null join is not an object, so email stays unset instead of holding a blank
    // Email.
    const QJsonValue joined = row.value(QLatin1StringView("emails"));
    if (joined.isObject())
        s.email = Email::fromJson(joined.toObject());
    return s;
}

} // namespace tarvexa::data
