/*
 * Reads one user's boards and e-mails from the database and reshapes the rows into small JSON
 * objects for the tools. Each query is bound to the user id given at construction. The lookups
 * starting with "require" throw a ToolError when nothing is found, while board() leaves that case
 * to the caller. Board ids are turned into slugs through a map filled once in the constructor.
 */
#include "agent/mailbox_view.h"

#include "agent/mcp_tool.h"
#include "core/sandbox_database.h"

namespace tarvexa::sandbox {

MailboxView::MailboxView(SandboxDatabase &db, const QString &userId) : m_db(db), m_userId(userId)
{
    // The map is a snapshot: a board added or renamed later shows up in board(), which queries the
    // table, but not in slugOf().
    for (const QJsonObject &board : db.select(QStringLiteral("boards"), QStringLiteral("user_id = ?"), {userId}))
        m_slugs.insert(board.value(QStringLiteral("id")).toString(), board.value(QStringLiteral("slug")).toString());
}

std::optional<QJsonObject> MailboxView::board(const QString &slug) const
{
    // The input is normalised before the lookup, so " Work " searches for "work".
    return m_db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"),
                          {m_userId, slug.trimmed().toLower()});
}

QJsonObject MailboxView::requireBoard(const QString &slug) const
{
    const auto found = board(slug);
    if (!found)
        throw ToolError(QStringLiteral("No board with the slug \"%1\". Call get_all_boards for the slugs.").arg(slug));
    return *found;
}

QJsonObject MailboxView::requireEmail(const QString &emailId) const
{
    // The user id is part of the condition, so another user's e-mail gives the same error as an id
    // that doesn't exist.
    const auto found = m_db.selectOne(QStringLiteral("emails"), QStringLiteral("user_id = ? AND id = ?"), {m_userId, emailId});
    if (!found)
        throw ToolError(QStringLiteral("No e-mail with the id \"%1\" in this mailbox").arg(emailId));
    return *found;
}

QJsonObject MailboxView::summary(const QJsonObject &email) const
{
    // A column has to be listed here to appear in a summary. One that is missing from the row
    // yields no key, because QJsonObject drops undefined values. An e-mail whose board isn't in
    // the map gets an empty board_slug.
    return QJsonObject{
        {QStringLiteral("id"), email.value(QStringLiteral("id"))},
        {QStringLiteral("thread_id"), email.value(QStringLiteral("thread_id"))},
        {QStringLiteral("subject"), email.value(QStringLiteral("subject"))},
        {QStringLiteral("from_email"), email.value(QStringLiteral("from_email"))},
        {QStringLiteral("from_name"), email.value(QStringLiteral("from_name"))},
        {QStringLiteral("date"), email.value(QStringLiteral("date"))},
        {QStringLiteral("snippet"), email.value(QStringLiteral("snippet"))},
        {QStringLiteral("is_read"), email.value(QStringLiteral("is_read_internal"))},
        {QStringLiteral("has_attachments"), email.value(QStringLiteral("has_attachments"))},
        {QStringLiteral("board_slug"), slugOf(email.value(QStringLiteral("board_id")).toString())},
    };
}

QJsonArray MailboxView::summaries(const QList<QJsonObject> &emails) const
{
    QJsonArray list;
    for (const QJsonObject &email : emails)
        list.append(summary(email));
    return list;
}

QJsonArray MailboxView::attachments(const QJsonObject &email) const
{
    QJsonArray list;
    // A missing or non-array column reads as an empty array, so the result is then an empty list.
    for (const QJsonValue &file : email.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject f = file.toObject();
        list.append(QJsonObject{{QStringLiteral("attachment_id"), f.value(QStringLiteral("attachment_id"))},
                                {QStringLiteral("filename"), f.value(QStringLiteral("filename"))},
                                {QStringLiteral("mime_type"), f.value(QStringLiteral("mime_type"))},
                                {QStringLiteral("size"), f.value(QStringLiteral("size"))}});
    }
    return list;
}

QJsonArray MailboxView::attachmentRefs(const QJsonObject &email) const
{
    QJsonArray refs;
    for (const QJsonValue &file : attachments(email)) {
        QJsonObject ref = file.toObject();
        // Each file gets the message id of its e-mail, so a reference can be used without the
        // e-mail beside it.
        ref.insert(QStringLiteral("provider_message_id"), email.value(QStringLiteral("provider_message_id")));
        refs.append(ref);
    }
    return refs;
}

QString placeholderList(qsizetype count)
{
    // A count of 3 gives "?, ?, ?" and 0 gives an empty string, so callers must bind exactly
    // `count` values and consider an empty list themselves.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace tarvexa::sandbox
