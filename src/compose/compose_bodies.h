#pragma once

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
ReplyRecipients replyRecipients(const data::Email &email, const QString &mode, const QString &userId);

// The message's `date` in the local date-and-time format; empty without a date, the text as
// stored when it cannot be read.
QString localDateText(const QString &date);

// Two empty lines, "On {date}, {sender} <{address}> wrote:" and the message's text as a grey
// quotation with a rule on its left.
QString quotedReplyBody(const data::Email &email);

// For each message, in the order given (the caller passes the oldest first): two empty lines,
// the forwarded-message header lines and the message's text.
QString forwardBody(const QList<data::Email> &emails);

// A stored draft's text, ready to be put back into the body.
QString draftBody(const QString &text);

} // namespace tarvexa::compose
