#pragma once

#include "services/data/user_notification.h"

namespace tarvexa {

// Which kinds of change a notification row announces compared with what was last seen.
struct VersionChanges
{
    bool emails = false;
    bool suggestions = false;
    bool userState = false;
    bool autopilot = false;

    bool any() const { return emails || suggestions || userState || autopilot; }
    bool operator==(const VersionChanges &) const = default;
};

// The last seen counters of the four kinds. They start at 0, so the first row after start
// announces every kind whose counter is above 0; a lower counter (a replayed or stale row) is
// ignored rather than lowering what was seen.
struct SeenVersions
{
    qint64 emails = 0;
    qint64 suggestions = 0;
    qint64 userState = 0;
    qint64 autopilot = 0;

    VersionChanges advance(const data::UserNotification &row);
};

} // namespace tarvexa
