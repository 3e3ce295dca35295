#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace tarvexa::sandbox {

// The outside services behind the calendar, drive, CRM and booking tools, kept in memory per
// user and per kind of record ("events", "files", "contacts", ...). A kind starts with the rows
// its tools give on first use, so every user finds something to work with; nothing survives a
// restart of the sandbox, as nothing of these services is part of the mailbox.
class ToolFakes
{
public:
    using Rows = QMap<QString, QJsonObject>; // by id

    Rows &rows(const QString &userId, const QString &kind, const std::function<QList<QJsonObject>()> &initial);
    // A new id with a readable prefix ("evt_…").
    QString newId(const QString &prefix);

private:
    QHash<QString, Rows> m_rows;
    quint64 m_counter = 0;
};

} // namespace tarvexa::sandbox
