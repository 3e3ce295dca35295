#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::sandbox {

class SandboxDatabase;

// How the tools show a user's mail to the model: boards by slug and short e-mail summaries.
class MailboxView
{
public:
    MailboxView(SandboxDatabase &db, const QString &userId);

    std::optional<QJsonObject> board(const QString &slug) const;
    // The board or a ToolError that tells the model where to find the slugs.
    QJsonObject requireBoard(const QString &slug) const;
    QString slugOf(const QString &boardId) const { return m_slugs.value(boardId); }

    // The user's e-mail or a ToolError.
    QJsonObject requireEmail(const QString &emailId) const;
    QJsonObject summary(const QJsonObject &email) const;
    QJsonArray summaries(const QList<QJsonObject> &emails) const;
    // The stored files of an e-mail as the compose form takes them (provider_message_id,
    // attachment_id, filename, mime_type, size).
    QJsonArray attachmentRefs(const QJsonObject &email) const;
    QJsonArray attachments(const QJsonObject &email) const;

private:
    SandboxDatabase &m_db;
    QString m_userId;
    QHash<QString, QString> m_slugs; // board id → slug
};

// "?, ?, ?" for an IN list.
QString placeholderList(qsizetype count);

} // namespace tarvexa::sandbox
