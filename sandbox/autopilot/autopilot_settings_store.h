#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

class SandboxDatabase;

// The autopilot record of one user, as GET and PUT /autopilot/settings exchange it.
struct AutopilotRecord
{
    bool enabled = false;
    QJsonObject integrationSettings;     // identifier -> bool
    QString autopilotInstructions;
    QJsonObject integrationInstructions; // identifier -> text

    // Only the fields that moved off their initial value besides `enabled`: a record the user
    // never filled in comes back in part, as the backend gives it to a new account.
    QJsonObject toJson() const;
    // The whole record, every field present and of its type; nullopt with a message otherwise.
    static std::optional<AutopilotRecord> fromRequest(const QJsonObject &body, QString *problem);
    bool integrationOn(const QString &identifier) const;
};

class AutopilotSettingsStore
{
public:
    explicit AutopilotSettingsStore(SandboxDatabase &db) : m_db(db) {}

    AutopilotRecord read(const QString &userId);
    void write(const QString &userId, const AutopilotRecord &record);
    // The users whose autopilot is on, in a fixed order.
    QStringList enabledUsers();

private:
    SandboxDatabase &m_db;
};

} // namespace tarvexa::sandbox
