/*
 * Copies the preference columns of one `users` row into a UserProfile, putting in no defaults
 * here, and keeps the whole row in `raw`.
 */
#include "services/data/user_profile.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

UserProfile UserProfile::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    UserProfile p;
    p.email = text(row, "email");
    p.language = text(row, "language");
    p.agentLanguage = text(row, "agent_language");
    p.timezone = text(row, "timezone");
    p.timeFormat = text(row, "time_format");
    p.mailProvider = text(row, "mail_provider");
    p.theme = text(row, "theme");
    p.raw = row;
    return p;
}

} // namespace tarvexa::data
