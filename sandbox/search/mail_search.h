#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

class SandboxDatabase;

struct MailSearchCriteria
{
    QString userId;          // the caller (from the token), never a name the request sends
    QStringList tagIds;      // every one must be on the e-mail
    QStringList senders;     // any one of them sent it (addresses, any case)
    QString freeText;
    double threshold = 0.5;  // least share of the free text's words an e-mail must hold
    int limit = 50;
};

// The caller's e-mails and those on the shared boards the caller belongs to that meet the
// criteria, best first, each with its `tags`, `is_shared`, `email_owner` and `score`.
// Scoring: the score is the share of the free text's distinct words found anywhere in the
// e-mail (subject, sender name or address, body), so 0.5 keeps mail holding at least half the
// words; equal scores go to the mail with more of the words in its subject or sender line, then
// to the newest. Without free text every match scores 1, newest first.
QJsonArray searchMail(SandboxDatabase &db, const MailSearchCriteria &criteria);

// Who wrote to the user: addresses or names (a name's word) starting with `prefix`, with the
// number of e-mails from each, most first; the name is the one of the newest e-mail.
QJsonArray senderSuggestions(SandboxDatabase &db, const QString &userId, const QString &prefix, int limit);

} // namespace tarvexa::sandbox
