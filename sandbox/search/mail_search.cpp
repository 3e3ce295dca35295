#include "search/mail_search.h"

#include "core/sandbox_database.h"
#include "search/mail_search_index.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

// What a result carries of its e-mail row.
const QStringList kResultFields = {
    QStringLiteral("id"), QStringLiteral("provider_message_id"), QStringLiteral("thread_id"),
    QStringLiteral("subject"), QStringLiteral("snippet"), QStringLiteral("body_text"),
    QStringLiteral("from_email"), QStringLiteral("from_name"), QStringLiteral("to_emails"),
    QStringLiteral("date"), QStringLiteral("is_read_internal"), QStringLiteral("is_starred"),
    QStringLiteral("has_attachments"), QStringLiteral("attachment_count"), QStringLiteral("attachments"),
    QStringLiteral("is_draft"), QStringLiteral("is_sent"), QStringLiteral("is_inbox"),
    QStringLiteral("board_id"),
};

// The shared boards a user belongs to: made them, is listed on them, or sees them through a team.
const QString kMemberBoards = QStringLiteral(
    "SELECT id FROM shared_boards WHERE created_by = ? "
    "OR id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
    "OR (access_type = 'team' AND team_id IN (SELECT team_id FROM team_members WHERE user_id = ?)) "
    "OR team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin')");

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(u',');
}

// `%` and `_` the user typed are letters, not wildcards.
QString likeEscaped(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return text;
}

struct Hit
{
    QString id;
    bool shared = false;
    double score = 1;
};

QList<Hit> findHits(SandboxDatabase &db, const MailSearchCriteria &c, const QStringList &terms)
{
    // Visible: the caller's own mail, or mail on a shared board the caller belongs to. As a
    // condition on each candidate rather than a set of all visible rows, so a text search only
    // looks at the mails that hold its words.
    const QString visible = QStringLiteral(" (e.user_id = ? OR e.id IN (SELECT email_id FROM shared_board_emails "
                                           "WHERE shared_board_id IN (") + kMemberBoards + QStringLiteral(")))");
    const QVariantList visibleBinds{c.userId, c.userId, c.userId, c.userId, c.userId};
    QVariantList binds;
    QString sql;
    const bool byText = !terms.isEmpty();
    if (byText) {
        // Each word once over every indexed column (`found`) and once over the subject and the
        // sender alone (`head`): the score is the share of words found, ties go to the mail
        // with more of them in its subject or sender line.
        QStringList each;
        for (const QString &term : terms) {
            each.append(QStringLiteral("SELECT rowid, 1, 0 FROM emails_fts WHERE emails_fts MATCH ?"));
            binds.append(ftsTerm(term));
            each.append(QStringLiteral("SELECT rowid, 0, 1 FROM emails_fts WHERE emails_fts MATCH ?"));
            binds.append(QStringLiteral("{subject from_name from_email} : ") + ftsTerm(term));
        }
        sql = QStringLiteral("WITH hits(r, found, head) AS (") + each.join(QStringLiteral(" UNION ALL ")) + u')';
        sql += QStringLiteral(", scored(r, score, head) AS (SELECT r, sum(found) * 1.0 / ?, sum(head) FROM hits GROUP BY r)");
        binds.append(int(terms.size()));
        sql += QStringLiteral(" SELECT e.id, e.user_id <> ?, s.score FROM scored s "
                              "JOIN emails e ON e.rowid = s.r WHERE s.score >= ? AND");
        binds.append(c.userId);
        binds.append(c.threshold - 1e-9);
    } else {
        sql = QStringLiteral("SELECT e.id, e.user_id <> ?, 1.0 FROM emails e WHERE");
        binds.append(c.userId);
    }
    sql += visible;
    binds.append(visibleBinds);
    if (!c.senders.isEmpty()) {
        sql += QStringLiteral(" AND lower(e.from_email) IN (") + placeholders(c.senders.size()) + u')';
        for (const QString &sender : c.senders)
            binds.append(sender.trimmed().toLower());
    }
    for (const QString &tag : c.tagIds) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM email_tags t WHERE t.email_id = e.id AND t.tag_id = ?)");
        binds.append(tag);
    }
    sql += byText ? QStringLiteral(" ORDER BY s.score DESC, s.head DESC, e.date DESC LIMIT ?")
                  : QStringLiteral(" ORDER BY e.date DESC LIMIT ?");
    binds.append(c.limit);

    QList<Hit> hits;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next())
        hits.append({q.value(0).toString(), q.value(1).toInt() != 0, q.value(2).toDouble()});
    return hits;
}

} // namespace

QJsonArray searchMail(SandboxDatabase &db, const MailSearchCriteria &criteria)
{
    const QStringList terms = searchTerms(criteria.freeText);
    // Free text with no word in it (only signs) matches nothing rather than everything.
    if (terms.isEmpty() && !criteria.freeText.trimmed().isEmpty())
        return {};
    const QList<Hit> hits = findHits(db, criteria, terms);
    if (hits.isEmpty())
        return {};

    QVariantList ids;
    for (const Hit &hit : hits)
        ids.append(hit.id);
    QHash<QString, QJsonObject> rows;
    for (const QJsonObject &row : db.select(QStringLiteral("emails"), QStringLiteral("id IN (") + placeholders(ids.size()) + u')', ids))
        rows.insert(row.value(QStringLiteral("id")).toString(), row);

    QHash<QString, QJsonArray> tagsByEmail;
    QHash<QString, QJsonObject> tagRows;
    const QString inIds = placeholders(ids.size());
    for (const QJsonObject &tag : db.select(QStringLiteral("tags"),
                                            QStringLiteral("id IN (SELECT tag_id FROM email_tags WHERE email_id IN (") + inIds + QStringLiteral("))"),
                                            ids, QStringLiteral("name")))
        tagRows.insert(tag.value(QStringLiteral("id")).toString(), tag);
    QSqlQuery links = db.exec(QStringLiteral("SELECT email_id, tag_id FROM email_tags WHERE email_id IN (") + inIds + u')', ids);
    while (links.next()) {
        const auto tag = tagRows.constFind(links.value(1).toString());
        if (tag != tagRows.cend())
            tagsByEmail[links.value(0).toString()].append(*tag);
    }

    QJsonArray answer;
    for (const Hit &hit : hits) {
        const QJsonObject row = rows.value(hit.id);
        QJsonObject result;
        for (const QString &field : kResultFields)
            result.insert(field, row.value(field));
        result.insert(QStringLiteral("tags"), tagsByEmail.value(hit.id));
        result.insert(QStringLiteral("is_shared"), hit.shared);
        result.insert(QStringLiteral("email_owner"), hit.shared ? row.value(QStringLiteral("user_id")) : QJsonValue());
        result.insert(QStringLiteral("score"), hit.score);
        answer.append(result);
    }
    return answer;
}

QJsonArray senderSuggestions(SandboxDatabase &db, const QString &userId, const QString &prefix, int limit)
{
    const QString start = likeEscaped(prefix.trimmed()) + u'%';
    const QString wordStart = QStringLiteral("% ") + start;
    // The bare from_name comes from the row of max(date): the newest name for the address.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT lower(from_email) AS address, from_name, max(date), count(*) AS n FROM emails "
                       "WHERE user_id = ? AND is_draft = 0 AND from_email IS NOT NULL AND lower(from_email) <> lower(?) "
                       "AND (from_email LIKE ? ESCAPE '\\' OR from_name LIKE ? ESCAPE '\\' OR from_name LIKE ? ESCAPE '\\') "
                       "GROUP BY lower(from_email) ORDER BY n DESC, address LIMIT ?"),
        {userId, userId, start, start, wordStart, limit});
    QJsonArray senders;
    while (q.next()) {
        senders.append(QJsonObject{{QStringLiteral("email"), q.value(0).toString()},
                                   {QStringLiteral("name"), q.value(1).isNull() ? QJsonValue() : QJsonValue(q.value(1).toString())},
                                   {QStringLiteral("count"), q.value(3).toLongLong()}});
    }
    return senders;
}

} // namespace tarvexa::sandbox
