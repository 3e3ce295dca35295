/*
 * Flattens the activity groups into one list for a conversation. A single pass filters the
 * executions, and the ones kept are sorted at the end.
 */
#include "viewer/autopilot_executions.h"

#include <QDateTime>

#include <algorithm>

namespace tarvexa {

namespace {

qint64 executedAt(const QJsonObject &execution)
{
    const QJsonValue value = execution.value(QStringLiteral("executed_at"));
    // A number is taken as milliseconds since 1970, the unit the text branch returns too:
    // "1970-01-01T00:00:01Z" gives 1000.
    if (value.isDouble())
        return qint64(value.toDouble());
    const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // A missing or unreadable time counts as 0 and so sorts ahead of later ones.
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

} // namespace

QList<QJsonObject> executionsForThread(const QJsonArray &groups, const QSet<QString> &emailIds)
{
    QList<QJsonObject> kept;
    QSet<QString> seen;
    for (const QJsonValue &group : groups) {
        const QJsonArray executions = group.toObject().value(QStringLiteral("executions")).toArray();
        for (const QJsonValue &value : executions) {
            const QJsonObject execution = value.toObject();
            // Going through QVariant, a numeric id 7 and the text "7" both become "7" and count as
            // a repeat.
            const QString id = execution.value(QStringLiteral("id")).toVariant().toString();
            if (!emailIds.contains(execution.value(QStringLiteral("email_id")).toString())
                || execution.value(QStringLiteral("tool_name")).toString() == QLatin1String("_triage")
                || seen.contains(id))
                continue;
            seen.insert(id);
            kept.append(execution);
        }
    }
    // Stable, so executions with equal times keep the feed's order.
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return executedAt(a) < executedAt(b);
    });
    return kept;
}

} // namespace tarvexa
