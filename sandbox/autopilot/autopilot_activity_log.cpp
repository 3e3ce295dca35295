/*
 * Keeps the autopilot's executions in one table and folds the rows that share a suggestion_id into
 * groups for reading. A row is inserted by record(), picked up by nextToRun() while its status is
 * running, and overwritten by finish() with its outcome. groups() derives a group's state from its
 * rows and does not read the suggestion_status column that setGroupStatus() writes. Review flags
 * are stored per row but counted per suggestion. No method here opens a transaction, so a caller
 * that needs several writes to land together has to hold one.
 */
#include "autopilot/autopilot_activity_log.h"

#include "core/sandbox_database.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace tarvexa::sandbox {

namespace {

// unreviewedCount() spells this table name out in its SQL, so a rename has to reach that query
// too.
const QString kActivityTable = QStringLiteral("autopilot_activity");

// Copies a fixed list of columns, so user_id, kind and the review flag stay out of the answer.
QJsonObject execution(const QJsonObject &row)
{
    QJsonObject out;
    for (const char *key : {"id", "email_id", "tool_name", "tool_args", "tool_result", "status", "error_message",
                            "summary", "executed_at", "duration_ms"}) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = row.value(name);
        // An execution that has not run yet has no duration; the field is left out then.
        if (name == QLatin1String("duration_ms") && value.isNull())
            continue;
        // Inserting an undefined value removes the key, so a column absent from the row is absent
        // here too, while a null column stays as null.
        out.insert(name, value);
    }
    // Readers can rely on tool_args being an object: null, text or an array is replaced by an
    // empty one.
    if (!out.value(QStringLiteral("tool_args")).isObject())
        out.insert(QStringLiteral("tool_args"), QJsonObject{});
    return out;
}

// A group's state from its executions: running while one waits, failed when one failed.
QString groupStatus(const QList<QJsonObject> &rows)
{
    // The first row speaks for the whole group, and first() needs a non-empty list; groups()
    // creates a list only when it has a row to put in it.
    if (rows.first().value(QStringLiteral("kind")).toString() == QLatin1String("skipped"))
        return QStringLiteral("escalated");
    bool failed = false;
    // A waiting row outranks a failed one: error plus running gives autopilot_running, error plus
    // success gives autopilot_failed.
    for (const QJsonObject &row : rows) {
        const QString status = row.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("running"))
            return QStringLiteral("autopilot_running");
        failed = failed || status == QLatin1String("error");
    }
    return failed ? QStringLiteral("autopilot_failed") : QStringLiteral("autopilot_complete");
}

} // namespace

std::optional<AutopilotActivityLog::Filter> AutopilotActivityLog::filterFrom(const QString &text)
{
    // The match is exact and case-sensitive. Anything else, empty text included, gives nullopt, so
    // the caller can tell an unknown filter from All.
    if (text == QLatin1String("executed"))
        return Filter::Executed;
    if (text == QLatin1String("skipped"))
        return Filter::Skipped;
    if (text == QLatin1String("all"))
        return Filter::All;
    return std::nullopt;
}

QJsonArray AutopilotActivityLog::groups(const QString &userId, Filter filter, int limit)
{
    // The kind filter works on rows before they are grouped, whereas limit counts groups.
    QString where = QStringLiteral("user_id = ?");
    QVariantList binds{userId};
    if (filter != Filter::All) {
        where += QStringLiteral(" AND kind = ?");
        binds.append(filter == Filter::Executed ? QStringLiteral("executed") : QStringLiteral("skipped"));
    }
    QStringList order;
    QHash<QString, QList<QJsonObject>> bySuggestion;
    // The order makes first() the oldest and last() the newest row of each group; rowid settles
    // rows with the same executed_at.
    for (const QJsonObject &row : m_db.select(kActivityTable, where, binds, QStringLiteral("executed_at, rowid"))) {
        const QString key = row.value(QStringLiteral("suggestion_id")).toString();
        if (!bySuggestion.contains(key))
            order.append(key);
        bySuggestion[key].append(row);
    }
    // Newest last execution first; the stable sort keeps the older group first on a tie.
    std::stable_sort(order.begin(), order.end(), [&bySuggestion](const QString &a, const QString &b) {
        // The times are compared as text, which follows time only while they share one format and
        // zone. A group with rows at 10:00 and 10:05 comes before one whose last row is at 10:03.
        return bySuggestion[a].last().value(QStringLiteral("executed_at")).toString()
             > bySuggestion[b].last().value(QStringLiteral("executed_at")).toString();
    });
    QJsonArray out;
    for (const QString &key : order) {
        // Checked before the mail lookup, so groups past the limit cost no query; a limit of zero
        // or less gives an empty array.
        if (out.size() >= limit)
            break;
        const QList<QJsonObject> &rows = bySuggestion[key];
        const QJsonObject &first = rows.first();
        const QString emailId = first.value(QStringLiteral("email_id")).toString();
        QJsonValue subject = QJsonValue::Null;
        QJsonValue from = QJsonValue::Null;
        // A mail that is gone or belongs to another user leaves subject and sender null, but the
        // group is still listed.
        if (const auto email = m_db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"), {emailId, userId})) {
            subject = email->value(QStringLiteral("subject"));
            const QString name = email->value(QStringLiteral("from_name")).toString();
            from = name.isEmpty() ? email->value(QStringLiteral("from_email")) : QJsonValue(name);
        }
        QJsonArray executions;
        // One unreviewed row makes the whole group unreviewed, the same rule unreviewedCount()
        // applies.
        bool reviewed = true;
        for (const QJsonObject &row : rows) {
            executions.append(execution(row));
            reviewed = reviewed && row.value(QStringLiteral("is_reviewed")).toBool();
        }
        out.append(QJsonObject{{QStringLiteral("suggestion_id"), key},
                               {QStringLiteral("email_id"), emailId},
                               {QStringLiteral("email_subject"), subject},
                               {QStringLiteral("email_from"), from},
                               {QStringLiteral("suggestion_status"), groupStatus(rows)},
                               {QStringLiteral("triage_reasoning"), first.value(QStringLiteral("triage_reasoning"))},
                               {QStringLiteral("is_reviewed"), reviewed},
                               {QStringLiteral("executions"), executions}});
    }
    return out;
}

qint64 AutopilotActivityLog::unreviewedCount(const QString &userId)
{
    // Counts suggestions, not rows: three unreviewed rows spread over two suggestions give 2.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(DISTINCT suggestion_id) FROM autopilot_activity "
                                           "WHERE user_id = ? AND is_reviewed = 0"),
                            {userId});
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 AutopilotActivityLog::reviewAll(const QString &userId)
{
    // Counted before the update, because afterwards no row would match is_reviewed = 0.
    const qint64 groups = unreviewedCount(userId);
    m_db.update(kActivityTable, QJsonObject{{QStringLiteral("is_reviewed"), true}}, QStringLiteral("user_id = ? AND is_reviewed = 0"), {userId});
    return groups;
}

qint64 AutopilotActivityLog::review(const QString &userId, const QStringList &suggestionIds)
{
    // Counts ids that still had an unreviewed row. An id listed twice counts once, since the first
    // pass leaves nothing for the second to change.
    qint64 changed = 0;
    for (const QString &id : suggestionIds) {
        // Only the caller's rows: another user's suggestion id matches nothing.
        if (!m_db.update(kActivityTable, QJsonObject{{QStringLiteral("is_reviewed"), true}},
                         QStringLiteral("user_id = ? AND suggestion_id = ? AND is_reviewed = 0"), {userId, id})
                 .isEmpty())
            ++changed;
    }
    return changed;
}

bool AutopilotActivityLog::hasGroup(const QString &suggestionId)
{
    // Rows of any kind or status count, so a skipped suggestion has a group as well.
    return m_db.count(kActivityTable, QStringLiteral("suggestion_id = ?"), {suggestionId}) > 0;
}

QJsonObject AutopilotActivityLog::record(const QString &userId, const QString &suggestionId, const QJsonObject &fields)
{
    // The two ids are set after the copy, so they win over keys of the same name in fields.
    QJsonObject row = fields;
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("suggestion_id"), suggestionId);
    return m_db.insert(kActivityTable, row);
}

std::optional<QJsonObject> AutopilotActivityLog::nextToRun(const QString &userId)
{
    // Running also means waiting: rows carry that status from the moment they are queued. Rows
    // queued together can share executed_at, and rowid then keeps them in insertion order.
    const auto rows = m_db.select(kActivityTable, QStringLiteral("user_id = ? AND status = 'running'"), {userId},
                                  QStringLiteral("executed_at, rowid"), 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool AutopilotActivityLog::groupHasStatus(const QString &suggestionId, const QString &status)
{
    return m_db.count(kActivityTable, QStringLiteral("suggestion_id = ? AND status = ?"), {suggestionId, status}) > 0;
}

void AutopilotActivityLog::finish(const QString &executionId, const QJsonObject &fields)
{
    // The status in fields is what takes the row out of nextToRun(); without a new one the same
    // row would be picked again.
    m_db.update(kActivityTable, fields, QStringLiteral("id = ?"), {executionId});
}

void AutopilotActivityLog::setGroupStatus(const QString &suggestionId, const QString &status)
{
    // Written to every row of the group, so the rows agree on it.
    m_db.update(kActivityTable, QJsonObject{{QStringLiteral("suggestion_status"), status}}, QStringLiteral("suggestion_id = ?"),
                {suggestionId});
}

} // namespace tarvexa::sandbox
