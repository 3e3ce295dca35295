#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa {

// A message to send. cc and bcc are left out when empty, the optional keys when absent.
struct OutgoingEmail
{
    QStringList to;
    QString subject;
    QString bodyText;
    QStringList cc;
    QStringList bcc;
    std::optional<QString> inReplyToEmailId;
    std::optional<QString> threadId;
    std::optional<QString> draftId;

    QJsonObject toJson() const;
};

// Sending from a shared board as one of its members.
struct SendAsEmail
{
    QString sharedBoardId;
    QString sendAsUser;
    OutgoingEmail email;            // its draftId is not sent on this path

    QJsonObject toJson() const;
};

struct DraftFields
{
    QString userId;
    QString subject;
    QString bodyText;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    std::optional<QString> draftId;
    std::optional<QString> inReplyTo;
    std::optional<QString> threadId;

    QJsonObject toJson() const;
};

struct EmailSearch
{
    QString userId;
    QStringList tags;
    QStringList senders;
    QString freeText;
    double threshold = 0.0;
    int limit = 50;

    QJsonObject toJson() const;
};

// One file of a multipart send.
struct AttachmentFile
{
    QString filename;
    QString mimeType;
    QByteArray content;
};

} // namespace tarvexa
