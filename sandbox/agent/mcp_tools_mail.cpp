// The mail tools: boards, listing, search, reading, moving, drafts and forwarding, on the
// caller's real rows.

#include "agent/mailbox_view.h"
#include "agent/mcp_tool.h"
#include "agent/suggestion_resolution.h"
#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"
#include "mail/outgoing_mail.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// Decides the is_system flag in getAllBoards(). The comparison is exact and case-sensitive, so a
// user's board with the slug "Inbox" would not count as a system board.
const QStringList kSystemSlugs = {QStringLiteral("new"), QStringLiteral("inbox"), QStringLiteral("complete"),
                                  QStringLiteral("sent"), QStringLiteral("drafts"), QStringLiteral("spam"),
                                  QStringLiteral("trash"), QStringLiteral("pre-process")};

// Makes a LIKE pattern that finds the word literally anywhere in a column. The SQL must say ESCAPE
// '\' for it to work, as the clauses in searchEmails() do.
QString containsPattern(const QString &word)
{
    QString escaped = word;
    // The backslash has to be doubled first, or the ones added for % and _ would be doubled too.
    // The word 50%_a becomes %50\%\_a%, which matches those five characters and not a wildcard.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

QStringList addresses(const ToolCall &call, const QString &key)
{
    QStringList list;
    for (const QString &value : call.textList(key)) {
        const QString address = value.trimmed().toLower();
        if (!address.contains(u'@') || address.startsWith(u'@') || address.endsWith(u'@'))
            throw ToolError(QStringLiteral("%1: not a valid e-mail address: %2").arg(key, value));
        list.append(address);
    }
    return list;
}

// Lists the user's boards in display order, with the name deciding ties. Each listed board costs
// one more query for its e-mail count, which takes in read, unread and draft rows alike.
QJsonObject getAllBoards(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const bool hidden = call.flag(QStringLiteral("include_hidden"));
    QJsonArray boards;
    for (const QJsonObject &b : db.select(QStringLiteral("boards"), QStringLiteral("user_id = ?"), {call.userId},
                                          QStringLiteral("display_order, name"))) {
        // A hidden board is skipped before its e-mails are counted, and it is missing from "count"
        // as well, which is the number of boards listed.
        if (b.value(QStringLiteral("is_hidden")).toBool() && !hidden)
            continue;
        const QString slug = b.value(QStringLiteral("slug")).toString();
        boards.append(QJsonObject{
            {QStringLiteral("id"), b.value(QStringLiteral("id"))},
            {QStringLiteral("slug"), slug},
            {QStringLiteral("name"), b.value(QStringLiteral("name"))},
            {QStringLiteral("color"), b.value(QStringLiteral("color"))},
            {QStringLiteral("description"), b.value(QStringLiteral("description"))},
            {QStringLiteral("is_system"), kSystemSlugs.contains(slug)},
            {QStringLiteral("email_count"), db.count(QStringLiteral("emails"), QStringLiteral("user_id = ? AND board_id = ?"),
                                                     {call.userId, b.value(QStringLiteral("id")).toString()})},
        });
    }
    return success({{QStringLiteral("boards"), boards}, {QStringLiteral("count"), boards.size()}});
}

// Returns one slice of a board along with the total number of matches, so that the model can page
// by raising offset. An unknown slug ends in requireBoard()'s ToolError before any e-mail is read.
QJsonObject getEmailsInBoard(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const MailboxView view(db, call.userId);
    const QJsonObject board = view.requireBoard(call.requiredText(QStringLiteral("board_slug")));
    QString where = QStringLiteral("user_id = ? AND board_id = ?");
    if (call.flag(QStringLiteral("unread_only")))
        where += QStringLiteral(" AND is_read_internal = 0");
    // The same condition and values serve the list and the total below. A filter added for one
    // must reach both, or the total would no longer describe the list.
    const QVariantList binds{call.userId, board.value(QStringLiteral("id")).toString()};
    const int limit = int(call.integer(QStringLiteral("limit"), 20));
    const int offset = int(call.integer(QStringLiteral("offset"), 0));
    // LIMIT and OFFSET ride along at the end of the ordering text. They are formatted from ints
    // that the schema keeps to 1-100 and to 0 or more. Rows with equal board_position come newest
    // first, which is how the messages of a conversation moved by moveEmails() are listed, since
    // they share one position.
    const auto rows = db.select(QStringLiteral("emails"), where, binds,
                                QStringLiteral("board_position, internal_date DESC LIMIT %1 OFFSET %2").arg(limit).arg(offset));
    return success({{QStringLiteral("board"), QJsonObject{{QStringLiteral("slug"), board.value(QStringLiteral("slug"))},
                                                          {QStringLiteral("name"), board.value(QStringLiteral("name"))}}},
                    {QStringLiteral("total"), db.count(QStringLiteral("emails"), where, binds)},
                    {QStringLiteral("emails"), view.summaries(rows)}});
}

// Collects SQL conditions and their values side by side and joins the conditions with AND. The
// values are bound by position, so each clause must append its own in the order of its question
// marks. Without words or filters the result is the newest e-mails that are not drafts.
QJsonObject searchEmails(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const MailboxView view(db, call.userId);
    QStringList where{QStringLiteral("user_id = ?"), QStringLiteral("is_draft = 0")};
    QVariantList binds{call.userId};
    const auto words = call.text(QStringLiteral("query")).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Each word must appear in at least one of the five columns, but different words may match in
    // different ones. "invoice berg" finds an e-mail with "invoice" in its subject and Berg as its
    // sender. Runs of spaces yield no empty words.
    for (const QString &word : words) {
        where.append(QStringLiteral("(subject LIKE ? ESCAPE '\\' OR snippet LIKE ? ESCAPE '\\' OR body_text LIKE ? ESCAPE '\\' "
                                    "OR from_email LIKE ? ESCAPE '\\' OR from_name LIKE ? ESCAPE '\\')"));
        // Five values for each word, one for each LIKE above; two words add ten. The number must
        // change with the columns in that clause.
        for (int i = 0; i < 5; ++i)
            binds.append(containsPattern(word));
    }
    const QJsonObject filters = call.object(QStringLiteral("filters"));
    if (filters.contains(QLatin1String("from"))) {
        where.append(QStringLiteral("(from_email LIKE ? ESCAPE '\\' OR from_name LIKE ? ESCAPE '\\')"));
        binds << containsPattern(filters.value(QLatin1String("from")).toString()) << containsPattern(filters.value(QLatin1String("from")).toString());
    }
    if (filters.contains(QLatin1String("board_slug"))) {
        where.append(QStringLiteral("board_id = ?"));
        // The slug is turned into the board's id here. A wrong slug throws a ToolError, so the
        // model learns of the mistake instead of getting an empty result.
        binds.append(view.requireBoard(filters.value(QLatin1String("board_slug")).toString()).value(QStringLiteral("id")).toString());
    }
    // The type test separates a missing filter from false: without the key both kinds are found,
    // and false asks for e-mails without files. For unread_only below, false and missing mean the
    // same.
    if (filters.value(QLatin1String("has_attachments")).isBool()) {
        where.append(QStringLiteral("has_attachments = ?"));
        binds.append(filters.value(QLatin1String("has_attachments")).toBool() ? 1 : 0);
    }
    if (filters.value(QLatin1String("unread_only")).toBool())
        where.append(QStringLiteral("is_read_internal = 0"));
    const QJsonObject range = filters.value(QLatin1String("date_range")).toObject();
    // "after" includes its moment and "before" leaves it out, so two ranges that meet at one time
    // do not both return the same e-mail.
    for (const auto &[key, op] : {std::pair{QStringLiteral("after"), QStringLiteral(">=")}, std::pair{QStringLiteral("before"), QStringLiteral("<")}}) {
        if (!range.contains(key))
            continue;
        where.append(QStringLiteral("internal_date %1 ?").arg(op));
        // internal_date is compared in milliseconds since 1970: "1970-01-02T00:00:00Z" becomes
        // 86400000. A time written without a zone is read as local time.
        binds.append(QDateTime::fromString(range.value(key).toString(), Qt::ISODate).toMSecsSinceEpoch());
    }
    const int limit = int(call.integer(QStringLiteral("limit"), 10));
    const auto rows = db.select(QStringLiteral("emails"), where.join(QStringLiteral(" AND ")), binds,
                                QStringLiteral("internal_date DESC LIMIT %1").arg(limit));
    // The count is the number of rows returned, so it stops at the limit. It is not the number of
    // all matches, unlike "total" in getEmailsInBoard().
    return success({{QStringLiteral("count"), rows.size()}, {QStringLiteral("emails"), view.summaries(rows)}});
}

// Starts from the short summary and adds recipients, body, files and the provider's id. It just
// reads: the e-mail's unread state is not touched.
QJsonObject readEmail(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const MailboxView view(db, call.userId);
    const QJsonObject email = view.requireEmail(call.requiredText(QStringLiteral("email_id")));
    QString body = email.value(QStringLiteral("body_text")).toString();
    // An e-mail without plain text is shown through its HTML, with tags removed and runs of white
    // space collapsed. "<p>Hi</p> <p>Bob</p>" becomes "Hi Bob". The stored row stays as it is.
    if (body.isEmpty())
        body = email.value(QStringLiteral("body_html")).toString().remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
    QJsonObject shown = view.summary(email);
    shown.insert(QStringLiteral("to"), email.value(QStringLiteral("to_emails")));
    shown.insert(QStringLiteral("cc"), email.value(QStringLiteral("cc_emails")));
    shown.insert(QStringLiteral("body_text"), body);
    shown.insert(QStringLiteral("attachments"), view.attachments(email));
    shown.insert(QStringLiteral("provider_message_id"), email.value(QStringLiteral("provider_message_id")));
    QJsonObject result{{QStringLiteral("email"), shown}};
    if (call.flag(QStringLiteral("include_thread"))) {
        // The conversation is listed oldest first as summaries. The query does not leave out the
        // e-mail being read, and drafts of the same thread are included.
        result.insert(QStringLiteral("thread"),
                      view.summaries(db.select(QStringLiteral("emails"), QStringLiteral("user_id = ? AND thread_id = ?"),
                                               {call.userId, email.value(QStringLiteral("thread_id")).toString()},
                                               QStringLiteral("internal_date"))));
    }
    return success(result);
}

// The visible text of a PDF: the strings of its text operators, which is what the seeded files hold.
QString pdfText(const QByteArray &content)
{
    // Latin-1 turns each byte into one character, so the pattern can run over a file that mixes
    // text and binary data. Each string found becomes a line. A PDF without readable text
    // operators gives an empty text.
    QStringList parts;
    // Captures what stands in parentheses before Tj. A backslash takes the next character with it,
    // so an escaped parenthesis does not end the string: (Total \(net\)) Tj yields "Total (net)"
    // once the loop has removed those backslashes.
    static const QRegularExpression shown(QStringLiteral("\\(((?:\\\\.|[^\\\\)])*)\\)\\s*Tj"));
    auto it = shown.globalMatch(QString::fromLatin1(content));
    while (it.hasNext())
        parts.append(it.next().captured(1).replace(QStringLiteral("\\("), QStringLiteral("(")).replace(QStringLiteral("\\)"), QStringLiteral(")")));
    return parts.join(u'\n');
}

// Chooses how to show a file by its stored MIME type: text and JSON are decoded as UTF-8, a PDF
// goes through pdfText(), and other types get a null text with a note.
QJsonObject readAttachment(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const QString emailId = call.requiredText(QStringLiteral("email_id"));
    // Called for its ToolError alone; the e-mail it returns is not needed. A wrong e-mail id thus
    // gets its own message, apart from that for a wrong attachment id. The query below still ties
    // the file to both the e-mail and the user.
    MailboxView(db, call.userId).requireEmail(emailId);
    QSqlQuery q = db.exec(QStringLiteral("SELECT filename, mime_type, size, content FROM email_attachments "
                                         "WHERE id = ? AND email_id = ? AND user_id = ?"),
                          {call.requiredText(QStringLiteral("attachment_id")), emailId, call.userId});
    if (!q.next())
        throw ToolError(QStringLiteral("No such attachment on this e-mail"));
    const QString mime = q.value(1).toString();
    const QByteArray content = q.value(3).toByteArray();
    QJsonValue text = QJsonValue::Null;
    // The limit of 20000 counts bytes and is applied before decoding. The size in the answer comes
    // from the stored column and is not reduced, so a larger number there shows that the text is
    // just the beginning.
    if (mime.startsWith(QLatin1String("text/")) || mime == QLatin1String("application/json"))
        text = QString::fromUtf8(content.left(20000));
    else if (mime == QLatin1String("application/pdf"))
        text = pdfText(content);
    QJsonObject result{{QStringLiteral("filename"), q.value(0).toString()},
                       {QStringLiteral("mime_type"), mime},
                       {QStringLiteral("size"), q.value(2).toLongLong()},
                       {QStringLiteral("content_text"), text}};
    // Null means that the type has no reader. An empty text file or a PDF without strings gives an
    // empty string instead and so gets no note.
    if (text.isNull())
        result.insert(QStringLiteral("note"), QStringLiteral("Binary file; its content cannot be shown as text"));
    return success(result);
}

// Moves whole conversations to one board and, if the call carries out a suggestion, resolves that
// too. Ids that are not in the mailbox do not stop the others: they come back under not_found, and
// the call fails just when none is found. Checks and lookups come before the transaction, so a
// refused call has written nothing.
QJsonObject moveEmails(const ToolCall &call)
{
    SandboxDatabase &db = *call.context.database;
    const MailboxView view(db, call.userId);
    const QString suggestionId = call.text(QStringLiteral("suggestion_id"));
    QStringList ids = call.textList(QStringLiteral("email_ids"));
    // With a suggestion_id, the email_ids of the call are ignored. That is why the schema requires
    // just board_slug, and why the test for an empty list comes after this step.
    if (!suggestionId.isEmpty())
        ids = suggestionEmailIds(call.context, call.userId, suggestionId); // the user's latest choice of cards
    if (ids.isEmpty())
        throw ToolError(QStringLiteral("email_ids must name at least one e-mail"));
    const QJsonObject board = view.requireBoard(call.requiredText(QStringLiteral("board_slug")));
    const QString boardId = board.value(QStringLiteral("id")).toString();

    // A card is a conversation: the whole thread moves, as a drag on the board moves it, except
    // its drafts, which stay in Drafts (the only column that shows them).
    QVariantList binds{call.userId};
    for (const QString &id : std::as_const(ids))
        binds.append(id);
    const auto found = db.select(QStringLiteral("emails"),
                                 QStringLiteral("user_id = ? AND id IN (%1)").arg(placeholderList(ids.size())), binds);
    // Starts with all the requested ids and loses each one that is found. removeAll() also clears
    // repeats: for e1, e2, e1 with e1 found, just e2 remains.
    QStringList notFound = ids;
    QSet<QString> threads;
    for (const QJsonObject &e : found) {
        notFound.removeAll(e.value(QStringLiteral("id")).toString());
        const QString thread = e.value(QStringLiteral("thread_id")).toString();
        // An e-mail without a thread id stands in with its own id, so this set can hold both
        // thread ids and e-mail ids. The update below compares it with both columns for that
        // reason. Two e-mails of one thread add a single entry.
        threads.insert(thread.isEmpty() ? e.value(QStringLiteral("id")).toString() : thread);
    }
    if (found.isEmpty())
        throw ToolError(QStringLiteral("None of the e-mails is in this mailbox: %1").arg(ids.join(QStringLiteral(", "))));

    const QJsonValue position = call.arguments.value(QStringLiteral("position"));
    QSqlQuery bounds = db.exec(QStringLiteral("SELECT MIN(board_position), MAX(board_position) FROM emails WHERE user_id = ? AND board_id = ?"),
                               {call.userId, boardId});
    // MIN and MAX without GROUP BY give one row even for an empty board, with NULL in both
    // columns; the code below turns that into position 0.
    bounds.next();
    // The default is the top, 1000 below the smallest position; the bottom is 1000 above the
    // largest. On a board that runs from 500 to 3000, the top is -500 and the bottom 4000. A
    // number from the caller is used as given, and a missing position or "top" keeps this first
    // value.
    qint64 target = bounds.value(0).isNull() ? 0 : bounds.value(0).toLongLong() - 1000;
    if (position.isDouble())
        target = qint64(position.toDouble());
    else if (position.toString() == QLatin1String("bottom"))
        target = bounds.value(1).isNull() ? 0 : bounds.value(1).toLongLong() + 1000;

    // The move, the new version number and the resolved suggestion are committed together, so the
    // suggestion is not recorded as done without the move. Work added here that may fail should
    // come before the commit.
    Transaction tx(db);
    QVariantList threadBinds{call.userId};
    for (const QString &t : std::as_const(threads))
        threadBinds.append(t);
    // One arg() call fills both IN lists, because it replaces each %1. The thread values are
    // needed twice, and mid(1) repeats them without the user id: two threads give five values.
    // COALESCE counts a missing is_draft as not a draft, so such rows move.
    const auto moved = db.update(QStringLiteral("emails"),
                                 QJsonObject{{QStringLiteral("board_id"), boardId},
                                             {QStringLiteral("board_position"), target},
                                             {QStringLiteral("updated_at"), SandboxDatabase::nowIso()}},
                                 QStringLiteral("user_id = ? AND (thread_id IN (%1) OR id IN (%1)) AND COALESCE(is_draft, 0) = 0")
                                     .arg(placeholderList(threads.size())),
                                 threadBinds + threadBinds.mid(1));
    call.context.changeFeed->bumpVersion(call.userId, QStringLiteral("emails_version"));
    resolveSuggestionAfter(call.context, call.userId, QStringLiteral("move_emails"), suggestionId);
    tx.commit();

    // The ids and the "moved" count describe messages, not the ids asked for. One requested e-mail
    // from a thread of three messages and a draft gives moved 3 and threads 1.
    QJsonArray movedIds;
    for (const QJsonObject &e : moved)
        movedIds.append(e.value(QStringLiteral("id")));
    return success({{QStringLiteral("moved"), moved.size()},
                    {QStringLiteral("threads"), threads.size()},
                    {QStringLiteral("email_ids"), movedIds},
                    {QStringLiteral("not_found"), QJsonArray::fromStringList(notFound)},
                    {QStringLiteral("board"), QJsonObject{{QStringLiteral("slug"), board.value(QStringLiteral("slug"))},
                                                          {QStringLiteral("name"), board.value(QStringLiteral("name"))}}}});
}

// Turns pairs of e-mail and attachment ids into the entries the compose form takes, in the order
// asked for. An unknown e-mail or a file that is not on it throws, so a draft does not silently
// lose a file. An empty request gives an empty list.
QJsonArray attachmentRefsFor(const MailboxView &view, const QJsonArray &wanted)
{
    QJsonArray refs;
    for (const QJsonValue &item : wanted) {
        const QJsonObject w = item.toObject();
        const QJsonObject email = view.requireEmail(w.value(QStringLiteral("email_id")).toString());
        bool found = false;
        for (const QJsonValue &ref : view.attachmentRefs(email)) {
            // The values are compared as JSON, so type and content must both agree; a number would
            // not equal the same digits in a string.
            if (ref.toObject().value(QStringLiteral("attachment_id")) == w.value(QStringLiteral("attachment_id"))) {
                refs.append(ref);
                found = true;
            }
        }
        if (!found)
            throw ToolError(QStringLiteral("No attachment %1 on e-mail %2")
                                .arg(w.value(QStringLiteral("attachment_id")).toString(), w.value(QStringLiteral("email_id")).toString()));
    }
    return refs;
}

// Builds the draft object that createEmail() and forwardEmail() put in their answers; nothing is
// stored. An empty replyTo gives is_reply false and a null id, so the two fields cannot disagree.
QJsonObject draft(const QString &body, const QStringList &to, const QStringList &cc, const QStringList &bcc,
                  const QString &subject, const QString &replyTo, const QJsonArray &attachments)
{
    return QJsonObject{{QStringLiteral("body_text"), body},
                       {QStringLiteral("to"), QJsonArray::fromStringList(to)},
                       {QStringLiteral("cc"), QJsonArray::fromStringList(cc)},
                       {QStringLiteral("bcc"), QJsonArray::fromStringList(bcc)},
                       {QStringLiteral("subject"), subject},
                       {QStringLiteral("is_reply"), !replyTo.isEmpty()},
                       {QStringLiteral("reply_to_email_id"), replyTo.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(replyTo)},
                       {QStringLiteral("attachments"), attachments}};
}

// Prepares a draft for the user and returns it, without sending or writing a row. For a reply, a
// missing subject and recipient are taken from the original, while values the model gave are kept.
QJsonObject createEmail(const ToolCall &call)
{
    const MailboxView view(*call.context.database, call.userId);
    QStringList to = addresses(call, QStringLiteral("to"));
    QString subject = call.text(QStringLiteral("subject"));
    const QString replyTo = call.text(QStringLiteral("reply_to_email_id"));
    if (!replyTo.isEmpty()) {
        const QJsonObject original = view.requireEmail(replyTo);
        const QString originalSubject = original.value(QStringLiteral("subject")).toString();
        // The prefix is not repeated: "Plan" becomes "Re: Plan", and "RE: Plan" stays as it is
        // because the test ignores case.
        if (subject.isEmpty())
            subject = originalSubject.startsWith(QLatin1String("Re:"), Qt::CaseInsensitive) ? originalSubject : QStringLiteral("Re: ") + originalSubject;
        if (to.isEmpty())
            to.append(original.value(QStringLiteral("from_email")).toString());
    }
    // Tested after the reply defaults, so a reply passes even without text, as its subject is
    // filled by then. Copy recipients or attachments alone are not enough.
    if (to.isEmpty() && subject.isEmpty() && call.text(QStringLiteral("body_text")).isEmpty())
        throw ToolError(QStringLiteral("A draft needs at least a recipient, a subject or a body"));
    return success({{QStringLiteral("message"), QStringLiteral("The draft is ready for the user to review and send.")},
                    {QStringLiteral("draft"), draft(call.text(QStringLiteral("body_text")), to, addresses(call, QStringLiteral("cc")),
                                                    addresses(call, QStringLiteral("bcc")), subject, replyTo,
                                                    attachmentRefsFor(view, call.arguments.value(QStringLiteral("attachments")).toArray()))}});
}

// Builds the forwarded text once and then takes one of two ways: mode "draft" hands it back for
// review, and the default "send" mails it at once. Recipients are checked before either, so a bad
// address stops the call before anything is sent.
QJsonObject forwardEmail(const ToolCall &call)
{
    const MailboxView view(*call.context.database, call.userId);
    const QJsonObject original = view.requireEmail(call.requiredText(QStringLiteral("email_id")));
    const QStringList to = addresses(call, QStringLiteral("to"));
    const QStringList cc = addresses(call, QStringLiteral("cc"));
    if (to.isEmpty())
        throw ToolError(QStringLiteral("to must name at least one recipient"));
    QString subject = original.value(QStringLiteral("subject")).toString();
    // "Plan" becomes "Fwd: Plan", and a subject that already starts with "fwd:" in any case is
    // left alone. The quoted header below still shows the original subject.
    if (!subject.startsWith(QLatin1String("Fwd:"), Qt::CaseInsensitive))
        subject.prepend(QStringLiteral("Fwd: "));
    const QString note = call.text(QStringLiteral("body_text"));
    // The five values go into a single arg() call, which fills the places in one pass. With
    // chained calls, a "%2" inside a sender's name or subject would be taken for a place to fill.
    // An empty note adds no blank lines at the top.
    const QString body = (note.isEmpty() ? QString() : note + QStringLiteral("\n\n"))
                         + QStringLiteral("---------- Forwarded message ----------\nFrom: %1 <%2>\nDate: %3\nSubject: %4\n\n%5")
                               .arg(original.value(QStringLiteral("from_name")).toString(), original.value(QStringLiteral("from_email")).toString(),
                                    original.value(QStringLiteral("date")).toString(), original.value(QStringLiteral("subject")).toString(),
                                    original.value(QStringLiteral("body_text")).toString());
    const bool withFiles = call.flag(QStringLiteral("include_attachments"), true);
    // The draft way returns before the transaction, so it sends nothing and leaves a given
    // suggestion unresolved.
    if (call.text(QStringLiteral("mode"), QStringLiteral("send")) == QLatin1String("draft")) {
        return success({{QStringLiteral("message"), QStringLiteral("The forward is ready for the user to review and send.")},
                        {QStringLiteral("draft"), draft(body, to, cc, {}, subject, {}, withFiles ? view.attachmentRefs(original) : QJsonArray())}});
    }
    OutgoingMail mail;
    mail.to = to;
    mail.cc = cc;
    mail.subject = subject;
    mail.bodyText = body;
    if (withFiles) {
        // Sending needs just the ids of the files, while the draft above carries the complete
        // entries for the compose form.
        for (const QJsonValue &file : view.attachments(original))
            mail.attachmentIds.append(file.toObject().value(QStringLiteral("attachment_id")).toString());
    }
    SandboxDatabase &db = *call.context.database;
    // Sending and resolving the suggestion share one transaction, so neither is committed without
    // the other. The answer is built after the commit from the values sendMail() returned.
    Transaction tx(db);
    const SentMail sent = sendMail(call.context, call.userId, mail, QDateTime::currentMSecsSinceEpoch());
    resolveSuggestionAfter(call.context, call.userId, QStringLiteral("forward_email"), call.text(QStringLiteral("suggestion_id")));
    tx.commit();
    // "to" repeats the cleaned addresses that were asked for, while delivered_to is what
    // sendMail() reported; the two lists need not be equal. Copy recipients are not part of "to".
    return success({{QStringLiteral("forwarded_email_id"), original.value(QStringLiteral("id"))},
                    {QStringLiteral("sent_email_id"), sent.row.value(QStringLiteral("id"))},
                    {QStringLiteral("to"), QJsonArray::fromStringList(to)},
                    {QStringLiteral("delivered_to"), QJsonArray::fromStringList(sent.deliveredTo)}});
}

// The schema asks just for strings and allows an empty list. The form of each address is checked
// later by addresses(), whose error quotes the bad value. forward_email builds its own "to" list
// because it needs at least one entry.
QJsonObject addressList(const QString &description)
{
    return array(string(QStringLiteral("An e-mail address")), description);
}

} // namespace

// Ties each schema to the function that relies on it: the functions convert limits to int and look
// up board slugs on the strength of what is declared here. Limits and defaults named in the
// descriptions, such as 20 for a board and 10 for a search, are set again in the functions and
// must be changed in both places.
QList<McpTool> mailTools()
{
    const QJsonObject emailId = string(QStringLiteral("The e-mail's id, as listed by the other tools"));
    // Shared by move_emails and forward_email, the two tools here that resolve a suggestion once
    // their work is done.
    const QJsonObject suggestionId = string(QStringLiteral("The suggestion this call carries out, when it does; it is marked as accepted"));
    // Each entry follows the field order of McpTool: name, description, schema, function. The
    // order of the entries is also the order in which the tools are listed.
    return {
        {QStringLiteral("get_all_boards"), QStringLiteral("List the user's boards (columns) with their slugs and e-mail counts."),
         object({{QStringLiteral("include_hidden"), boolean(QStringLiteral("Also list hidden boards"))}}), getAllBoards},
        {QStringLiteral("get_emails_in_board"), QStringLiteral("List the e-mails of one board, in board order."),
         object({{QStringLiteral("board_slug"), string(QStringLiteral("The board's slug, from get_all_boards"))},
                 {QStringLiteral("limit"), integer(QStringLiteral("How many e-mails (1-100, default 20)"), 1, 100)},
                 {QStringLiteral("offset"), integer(QStringLiteral("How many to skip"), 0)},
                 {QStringLiteral("unread_only"), boolean(QStringLiteral("Only unread e-mails"))}},
                {QStringLiteral("board_slug")}),
         getEmailsInBoard},
        {QStringLiteral("search_emails"), QStringLiteral("Search the mailbox by words, sender, board, attachments and date."),
         object({{QStringLiteral("query"), string(QStringLiteral("Words that must all appear in the subject, text or sender"))},
                 {QStringLiteral("filters"),
                  object({{QStringLiteral("from"), string(QStringLiteral("Part of the sender's address or name"))},
                          {QStringLiteral("board_slug"), string(QStringLiteral("Only this board"))},
                          {QStringLiteral("has_attachments"), boolean(QStringLiteral("With or without files"))},
                          {QStringLiteral("unread_only"), boolean(QStringLiteral("Only unread e-mails"))},
                          {QStringLiteral("date_range"),
                           object({{QStringLiteral("after"), dateTime(QStringLiteral("Received at or after"))},
                                   {QStringLiteral("before"), dateTime(QStringLiteral("Received before"))}},
                                  {}, QStringLiteral("Received within this range"))}},
                         {}, QStringLiteral("Narrow the search"))},
                 {QStringLiteral("limit"), integer(QStringLiteral("How many results (1-50, default 10)"), 1, 50)}}),
         searchEmails},
        {QStringLiteral("read_email"), QStringLiteral("Read one e-mail in full: text, recipients and attachments."),
         object({{QStringLiteral("email_id"), emailId},
                 {QStringLiteral("include_thread"), boolean(QStringLiteral("Also list the other messages of its conversation"))}},
                {QStringLiteral("email_id")}),
         readEmail},
        {QStringLiteral("read_attachment"), QStringLiteral("Read the text of an e-mail's attachment (text, CSV, calendar, PDF)."),
         object({{QStringLiteral("email_id"), emailId},
                 {QStringLiteral("attachment_id"), string(QStringLiteral("The attachment's id, from read_email"))}},
                {QStringLiteral("email_id"), QStringLiteral("attachment_id")}),
         readAttachment},
        {QStringLiteral("move_emails"), QStringLiteral("Move e-mails (with their conversations) to a board."),
         object({{QStringLiteral("email_ids"), array(string(QStringLiteral("An e-mail id")), QStringLiteral("The e-mails to move"))},
                 {QStringLiteral("board_slug"), string(QStringLiteral("The target board's slug"))},
                 {QStringLiteral("position"),
                  oneOf(QJsonArray{string(QStringLiteral("Top or bottom of the board"), {QStringLiteral("top"), QStringLiteral("bottom")}),
                                   integer(QStringLiteral("An exact board position"), 0)},
                        QStringLiteral("Where in the board (default top)"))},
                 {QStringLiteral("suggestion_id"), suggestionId}},
                {QStringLiteral("board_slug")}),
         moveEmails},
        {QStringLiteral("create_email"), QStringLiteral("Write a new e-mail or a reply as a draft that the user reviews and sends."),
         object({{QStringLiteral("to"), addressList(QStringLiteral("Recipients"))},
                 {QStringLiteral("cc"), addressList(QStringLiteral("Copy recipients"))},
                 {QStringLiteral("bcc"), addressList(QStringLiteral("Blind copy recipients"))},
                 {QStringLiteral("subject"), string(QStringLiteral("Subject line"))},
                 {QStringLiteral("body_text"), string(QStringLiteral("The message text"))},
                 {QStringLiteral("reply_to_email_id"), string(QStringLiteral("The e-mail this answers, for a reply"))},
                 {QStringLiteral("attachments"),
                  array(object({{QStringLiteral("email_id"), emailId},
                                {QStringLiteral("attachment_id"), string(QStringLiteral("The attachment's id"))}},
                               {QStringLiteral("email_id"), QStringLiteral("attachment_id")}),
                        QStringLiteral("Files of received e-mails to attach"))}}),
         createEmail},
        {QStringLiteral("forward_email"), QStringLiteral("Forward an e-mail with its files: send it now, or prepare it as a draft."),
         object({{QStringLiteral("email_id"), emailId},
                 {QStringLiteral("to"), array(string(QStringLiteral("An e-mail address")), QStringLiteral("Recipients"), 1)},
                 {QStringLiteral("cc"), addressList(QStringLiteral("Copy recipients"))},
                 {QStringLiteral("body_text"), string(QStringLiteral("A note above the forwarded message"))},
                 {QStringLiteral("include_attachments"), boolean(QStringLiteral("Send the files along (default true)"))},
                 {QStringLiteral("mode"), string(QStringLiteral("send now (default) or prepare a draft"), {QStringLiteral("send"), QStringLiteral("draft")})},
                 {QStringLiteral("suggestion_id"), suggestionId}},
                {QStringLiteral("email_id"), QStringLiteral("to")}),
         forwardEmail},
    };
}

} // namespace tarvexa::sandbox
