/*
 * Turns a JSON body or a prepared message into a stored, unread e-mail of one user. Parsing checks
 * the fields and reports problems as MailError; delivery then looks up the user and the board,
 * builds the row and writes it with its files. The file ids are made once, before the write,
 * because both the row's attachment list and the file table carry them. The user's e-mail address
 * serves as the user id throughout.
 */
#include "mail/mail_delivery.h"

#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

// The control endpoint answers 400 for every malformed field, as it always did.
QString deliveryText(const QJsonObject &body, const QString &key, bool required)
{
    // textField throws 422; only the status is changed here, and the detail text is passed on.
    try {
        return mail::textField(body, key, required);
    } catch (const MailError &error) {
        throw MailError(400, error.detail());
    }
}

} // namespace

IncomingMail IncomingMail::fromJson(const QJsonObject &body)
{
    IncomingMail mail;
    // Trimmed and lower-cased because deliverMail looks the user up by equality and stores this
    // text as the row's user_id. The sender's address keeps its case.
    mail.userEmail = deliveryText(body, QStringLiteral("email"), true).trimmed().toLower();
    mail.fromEmail = deliveryText(body, QStringLiteral("from_email"), true).trimmed();
    if (!mail.fromEmail.contains(QLatin1Char('@')))
        throw MailError(400, QStringLiteral("from_email must be an address"));
    mail.fromName = deliveryText(body, QStringLiteral("from_name"), false);
    mail.subject = deliveryText(body, QStringLiteral("subject"), false);
    mail.bodyText = deliveryText(body, QStringLiteral("body_text"), false);
    mail.bodyHtml = deliveryText(body, QStringLiteral("body_html"), false);
    mail.threadId = deliveryText(body, QStringLiteral("thread_id"), false).trimmed();
    // Throws 400 by itself, so it needs no translation. The fields to, cc, inReplyTo and messageId
    // are not read from the body and stay empty, which gives deliverMail its defaults.
    mail.files = mail::filesFromJson(body.value(QStringLiteral("attachments")),
                                     QStringLiteral("attachments"));
    return mail;
}

DeliveredMail deliverMail(SandboxContext &context, const IncomingMail &mail, qint64 nowMs)
{
    SandboxDatabase &db = *context.database;
    const auto user = db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {mail.userEmail});
    if (!user)
        throw MailError(404, QStringLiteral("no such user"));
    // The lookups run before the transaction opens, so an unknown user or a lacking board is
    // refused before anything is written.
    const auto board = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"),
                                    {mail.userEmail, QStringLiteral("new")});
    if (!board)
        throw MailError(409, QStringLiteral("the user has no \"new\" board"));

    DeliveredMail out;
    out.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    out.threadId = mail.threadId.isEmpty() ? mail::hexId() : mail.threadId;
    const QString provider = user->value(QStringLiteral("mail_provider")).toString();
    // Creates the attachment ids. storeFiles below must get this same list, or the ids in the row
    // would not lead to the stored files.
    const mail::FileList files = mail::describeFiles(mail.files);

    // Both read flags start false and the only label is INBOX, so the message shows up as new
    // mail. An empty recipient list becomes the receiving user, and a user without a mail provider
    // counts as "smtp".
    QJsonObject row{
        {QStringLiteral("id"), out.id},
        {QStringLiteral("provider_message_id"), mail.messageId.isEmpty() ? mail::hexId() : mail.messageId},
        {QStringLiteral("thread_id"), out.threadId},
        {QStringLiteral("subject"), mail.subject},
        {QStringLiteral("snippet"), mail::snippet(mail.bodyText, mail.bodyHtml)},
        {QStringLiteral("from_email"), mail.fromEmail},
        {QStringLiteral("from_name"), mail.fromName},
        {QStringLiteral("to_emails"),
         QJsonArray::fromStringList(mail.to.isEmpty() ? QStringList{mail.userEmail} : mail.to)},
        {QStringLiteral("cc_emails"), QJsonArray::fromStringList(mail.cc)},
        {QStringLiteral("date"), mail::isoTime(nowMs)},
        {QStringLiteral("internal_date"), nowMs},
        {QStringLiteral("labels"), QJsonArray{QStringLiteral("INBOX")}},
        {QStringLiteral("is_read_server"), false},
        {QStringLiteral("is_read_internal"), false},
        {QStringLiteral("is_inbox"), true},
        {QStringLiteral("is_draft"), false},
        {QStringLiteral("is_sent"), false},
        {QStringLiteral("created_internal"), false},
        {QStringLiteral("has_attachments"), !mail.files.isEmpty()},
        {QStringLiteral("attachment_count"), mail.files.size()},
        {QStringLiteral("attachments"), files.column},
        {QStringLiteral("board_id"), board->value(QStringLiteral("id"))},
        {QStringLiteral("user_id"), mail.userEmail},
        {QStringLiteral("provider"), provider.isEmpty() ? QStringLiteral("smtp") : provider},
        {QStringLiteral("body_text"), mail.bodyText},
    };
    // The HTML body and the answered id are left out of the row when empty, not written as empty
    // text.
    if (!mail.bodyHtml.isEmpty())
        row.insert(QStringLiteral("body_html"), mail.bodyHtml);
    if (!mail.inReplyTo.isEmpty())
        row.insert(QStringLiteral("in_reply_to"), mail.inReplyTo);
    // The row goes in before its files, which refer to it by id. An exception from here on leaves
    // the function before commit() is reached.
    Transaction tx(db);
    db.insert(QStringLiteral("emails"), row);
    mail::storeFiles(db, out.id, mail.userEmail, mail.files, files);
    context.changeFeed->bumpVersion(mail.userEmail, QStringLiteral("emails_version"));
    tx.commit();
    return out;
}

} // namespace tarvexa::sandbox
