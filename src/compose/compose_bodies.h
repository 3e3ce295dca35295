#pragma once

#include "compose/compose_form_data.h"
#include "i18n/display_formats.h"
#include "services/data/email.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts a reply or a forward starts with. Everything taken from a stored message is
// HTML-escaped: the results are rich text for the compose body, and a sender's name or a
// message's text must show as written, never as markup.
namespace tarvexa::compose {

// "Re: " before the subject unless it already starts with "re:" (any case).
QString replySubject(const QString &subject);
// "Fwd: " before the subject unless it already starts with "fwd:" (any case).
QString forwardSubject(const QString &subject);

struct ReplyRecipients
{
    QStringList to;
    QStringList cc;
};

// To is the sender. For "reply-all", Cc is everyone else the message went to (To, then Cc),
// each once, without the user and the sender (addresses compared without regard to case).
// A message the user sent goes again to the people it went to, never back to the user.
ReplyRecipients replyRecipients(const data::Email &email, const QString &mode, const QString &userId);

// The message a reply answers: the open one, unless the user wrote it, then the newest message
// of the thread someone else wrote (drafts never count). The thread's copy is taken when it
// has one, as the open e-mail may be a card, which is read without its body.
data::Email answeredMessage(const data::Email &opened, const QList<data::Email> &thread, const QString &userId);

// What a reply or a forward quotes of a message: its text, else what its HTML reads as.
QString quotableText(const data::Email &email);

// The message's `date` with its year, in the user's zone, clock and language ("Jan 4, 2027,
// 09:05", "4 jan. 2027 09:05"); empty without a date, the text as stored when it cannot be read.
QString localDateText(const QString &date, const DisplayConventions &conventions);

// Two empty lines, "On {date}, {sender} <{address}> wrote:" and the message's text as a grey
// quotation with a rule on its left. Without the user's conventions: US English, the system's zone.
QString quotedReplyBody(const data::Email &email, const DisplayConventions &conventions = {});

// For each message, in the order given (the caller passes the oldest first): two empty lines,
// the forwarded-message header lines and the message's text.
QString forwardBody(const QList<data::Email> &emails, const DisplayConventions &conventions = {});

// The files of the forwarded messages, as references the send fetches and attaches again.
QList<AttachmentRef> forwardedAttachments(const QList<data::Email> &emails);

// A stored draft's text, ready to be put back into the body.
QString draftBody(const QString &text);

} // namespace tarvexa::compose
