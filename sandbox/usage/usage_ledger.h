#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace tarvexa::sandbox {

class SandboxDatabase;

// A usage report that cannot be kept or a period that cannot be read: answered 422.
struct UsageInputError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// One model call to account: its tokens by kind. `usageType` is "base" (the backend's own mail
// work, the only kind with cache tokens), "chat_agent", "autopilot" or "autopilot_triage".
struct UsageEntry
{
    QString userId;
    QString modelName;
    QString usageType;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheWriteTokens = 0;
    qint64 cacheReadTokens = 0;
    QString createdAt;   // ISO 8601 UTC; now when empty

    // The body of POST /usage/track; throws UsageInputError naming the bad field.
    static UsageEntry fromJson(const QJsonObject &body);
};

// The kept usage records and the reports built from them.
class UsageLedger
{
public:
    explicit UsageLedger(SandboxDatabase &db) : m_db(db) {}

    void record(const UsageEntry &entry);
    // {"models": [...], "months": [{"month": "YYYY-MM", "models": {model: record}}]}, newest
    // month first; models in the order of their first use.
    QJsonObject monthly(const QString &userId);
    // {"days": [{"date": "YYYY-MM-DD", "models": {...}}]} of one month (YYYY-MM), oldest day
    // first; throws UsageInputError for a month of another form.
    QJsonObject daily(const QString &userId, const QString &month);

private:
    SandboxDatabase &m_db;
};

} // namespace tarvexa::sandbox
