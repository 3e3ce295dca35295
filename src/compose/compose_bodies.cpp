/*
 * Builds what a reply, a forward or a reopened draft starts with, from stored messages: subject,
 * recipients, quoted body and attachment references. Both body builders take a message's text
 * through quotableText() and escapedLines() and its date through localDateText(), then place them
 * in HTML. answeredMessage() picks the message that replyRecipients() and quotedReplyBody() can
 * then work on. The functions keep no state and leave their arguments unchanged.
 */
#include "compose/compose_bodies.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTextDocumentFragment>

namespace tarvexa::compose {

namespace {

QString escapedLines(const QString &text)
{
    // Escaping comes first, or the inserted breaks would be escaped too. CRLF is reduced to LF so
    // that it gives one break: "a<b\r\nc" becomes "a&lt;b<br>c".
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

QString senderOf(const data::Email &email)
{
    return email.fromName.isEmpty() ? email.fromEmail : email.fromName;
}

bool hasPrefix(const QString &subject, QStringView prefix)
{
    return subject.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

QString replySubject(const QString &subject)
{
    return hasPrefix(subject, u"re:") ? subject : QStringLiteral("Re: ") + subject;
}

QString forwardSubject(const QString &subject)
{
    return hasPrefix(subject, u"fwd:") ? subject : QStringLiteral("Fwd: ") + subject;
}

// Example for user a: a message from b to a and c with Cc C and d gives To b and, for "reply-all",
// Cc c and d. If a wrote it to b with Cc c, To is b and Cc is c.
ReplyRecipients replyRecipients(const data::Email &email, const QString &mode, const QString &userId)
{
    ReplyRecipients recipients;
    const auto listed = [](const QStringList &list, const QString &address) {
        return list.contains(address, Qt::CaseInsensitive);
    };
    // With an empty user id this matches only empty addresses, so nobody is left out as the user.
    const auto isUser = [&](const QString &address) { return address.compare(userId, Qt::CaseInsensitive) == 0; };
    QStringList others = email.toEmails + email.ccEmails;
    if (!userId.isEmpty() && isUser(email.fromEmail)) {
        for (const QString &address : email.toEmails) {
            if (!address.isEmpty() && !isUser(address) && !listed(recipients.to, address))
                recipients.to << address;
        }
        // The To addresses have already been placed in recipients.to, so only Cc is left to go
        // through.
        others = email.ccEmails;
    } else if (!email.fromEmail.isEmpty()) {
        recipients.to << email.fromEmail;
    }
    if (mode != u"reply-all")
        return recipients;
    for (const QString &address : std::as_const(others)) {
        if (address.isEmpty() || listed(recipients.cc, address) || listed(recipients.to, address) || isUser(address)
            || address.compare(email.fromEmail, Qt::CaseInsensitive) == 0)
            continue;
        recipients.cc << address;
    }
    return recipients;
}

data::Email answeredMessage(const data::Email &opened, const QList<data::Email> &thread, const QString &userId)
{
    const auto byUser = [&](const data::Email &email) {
        // Without a user id no message counts as the user's, and the opened one is answered.
        return !userId.isEmpty() && email.fromEmail.compare(userId, Qt::CaseInsensitive) == 0;
    };
    data::Email answered = opened;
    for (const data::Email &entry : thread) {
        if (entry.id == opened.id && !entry.isDraft)
            answered = entry;
    }
    if (!byUser(answered))
        return answered;
    // Points into `thread`, which stays unchanged until the copy is returned. With equal times the
    // earlier entry in the list wins.
    const data::Email *newest = nullptr;
    for (const data::Email &entry : thread) {
        if (entry.isDraft || entry.fromEmail.isEmpty() || byUser(entry))
            continue;
        if (!newest || entry.time > newest->time)
            newest = &entry;
    }
    // When nobody else wrote in the thread, the user's own message is returned, and
    // replyRecipients() addresses the people it went to.
    return newest ? *newest : answered;
}

QString quotableText(const data::Email &email)
{
    // Also covers a message with neither text nor HTML, which quotes as empty.
    if (!email.bodyText.isEmpty() || email.bodyHtml.isEmpty())
        return email.bodyText;
    QString text = QTextDocumentFragment::fromHtml(email.bodyHtml).toPlainText();
    text.replace(QChar::Nbsp, u' ');
    return text.trimmed();
}

QList<AttachmentRef> forwardedAttachments(const QList<data::Email> &emails)
{
    QList<AttachmentRef> refs;
    for (const data::Email &email : emails) {
        const QString messageId = email.providerMessageId.isEmpty() ? email.id : email.providerMessageId;
        for (const QJsonValue &value : email.attachments) {
            const QJsonObject file = value.toObject();
            // Going through QVariant accepts an id stored as a number as well as a string: 42
            // gives "42". The size below is read the same way, and is 0 when missing. An entry
            // without an id is skipped, as there would be nothing to fetch it by.
            const QString attachmentId = file.value(QStringLiteral("attachment_id")).toVariant().toString();
            if (attachmentId.isEmpty())
                continue;
            refs.append({messageId, attachmentId, file.value(QStringLiteral("filename")).toString(),
                         file.value(QStringLiteral("mime_type")).toString(),
                         file.value(QStringLiteral("size")).toVariant().toLongLong()});
        }
    }
    return refs;
}

QString localDateText(const QString &date, const DisplayConventions &conventions)
{
    if (date.isEmpty())
        return {};
    const qint64 ms = data::messageTime(std::nullopt, date);
    // 0 stands for a date that could not be read.
    if (ms == 0)
        return date;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // The day is taken after conversion to the zone: 23:30 UTC on Jan 4 is already Jan 5 at UTC+1.
    const QDate day = (conventions.zone.isValid() ? utc.toTimeZone(conventions.zone) : utc.toLocalTime()).date();
    const bool swedish = conventions.language == u"sv";
    const QString dayText = conventions.locale().toString(day, swedish ? QStringLiteral("d MMM yyyy")
                                                                       : QStringLiteral("MMM d, yyyy"));
    return dayText + (swedish ? QStringLiteral(" ") : QStringLiteral(", ")) + formatClockTime(utc, conventions);
}

QString quotedReplyBody(const data::Email &email, const DisplayConventions &conventions)
{
    // QTextDocument draws no border around a block, but it does draw a table cell's left
    // border when the table's borders collapse: the quotation is a one-cell table.
    return QStringLiteral("<br><br><div style=\"color:#666666\">On %1, %2 &lt;%3&gt; wrote:</div>"
                          "<table style=\"margin-left:0.8ex; border-collapse:collapse\" "
                          "cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td style=\"border-left:1px solid #cccccc; padding-left:1ex; color:#666666\">"
                          "%4</td></tr></table>")
        .arg(localDateText(email.date, conventions).toHtmlEscaped(), senderOf(email).toHtmlEscaped(),
             email.fromEmail.toHtmlEscaped(), escapedLines(quotableText(email)));
}

QString forwardBody(const QList<data::Email> &emails, const DisplayConventions &conventions)
{
    QString html;
    for (const data::Email &email : emails) {
        // ComposeForm::hasContent() looks for this exact line to tell the user's text from the
        // forwarded part; change it together with kForwardMarker.
        html += QStringLiteral("<br><br>---------- Forwarded message ---------<br>");
        html += QStringLiteral("From: %1<br>").arg(senderOf(email).toHtmlEscaped());
        html += QStringLiteral("Date: %1<br>").arg(localDateText(email.date, conventions).toHtmlEscaped());
        html += QStringLiteral("Subject: %1<br>").arg(email.subject.toHtmlEscaped());
        html += QStringLiteral("To: %1<br>").arg(email.toEmails.join(QStringLiteral(", ")).toHtmlEscaped());
        html += escapedLines(quotableText(email));
    }
    return html;
}

QString draftBody(const QString &text)
{
    // Line feeds are left in, since compose::setBodyHtml() turns them into breaks when the text is
    // populated.
    return text.toHtmlEscaped();
}

} // namespace tarvexa::compose
