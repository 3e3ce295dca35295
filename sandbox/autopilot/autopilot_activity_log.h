#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::sandbox {

class SandboxDatabase;

// What the autopilot did, one row per tool execution; the rows of one suggestion form its
// activity group. Groups are read newest first (by their last execution), executions oldest first.
class AutopilotActivityLog
{
public:
    enum class Filter { Executed, Skipped, All };
    static std::optional<Filter> filterFrom(const QString &text);

    explicit AutopilotActivityLog(SandboxDatabase &db) : m_db(db) {}

    QJsonArray groups(const QString &userId, Filter filter, int limit);
    qint64 unreviewedCount(const QString &userId);
    // Marks the caller's groups reviewed: all of them, or the named ones. Returns the groups changed.
    qint64 reviewAll(const QString &userId);
    qint64 review(const QString &userId, const QStringList &suggestionIds);

    bool hasGroup(const QString &suggestionId);
    // One execution of a suggestion the autopilot took on; `fields` are columns of the row.
    QJsonObject record(const QString &userId, const QString &suggestionId, const QJsonObject &fields);
    // The oldest execution still to run, of any group of the user.
    std::optional<QJsonObject> nextToRun(const QString &userId);
    bool groupHasStatus(const QString &suggestionId, const QString &status);
    void finish(const QString &executionId, const QJsonObject &fields);
    void setGroupStatus(const QString &suggestionId, const QString &status);

private:
    SandboxDatabase &m_db;
};

} // namespace tarvexa::sandbox
