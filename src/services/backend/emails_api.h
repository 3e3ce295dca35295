#pragma once

#include "services/backend/email_records.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// The backend's mail endpoints (/emails/*): search, sender suggestions, sending (JSON,
// multipart, as a shared-board member), drafts, trash, reading time and attachments.
class EmailsApi
{
public:
    explicit EmailsApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<QJsonValue> search(EmailSearch search);
    // The `senders` list (each with `email`, `name`, `count`).
    QCoro::Task<QJsonArray> senders(QString userId, QString query = {}, int limit = 5);
    QCoro::Task<QJsonValue> send(OutgoingEmail email);
    QCoro::Task<QJsonValue> sendWithAttachments(OutgoingEmail email, QList<AttachmentFile> files);
    QCoro::Task<QJsonValue> sendAs(SendAsEmail email);
    // The stored draft's id.
    QCoro::Task<QString> saveDraft(DraftFields draft);
    QCoro::Task<bool> trash(QStringList emailIds);
    QCoro::Task<bool> recordReadingTime(QString emailId, int activeSeconds);
    // The file's bytes; a failure status fails with "Failed to download attachment".
    QCoro::Task<QByteArray> downloadAttachment(QString messageId, QString attachmentId);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
