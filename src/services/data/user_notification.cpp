/*
 * Reads one row of change counters into a UserNotification; the values are listed in the order the
 * fields are declared, so both orders must agree.
 */
#include "services/data/user_notification.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

UserNotification UserNotification::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    return {text(row, "user_id"), integer(row, "emails_version"), integer(row, "suggestions_version"),
            integer(row, "user_state_version"), integer(row, "autopilot_version")};
}

} // namespace tarvexa::data
