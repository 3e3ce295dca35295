#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::data {

// One stored message (table `emails`). Parsed leniently: absent or oddly typed fields take
// their empty value, so that one odd row never costs the user a whole column.
struct Email
{
    QString id;
    QString providerMessageId;
    QString threadId;
    QString subject;
    QString snippet;
    QString fromEmail;
    QString fromName;
    QStringList toEmails;
    QStringList ccEmails;
    QStringList bccEmails;
    QString date;
    std::optional<qint64> internalDate;   // ms since 1970; the service may send it as text
    QStringList labels;
    bool isReadServer = false;
    bool isReadInternal = false;
    bool isStarred = false;
    bool isInbox = false;
    bool isDraft = false;
    bool isSent = false;
    bool isAutopilot = false;
    bool createdInternal = false;
    QString inReplyTo;
    bool hasAttachments = false;
    qint64 attachmentCount = 0;
    QJsonArray attachments;
    QString syncedAt;
    QString boardId;
    qint64 boardPosition = 0;             // absent counts as 0, as the column order wants
    QString userId;
    QString provider;
    QString sendStatus;
    QString sendError;
    QString sendAttemptedAt;
    QString bodyText;
    QString bodyHtml;

    // The message's time: internal date, else the date header, else 0. Kept with the record
    // because sorting and de-duplication compare it many times per row.
    qint64 time = 0;

    // The row as received, for screens that read columns not named above. Rows read in bulk
    // for a column keep only those columns here.
    QJsonObject raw;

    // Thread key: the conversation, or the message itself when it has none.
    const QString &threadKey() const { return threadId.isEmpty() ? id : threadId; }

    static Email fromJson(const QJsonObject &row);
    // The record as a row again: the columns named above, then those only `raw` holds.
    QJsonObject toJson() const;
};

// The message time rule on its own: internal date when present, else `date` read as ISO 8601
// (or RFC 2822), else 0.
qint64 messageTime(const std::optional<qint64> &internalDate, const QString &date);

// The column list of every list query: everything but the bodies.
QString standardEmailColumns();

} // namespace tarvexa::data
