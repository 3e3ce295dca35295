/*
 * Reads the realtime switches from a JSON object into plain values, and counts down the join drops
 * inside that same object.
 */
#include "realtime/realtime_faults.h"

namespace tarvexa::sandbox {

RealtimeFaults RealtimeFaults::from(const QJsonObject &switches)
{
    RealtimeFaults faults;
    faults.refuseJoins = switches.value(QStringLiteral("refuse_joins")).toBool();
    faults.pushDelayMs = qMax(0, switches.value(QStringLiteral("push_delay_ms")).toInt());
    faults.dropSockets = switches.value(QStringLiteral("drop_sockets")).toBool();
    // toInt() gives 0 for a missing or non-numeric value, which leaves the default timeout in
    // place.
    const int idle = switches.value(QStringLiteral("idle_timeout_ms")).toInt();
    if (idle > 0)
        faults.idleTimeoutMs = idle;
    return faults;
}

bool RealtimeFaults::takeJoinDrop(QJsonObject &switches)
{
    const QString key = QStringLiteral("drop_join_replies");
    const QJsonValue drop = switches.value(key);
    if (drop.isBool())
        return drop.toBool();
    if (!drop.isDouble() || drop.toInteger() <= 0)
        return false;
    // With 2 stored, the first call leaves 1 and the second removes the key, both returning true;
    // a third returns false.
    if (drop.toInteger() == 1)
        switches.remove(key);
    else
        switches.insert(key, drop.toInteger() - 1);
    return true;
}

} // namespace tarvexa::sandbox
