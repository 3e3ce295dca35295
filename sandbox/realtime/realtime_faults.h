#pragma once

#include <QJsonObject>

namespace tarvexa::sandbox {

// The realtime part of the sandbox switches (`realtime_faults` of /__sandbox/settings):
//   "refuse_joins": true      every phx_join gets an error reply
//   "push_delay_ms": N        change pushes leave N ms after the commit
//   "drop_sockets": true      open sockets are aborted (and new ones right after they open)
//   "idle_timeout_ms": N      a socket silent for N ms is closed (the service's ~60 s otherwise)
//   "drop_join_replies": true | N   phx_joins go unanswered and join nothing (every one, or the
//                             next N; the count goes down with each and the key goes at 0)
struct RealtimeFaults
{
    static constexpr int kDefaultIdleTimeoutMs = 60000;

    bool refuseJoins = false;
    int pushDelayMs = 0;
    bool dropSockets = false;
    int idleTimeoutMs = kDefaultIdleTimeoutMs;

    static RealtimeFaults from(const QJsonObject &switches);
    // Whether the join arriving now goes unanswered; counts it against a numeric
    // "drop_join_replies" in `switches`.
    static bool takeJoinDrop(QJsonObject &switches);
};

} // namespace tarvexa::sandbox
