#pragma once

#include "mail/mail_rows.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

struct SandboxContext;

// POST /emails/drafts: a new draft, or a stored one rewritten when `draft_id` is given.
struct DraftInput
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString bodyText;
    QString bodyHtml;
    QString draftId;
    QString inReplyTo; // the answered e-mail's row id
    QString threadId;

    // MailError(422) for mistyped fields, 403 for another user's `user_id`.
    static DraftInput fromJson(const QJsonObject &body, const QString &userEmail);
};

// Writes the draft into the user's "drafts" column and raises the e-mail counter; returns the
// stored row. The recipients, subject and bodies are replaced as given (a form that leaves out
// an empty cc clears it); the thread and the answered e-mail stay when not given.
// MailError 404 for an unknown draft or answered e-mail, 409 without a "drafts" column.
QJsonObject saveDraft(SandboxContext &context, const QString &userEmail, const DraftInput &draft,
                      qint64 nowMs);

struct TrashResult
{
    int trashed = 0;
    int unlinked = 0; // links of pending suggestions removed
};
// Moves the user's e-mails among `ids` to "trash" and takes them out of the user's pending
// suggestions; other ids are ignored. Raises the e-mail (and, when a suggestion changed, the
// suggestion) counter.
TrashResult trashEmails(SandboxContext &context, const QString &userEmail, const QStringList &ids,
                        qint64 nowMs);

// Adds `seconds` to the time the user spent reading the e-mail; returns the total.
// MailError 404 for an e-mail that is not the user's.
qint64 recordReadingTime(SandboxContext &context, const QString &userEmail, const QString &emailId,
                         qint64 seconds);

// One stored attachment of the user's message, found by the message's row id or provider id.
std::optional<MailFile> findAttachment(SandboxContext &context, const QString &userEmail,
                                       const QString &messageId, const QString &attachmentId);

} // namespace tarvexa::sandbox
