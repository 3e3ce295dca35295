/*
 * Keeps the highest value seen of each counter and reports which ones a row raised.
 */
#include "inbox/live/seen_versions.h"

namespace tarvexa {

namespace {

// With 5 seen, an incoming 7 is stored and returns true; 5 or 3 changes nothing.
bool raise(qint64 &seen, qint64 incoming)
{
    if (incoming <= seen)
        return false;
    seen = incoming;
    return true;
}

} // namespace

VersionChanges SeenVersions::advance(const data::UserNotification &row)
{
    VersionChanges changes;
    changes.emails = raise(emails, row.emailsVersion);
    changes.suggestions = raise(suggestions, row.suggestionsVersion);
    changes.userState = raise(userState, row.userStateVersion);
    changes.autopilot = raise(autopilot, row.autopilotVersion);
    return changes;
}

} // namespace tarvexa
