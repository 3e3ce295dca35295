/*
 * Carries out what a user does in the own mailbox: saving drafts, moving mail to the trash,
 * reporting reading time and fetching attachments. Each function takes the user's address and puts
 * it into its queries, so rows of other users are treated as not existing. Saving and trashing
 * each run in one transaction that also raises the change counters, so rows and counters are
 * committed together. Refusals are thrown as MailError with the status to answer.
 */
#include "mail/mailbox_actions.h"

#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

// Gives the board's id, or throws 409 when the user has no board of that slug.
QString boardOf(SandboxDatabase &db, const QString &userEmail, const QString &slug)
{
    const auto board = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"),
                                    {userEmail, slug});
    if (!board)
        throw MailError(409, QStringLiteral("the mailbox has no \"%1\" board").arg(slug));
    return board->value(QStringLiteral("id")).toString();
}

// Above everything the column holds, as fresh mail is.
qint64 topPosition(SandboxDatabase &db, const QString &userEmail, const QString &boardId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT MIN(board_position) FROM emails WHERE user_id = ? AND board_id = ?"),
        {userEmail, boardId});
    // MIN over an empty column still returns a row, holding NULL, and the first mail then gets 0.
    // Smaller numbers stand higher: with a lowest position of -2000 the next is -3000.
    return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() - 1000 : 0;
}

// Three give "?, ?, ?". The count must equal the number of values bound for the list.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

} // namespace

DraftInput DraftInput::fromJson(const QJsonObject &body, const QString &userEmail)
{
    // The field is optional, but if given it must name the caller. It is lower-cased for the
    // comparison, so userEmail has to arrive in lower case.
    const QString owner = mail::textField(body, QStringLiteral("user_id")).trimmed().toLower();
    if (!owner.isEmpty() && owner != userEmail)
        throw MailError(403, QStringLiteral("Cannot save drafts for another user"));
    DraftInput d;
    // Half-typed addresses are what drafts are for: only the types are checked.
    d.to = mail::textList(body, QStringLiteral("to_emails"));
    d.cc = mail::textList(body, QStringLiteral("cc_emails"));
    d.bcc = mail::textList(body, QStringLiteral("bcc_emails"));
    d.subject = mail::textField(body, QStringLiteral("subject"));
    d.bodyText = mail::textField(body, QStringLiteral("body_text"));
    d.bodyHtml = mail::textField(body, QStringLiteral("body_html"));
    // Trimmed, so a draft_id of blanks counts as none and saveDraft creates a new draft. Subject
    // and bodies above keep their white space.
    d.draftId = mail::textField(body, QStringLiteral("draft_id")).trimmed();
    d.inReplyTo = mail::textField(body, QStringLiteral("in_reply_to")).trimmed();
    d.threadId = mail::textField(body, QStringLiteral("thread_id")).trimmed();
    return d;
}

// Updates the draft named by draftId, or creates one when it is empty, and returns the stored row.
QJsonObject saveDraft(SandboxContext &context, const QString &userEmail, const DraftInput &draft,
                      qint64 nowMs)
{
    SandboxDatabase &db = *context.database;
    Transaction tx(db);
    std::optional<QJsonObject> stored;
    if (!draft.draftId.isEmpty()) {
        // The id alone is not enough: mail of another user, or mail that is no draft, answers 404
        // and cannot be overwritten.
        stored = db.selectOne(QStringLiteral("emails"),
                              QStringLiteral("id = ? AND user_id = ? AND is_draft = 1"),
                              {draft.draftId, userEmail});
        if (!stored)
            throw MailError(404, QStringLiteral("Draft not found"));
    }
    QString threadId = draft.threadId;
    // Here the answered message is named by its row id, and it must belong to the user. Its thread
    // is taken over only when the request names none.
    if (!draft.inReplyTo.isEmpty()) {
        const auto answered = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"),
                                           {draft.inReplyTo, userEmail});
        if (!answered)
            throw MailError(404, QStringLiteral("Email not found"));
        if (threadId.isEmpty())
            threadId = answered->value(QStringLiteral("thread_id")).toString();
    }

    // Written on both paths, so an update replaces all of these: a field the client left out is
    // stored empty. An empty HTML body is written as null, which clears an earlier one.
    QJsonObject fields{
        {QStringLiteral("subject"), draft.subject},
        {QStringLiteral("snippet"), mail::snippet(draft.bodyText, draft.bodyHtml)},
        {QStringLiteral("to_emails"), QJsonArray::fromStringList(draft.to)},
        {QStringLiteral("cc_emails"), QJsonArray::fromStringList(draft.cc)},
        {QStringLiteral("bcc_emails"), QJsonArray::fromStringList(draft.bcc)},
        {QStringLiteral("date"), mail::isoTime(nowMs)},
        {QStringLiteral("internal_date"), nowMs},
        {QStringLiteral("body_text"), draft.bodyText},
        {QStringLiteral("body_html"), draft.bodyHtml.isEmpty() ? QJsonValue() : QJsonValue(draft.bodyHtml)},
        {QStringLiteral("updated_at"), mail::isoTime(nowMs)},
    };
    // Thread and answered id are added only when known, so saving a draft again without them keeps
    // the stored values.
    if (!threadId.isEmpty())
        fields.insert(QStringLiteral("thread_id"), threadId);
    if (!draft.inReplyTo.isEmpty())
        fields.insert(QStringLiteral("in_reply_to"), draft.inReplyTo);

    QString id = draft.draftId;
    if (stored) {
        // The id is sufficient here, since the lookup above has checked owner and draft flag.
        db.update(QStringLiteral("emails"), fields, QStringLiteral("id = ?"), {id});
    } else {
        const auto user = db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {userEmail});
        QString fromName = user ? user->value(QStringLiteral("display_name")).toString() : QString();
        if (fromName.isEmpty())
            fromName = userEmail.section(QLatin1Char('@'), 0, 0);
        const QString provider = user ? user->value(QStringLiteral("mail_provider")).toString() : QString();
        const QString boardId = boardOf(db, userEmail, QStringLiteral("drafts"));
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("provider_message_id"), QStringLiteral("draft-") + mail::hexId());
        // Neither the request nor an answered mail gave a thread, so the draft starts its own.
        if (threadId.isEmpty())
            fields.insert(QStringLiteral("thread_id"), mail::hexId());
        fields.insert(QStringLiteral("from_email"), userEmail);
        fields.insert(QStringLiteral("from_name"), fromName);
        fields.insert(QStringLiteral("labels"), QJsonArray{QStringLiteral("Drafts")});
        fields.insert(QStringLiteral("is_read_server"), true);
        fields.insert(QStringLiteral("is_read_internal"), true);
        fields.insert(QStringLiteral("is_draft"), true);
        fields.insert(QStringLiteral("created_internal"), true);
        fields.insert(QStringLiteral("board_id"), boardId);
        // Set only on creation: a new draft goes to the top of its column, and later saves leave
        // it where it is.
        fields.insert(QStringLiteral("board_position"), topPosition(db, userEmail, boardId));
        fields.insert(QStringLiteral("user_id"), userEmail);
        fields.insert(QStringLiteral("provider"), provider.isEmpty() ? QStringLiteral("smtp") : provider);
        db.insert(QStringLiteral("emails"), fields);
    }
    context.changeFeed->bumpVersion(userEmail, QStringLiteral("emails_version"));
    tx.commit();
    // Read back to return the row as the database holds it. The result can be dereferenced because
    // the row was updated or inserted just above.
    return *db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ?"), {id});
}

// Ids that are not the user's are passed over without an error, and the counts in the result tell
// what was really changed: with three ids of which two belong to the user, trashed is 2.
TrashResult trashEmails(SandboxContext &context, const QString &userEmail, const QStringList &ids,
                        qint64 nowMs)
{
    SandboxDatabase &db = *context.database;
    Transaction tx(db);
    const QString trash = boardOf(db, userEmail, QStringLiteral("trash"));
    // The order follows the placeholders of the condition below: the user first, then the ids.
    QVariantList binds{userEmail};
    for (const QString &id : ids)
        binds.append(id);
    const QString owned = QStringLiteral("user_id = ? AND id IN (%1)").arg(placeholders(ids.size()));
    TrashResult result;
    // Read once before the update, so all mails of this call share one position above the column's
    // earlier content.
    const qint64 top = topPosition(db, userEmail, trash);
    result.trashed = int(
        db.update(QStringLiteral("emails"),
                  QJsonObject{{QStringLiteral("board_id"), trash},
                              {QStringLiteral("board_position"), top},
                              {QStringLiteral("labels"), QJsonArray{QStringLiteral("Trash")}},
                              {QStringLiteral("is_inbox"), false},
                              {QStringLiteral("updated_at"), mail::isoTime(nowMs)}},
                  owned, binds)
            .size());
    // The next statement has its placeholders the other way round: [user, a, b] becomes [a, b,
    // user].
    QVariantList linkBinds = binds.mid(1);
    linkBinds.append(userEmail);
    // Only links to the user's pending suggestions go; suggestions in another state keep theirs.
    result.unlinked = int(
        db.remove(QStringLiteral("suggestion_emails"),
                  QStringLiteral("email_id IN (%1) AND suggestion_id IN (SELECT id FROM suggestions "
                                 "WHERE user_id = ? AND status = 'pending')")
                      .arg(placeholders(ids.size())),
                  linkBinds)
            .size());
    // Each counter is raised only if its table changed, so a call that matched nothing does not
    // announce a change.
    if (result.trashed > 0)
        context.changeFeed->bumpVersion(userEmail, QStringLiteral("emails_version"));
    if (result.unlinked > 0)
        context.changeFeed->bumpVersion(userEmail, QStringLiteral("suggestions_version"));
    tx.commit();
    return result;
}

// Adds to the time already recorded for this user and e-mail and returns the new total.
qint64 recordReadingTime(SandboxContext &context, const QString &userEmail, const QString &emailId,
                         qint64 seconds)
{
    SandboxDatabase &db = *context.database;
    // Checked first, as the insert itself does not look at who owns the e-mail.
    if (db.count(QStringLiteral("emails"), QStringLiteral("id = ? AND user_id = ?"), {emailId, userEmail})
        == 0)
        throw MailError(404, QStringLiteral("Email not found"));
    // One row for each user and e-mail. Reports of 30 and then 15 seconds leave seconds at 45 and
    // reports at 2; on a conflict the row keeps its old id and the new one is dropped.
    db.exec(
        QStringLiteral(
            "INSERT INTO email_reading_times (id, user_id, email_id, seconds, reports, updated_at) "
            "VALUES (?, ?, ?, ?, 1, ?) ON CONFLICT (user_id, email_id) DO UPDATE SET "
            "seconds = seconds + excluded.seconds, reports = reports + 1, updated_at = excluded.updated_at"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces), userEmail, emailId, seconds,
         SandboxDatabase::nowIso()});
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT seconds FROM email_reading_times WHERE user_id = ? AND email_id = ?"),
        {userEmail, emailId});
    return q.next() ? q.value(0).toLongLong() : seconds;
}

// The message may be named by its row id or its provider id, so messageId is bound twice. The user
// must own both the attachment and the e-mail; any mismatch gives nullopt, without telling which
// part failed.
std::optional<MailFile> findAttachment(SandboxContext &context, const QString &userEmail,
                                       const QString &messageId, const QString &attachmentId)
{
    QSqlQuery q = context.database->exec(
        QStringLiteral(
            "SELECT a.filename, a.mime_type, a.content FROM email_attachments a JOIN emails e ON e.id = "
            "a.email_id "
            "WHERE a.id = ? AND a.user_id = ? AND e.user_id = ? AND (e.id = ? OR e.provider_message_id = ?)"),
        {attachmentId, userEmail, userEmail, messageId, messageId});
    if (!q.next())
        return std::nullopt;
    // The indexes follow the order of the columns in the SELECT.
    return MailFile{q.value(0).toString(), q.value(1).toString(), q.value(2).toByteArray()};
}

} // namespace tarvexa::sandbox
