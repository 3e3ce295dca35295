/*
 * Turns a send request into a stored message and hands copies to the recipients who have a mailbox
 * here. A JSON body or a multipart form goes through the same field checks and becomes one
 * OutgoingMail. sendMail then resolves what that message refers to (answered e-mail, draft,
 * attachments, thread, column) and writes the sender's row, its files and the copies. The lookups
 * for the sender's side come before the first write, and the single commit comes last. Errors
 * leave as MailError carrying an HTTP status.
 */
#include "mail/outgoing_mail.h"

#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"
#include "mail/mail_delivery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

// In a form these fields hold JSON text that has to be parsed; other fields are taken as plain
// strings.
const QStringList kListFields = {QStringLiteral("to_emails"), QStringLiteral("cc_emails"),
                                 QStringLiteral("bcc_emails"), QStringLiteral("attachment_ids")};

// The answered message, named by its row id or, as mail clients send it, by the provider's
// message id.
std::optional<QJsonObject> ownEmail(SandboxDatabase &db, const QString &mailbox, const QString &id)
{
    // The same id is bound twice, once for each kind of name. The mailbox condition hides other
    // users' mail, and is_draft = 0 keeps a draft from being answered.
    return db.selectOne(QStringLiteral("emails"),
                        QStringLiteral("(id = ? OR provider_message_id = ?) AND user_id = ? AND is_draft = 0"),
                        {id, id, mailbox});
}

// Reads the contents in the order of `ids`; an id listed twice gives the file twice. One id that
// is unknown or belongs to another user fails the whole send, so a message is not sent with part
// of its files.
QList<MailFile> storedFiles(SandboxDatabase &db, const QString &mailbox, const QStringList &ids)
{
    QList<MailFile> files;
    for (const QString &id : ids) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT filename, mime_type, content FROM email_attachments "
                                             "WHERE id = ? AND user_id = ?"),
                              {id, mailbox});
        if (!q.next())
            throw MailError(404, QStringLiteral("Attachment not found: %1").arg(id));
        files.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toByteArray()});
    }
    return files;
}

// The column and position of the thread in the mailbox, or the top of "sent" for a new one.
QPair<QString, qint64> placeFor(SandboxDatabase &db, const QString &mailbox, const QString &threadId)
{
    // The newest placed message of the thread decides. Drafts and rows without a column are left
    // out, since they don't show where the conversation stands.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT board_id, board_position FROM emails WHERE user_id = ? AND thread_id = ? "
                       "AND is_draft = 0 AND board_id IS NOT NULL ORDER BY internal_date DESC LIMIT 1"),
        {mailbox, threadId});
    if (q.next())
        return {q.value(0).toString(), q.value(1).toLongLong()};
    const auto sent = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"),
                                   {mailbox, QStringLiteral("sent")});
    if (!sent)
        throw MailError(409, QStringLiteral("the mailbox has no \"sent\" board"));
    const QString boardId = sent->value(QStringLiteral("id")).toString();
    // A lower position is nearer the top. If the smallest one in the column is 5000, the new
    // message gets 4000, which leaves room between the two.
    QSqlQuery top = db.exec(
        QStringLiteral("SELECT MIN(board_position) FROM emails WHERE user_id = ? AND board_id = ?"),
        {mailbox, boardId});
    // MIN over no rows still returns one row, holding NULL, so next() alone doesn't show that the
    // column is empty. An empty column starts at 0.
    const bool occupied = top.next() && !top.value(0).isNull();
    return {boardId, occupied ? top.value(0).toLongLong() - 1000 : 0};
}

} // namespace

OutgoingMail OutgoingMail::fromJson(const QJsonObject &body)
{
    OutgoingMail m;
    // The key has to be there even when the message goes only to cc or bcc; its list may then be
    // empty, as the next check looks at the three lists together.
    if (!body.contains(QStringLiteral("to_emails")))
        throw MailError(422, QStringLiteral("Field required: to_emails"));
    m.to = mail::addressList(mail::textList(body, QStringLiteral("to_emails")), QStringLiteral("to_emails"));
    m.cc = mail::addressList(mail::textList(body, QStringLiteral("cc_emails")), QStringLiteral("cc_emails"));
    m.bcc = mail::addressList(mail::textList(body, QStringLiteral("bcc_emails")),
                              QStringLiteral("bcc_emails"));
    if (m.to.isEmpty() && m.cc.isEmpty() && m.bcc.isEmpty())
        throw MailError(422, QStringLiteral("At least one recipient is required"));
    if (!body.contains(QStringLiteral("subject")))
        throw MailError(422, QStringLiteral("Field required: subject"));
    m.subject = mail::textField(body, QStringLiteral("subject"));
    m.bodyText = mail::textField(body, QStringLiteral("body_text"));
    m.bodyHtml = mail::textField(body, QStringLiteral("body_html"));
    // Either body is enough; the request fails only when both keys are absent.
    if (!body.contains(QStringLiteral("body_text")) && !body.contains(QStringLiteral("body_html")))
        throw MailError(422, QStringLiteral("Field required: body_text"));
    // Trimmed because sendMail takes an empty string as "not given": a blank thread id then starts
    // the usual search for a thread instead of naming one.
    m.threadId = mail::textField(body, QStringLiteral("thread_id")).trimmed();
    m.inReplyToEmailId = mail::textField(body, QStringLiteral("in_reply_to_email_id")).trimmed();
    m.draftId = mail::textField(body, QStringLiteral("draft_id")).trimmed();
    m.attachmentIds = mail::textList(body, QStringLiteral("attachment_ids"));
    return m;
}

// Rebuilds the JSON body from the form and passes it to fromJson, so a rule added there holds for
// both kinds of request.
OutgoingMail OutgoingMail::fromFormFields(const QHash<QString, QString> &fields)
{
    QJsonObject body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!kListFields.contains(it.key())) {
            body.insert(it.key(), it.value());
            continue;
        }
        // A blank list field means no entries. It is still inserted, so a blank to_emails counts
        // as present and doesn't raise "Field required".
        if (it.value().trimmed().isEmpty()) {
            body.insert(it.key(), QJsonArray());
            continue;
        }
        QJsonParseError error;
        const QJsonDocument list = QJsonDocument::fromJson(it.value().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !list.isArray())
            throw MailError(422, QStringLiteral("%1 must be a JSON list of strings").arg(it.key()));
        body.insert(it.key(), list.array());
    }
    return fromJson(body);
}

SentMail sendMail(SandboxContext &context, const QString &mailbox, const OutgoingMail &mail, qint64 nowMs)
{
    SandboxDatabase &db = *context.database;
    Transaction tx(db);
    const auto user = db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {mailbox});
    if (!user)
        throw MailError(404, QStringLiteral("no such user"));

    std::optional<QJsonObject> replied;
    // An answered e-mail named in the request has to exist, unlike the one remembered by a draft
    // further down.
    if (!mail.inReplyToEmailId.isEmpty()) {
        replied = ownEmail(db, mailbox, mail.inReplyToEmailId);
        if (!replied)
            throw MailError(404, QStringLiteral("Email not found"));
    }
    std::optional<QJsonObject> draft;
    if (!mail.draftId.isEmpty()) {
        // is_draft = 1 matters for more than the lookup: the row found here is deleted after the
        // send, so a sent message named as draft_id must end in 404.
        draft = db.selectOne(QStringLiteral("emails"),
                             QStringLiteral("id = ? AND user_id = ? AND is_draft = 1"),
                             {mail.draftId, mailbox});
        if (!draft)
            throw MailError(404, QStringLiteral("Draft not found"));
        // A draft answer remembers what it answers; a stale reference is dropped, not an error.
        if (!replied && !draft->value(QStringLiteral("in_reply_to")).toString().isEmpty())
            replied = ownEmail(db, mailbox, draft->value(QStringLiteral("in_reply_to")).toString());
    }
    // Loaded before anything is written. Stored attachments come first, uploaded files after them.
    QList<MailFile> files = storedFiles(db, mailbox, mail.attachmentIds);
    files += mail.files;

    // The first thread found wins: the request's, the answered message's, the draft's, then a new
    // id. A draft kept in thread A that answers a message in thread B is therefore sent in B.
    QString threadId = mail.threadId;
    if (threadId.isEmpty() && replied)
        threadId = replied->value(QStringLiteral("thread_id")).toString();
    if (threadId.isEmpty() && draft)
        threadId = draft->value(QStringLiteral("thread_id")).toString();
    if (threadId.isEmpty())
        threadId = mail::hexId();
    // The row id from the request is swapped for the provider's message id, because row ids differ
    // between mailboxes while the message id is handed on with each copy.
    const QString inReplyTo = replied ? replied->value(QStringLiteral("provider_message_id")).toString()
                                      : QString();
    // Needs the final thread id. A newly made one matches no stored message, so the mail goes to
    // "sent".
    const auto [boardId, position] = placeFor(db, mailbox, threadId);

    QString fromName = user->value(QStringLiteral("display_name")).toString();
    if (fromName.isEmpty())
        fromName = mailbox.section(QLatin1Char('@'), 0, 0);
    const QString provider = user->value(QStringLiteral("mail_provider")).toString();
    // Shared by the sent row and all delivered copies, whereas `id` below names the sender's row
    // alone.
    const QString messageId = mail::hexId();
    // This one description fills the row's attachments column and is passed to storeFiles, so both
    // work from the same list.
    const mail::FileList list = mail::describeFiles(files);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Both time fields come from nowMs and so agree. The sender's own message starts out as read,
    // and an absent HTML body or answered message is stored as null, not as an empty string.
    QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("provider_message_id"), messageId},
        {QStringLiteral("thread_id"), threadId},
        {QStringLiteral("subject"), mail.subject},
        {QStringLiteral("snippet"), mail::snippet(mail.bodyText, mail.bodyHtml)},
        {QStringLiteral("from_email"), mailbox},
        {QStringLiteral("from_name"), fromName},
        {QStringLiteral("to_emails"), QJsonArray::fromStringList(mail.to)},
        {QStringLiteral("cc_emails"), QJsonArray::fromStringList(mail.cc)},
        {QStringLiteral("bcc_emails"), QJsonArray::fromStringList(mail.bcc)},
        {QStringLiteral("date"), mail::isoTime(nowMs)},
        {QStringLiteral("internal_date"), nowMs},
        {QStringLiteral("labels"), QJsonArray{QStringLiteral("Sent")}},
        {QStringLiteral("is_read_server"), true},
        {QStringLiteral("is_read_internal"), true},
        {QStringLiteral("is_sent"), true},
        {QStringLiteral("created_internal"), true},
        {QStringLiteral("has_attachments"), !files.isEmpty()},
        {QStringLiteral("attachment_count"), files.size()},
        {QStringLiteral("attachments"), list.column},
        {QStringLiteral("board_id"), boardId},
        {QStringLiteral("board_position"), position},
        {QStringLiteral("user_id"), mailbox},
        {QStringLiteral("provider"), provider.isEmpty() ? QStringLiteral("smtp") : provider},
        {QStringLiteral("send_status"), QStringLiteral("sent")},
        {QStringLiteral("send_attempted_at"), mail::isoTime(nowMs)},
        {QStringLiteral("body_text"), mail.bodyText},
        {QStringLiteral("in_reply_to"), inReplyTo.isEmpty() ? QJsonValue() : QJsonValue(inReplyTo)},
        {QStringLiteral("body_html"), mail.bodyHtml.isEmpty() ? QJsonValue() : QJsonValue(mail.bodyHtml)},
    };
    SentMail out;
    out.row = db.insert(QStringLiteral("emails"), row);
    mail::storeFiles(db, id, mailbox, files, list);
    // The delete goes by id alone; that the row is the sender's draft was settled by the lookup
    // above.
    if (draft)
        db.remove(QStringLiteral("emails"), QStringLiteral("id = ?"), {mail.draftId});
    context.changeFeed->bumpVersion(mailbox, QStringLiteral("emails_version"));

    // Mail to the sender's own address stays one message, the sent one.
    QStringList recipients;
    // An address found in more than one list gets one copy.
    for (const QString &address : mail.to + mail.cc + mail.bcc) {
        if (address != mailbox && !recipients.contains(address))
            recipients.append(address);
    }
    for (const QString &address : recipients) {
        // Addresses without a user here are skipped without an error: they stay in the stored
        // row's recipient lists but don't appear in deliveredTo.
        if (db.count(QStringLiteral("users"), QStringLiteral("email = ?"), {address}) == 0)
            continue;
        // The copy keeps the sender's thread id and message id, which lets a later answer from the
        // recipient be tied to the same conversation.
        IncomingMail copy;
        copy.userEmail = address;
        copy.fromEmail = mailbox;
        copy.fromName = fromName;
        copy.subject = mail.subject;
        copy.bodyText = mail.bodyText;
        copy.bodyHtml = mail.bodyHtml;
        copy.threadId = threadId;
        copy.to = mail.to;
        copy.cc = mail.cc; // Bcc never travels with the message
        copy.inReplyTo = inReplyTo;
        copy.messageId = messageId;
        copy.files = files;
        deliverMail(context, copy, nowMs);
        out.deliveredTo.append(address);
    }
    // Reached only when all copies went through; an exception from any step above leaves the
    // function before the commit.
    tx.commit();
    return out;
}

} // namespace tarvexa::sandbox
