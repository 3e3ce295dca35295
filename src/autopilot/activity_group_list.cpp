/*
 * Keeps the raw backend groups and, next to them, the finished rows a view reads, one map per row
 * keyed by role name. Each change, whether new groups, a clear or a review mark, edits the raw
 * groups and then calls rebuild(), which works out the rows again through entry() inside a model
 * reset. The rows are therefore derived data and are not edited in place. The tab and the
 * reference time set by setGroups() stay in force for later rebuilds, so marking a group reviewed
 * does not move its relative time.
 */
#include "autopilot/activity_group_list.h"

#include "autopilot/execution_texts.h"
#include "autopilot/relative_time.h"

#include <QVariantList>

namespace tarvexa {

namespace {

const QString kSuggestionId = QStringLiteral("suggestion_id");
const QString kReviewed = QStringLiteral("is_reviewed");

// The skipped tab wins over any status. Otherwise a status other than failed or running counts as
// success, a missing one included. For example, an "autopilot_running" group shows "running" while
// new and "error" once reviewed.
QString iconFor(const QJsonObject &group, const QString &tab, bool reviewed)
{
    if (tab == QLatin1String("skipped"))
        return QStringLiteral("skipped");
    const QString status = group.value(QLatin1String("suggestion_status")).toString();
    QString icon = QStringLiteral("success");
    if (status == QLatin1String("autopilot_failed"))
        icon = QStringLiteral("error");
    else if (status == QLatin1String("autopilot_running"))
        icon = QStringLiteral("running");
    // Reviewed entries only tell done from not done.
    if (reviewed && icon != QLatin1String("success"))
        return QStringLiteral("error");
    return icon;
}

} // namespace

ActivityGroupList::ActivityGroupList(QObject *parent) : QAbstractListModel(parent) {}

int ActivityGroupList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> ActivityGroupList::roleNames() const
{
    // These names double as the keys of the maps entry() builds, and data() looks values up by
    // them, so a name changed here must change there too.
    return {{SuggestionIdRole, "suggestionId"}, {EmailIdRole, "emailId"}, {SubjectRole, "subject"},
            {SenderRole, "sender"},             {ReasoningRole, "reasoning"}, {StatusIconRole, "statusIcon"},
            {ChipsRole, "chips"},               {TimeRole, "timeText"},   {SectionRole, "section"}};
}

QVariant ActivityGroupList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QByteArray name = roleNames().value(role);
    return m_rows.at(index.row()).value(QString::fromLatin1(name));
}

void ActivityGroupList::setGroups(const QJsonArray &groups, const QString &tab, const QDateTime &now)
{
    m_groups = groups;
    m_tab = tab;
    m_now = now;
    rebuild();
}

void ActivityGroupList::clear()
{
    m_groups = {};
    rebuild();
}

void ActivityGroupList::markReviewed(const QString &suggestionId)
{
    // The loop does not stop at the first match, so several groups with the same id are all
    // marked. An unknown id changes nothing but still resets the model.
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        QJsonObject group = m_groups.at(i).toObject();
        if (group.value(kSuggestionId).toString() == suggestionId) {
            group.insert(kReviewed, true);
            // toObject() handed out a copy, so the changed group has to be written back into the
            // array.
            m_groups.replace(i, group);
        }
    }
    rebuild();
}

void ActivityGroupList::markAllReviewed()
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        QJsonObject group = m_groups.at(i).toObject();
        group.insert(kReviewed, true);
        m_groups.replace(i, group);
    }
    rebuild();
}

int ActivityGroupList::newCount() const
{
    int count = 0;
    // Counts built rows rather than raw groups. The two agree because rebuild() caps only the
    // reviewed rows.
    for (const QVariantMap &row : m_rows)
        count += row.value(QStringLiteral("section")).toString() == QLatin1String("new") ? 1 : 0;
    return count;
}

QVariantMap ActivityGroupList::entry(const QJsonObject &group, bool reviewed) const
{
    const QJsonArray executions = group.value(QLatin1String("executions")).toArray();
    const bool skipped = m_tab == QLatin1String("skipped");
    QVariantList chips;
    for (const QJsonValue &value : executions) {
        const QJsonObject execution = value.toObject();
        // On the skipped tab a chip names the planned tools and is not marked failed, whatever the
        // execution's status says.
        chips.append(QVariantMap{
            {QStringLiteral("text"), skipped ? autopilot::plannedToolsText(execution) : autopilot::executionLabel(execution)},
            {QStringLiteral("failed"), !skipped && execution.value(QLatin1String("status")).toString() == QLatin1String("error")}});
    }
    const QString subject = group.value(QLatin1String("email_subject")).toString();
    const QString sender = group.value(QLatin1String("email_from")).toString();
    const QString reasoning = group.value(QLatin1String("triage_reasoning")).toString();
    // The entry's time is that of the last execution in the array. A group without executions
    // gives an empty stamp, for which formatRelativeTime() returns an empty text.
    const QString lastRun = executions.isEmpty() ? QString() : executions.last().toObject().value(QLatin1String("executed_at")).toString();
    return {{QStringLiteral("suggestionId"), group.value(kSuggestionId).toString()},
            {QStringLiteral("emailId"), group.value(QLatin1String("email_id")).toString()},
            {QStringLiteral("subject"), subject.isEmpty() ? QStringLiteral("(No subject)") : subject},
            {QStringLiteral("sender"), sender.isEmpty() ? QStringLiteral("Unknown sender") : sender},
            {QStringLiteral("reasoning"), skipped ? (reasoning.isEmpty() ? QStringLiteral("Escalated to user") : reasoning) : QString()},
            {QStringLiteral("statusIcon"), iconFor(group, m_tab, reviewed)},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("timeText"), autopilot::formatRelativeTime(lastRun, m_now)},
            {QStringLiteral("section"), reviewed ? QStringLiteral("reviewed") : QStringLiteral("new")}};
}

void ActivityGroupList::rebuild()
{
    beginResetModel();
    m_rows.clear();
    // Two passes over the groups put new ones before reviewed ones while keeping the backend's
    // order within each part.
    for (const QJsonValue &value : std::as_const(m_groups)) {
        const QJsonObject group = value.toObject();
        if (!group.value(kReviewed).toBool())
            m_rows.append(entry(group, false));
    }
    int reviewed = 0;
    for (const QJsonValue &value : std::as_const(m_groups)) {
        const QJsonObject group = value.toObject();
        // The counter moves only for reviewed groups, since && stops before it for the others.
        // With 25 new and 30 reviewed groups the list gets 25 + 20 = 45 rows.
        if (group.value(kReviewed).toBool() && reviewed++ < kReviewedShown)
            m_rows.append(entry(group, true));
    }
    endResetModel();
    // Sent after the reset has ended, so that bindings on count and newCount read the finished
    // rows.
    Q_EMIT countChanged();
}

} // namespace tarvexa
