/*
 * Supplies the SQL for a full-text index over `emails` that triggers keep in step with the table,
 * and turns typed text into match terms. A search splits its text with searchTerms(), then passes
 * each word through ftsTerm() for the MATCH.
 */
#include "search/mail_search_index.h"

namespace tarvexa::sandbox {

QStringList mailSearchIndexDdl()
{
    // The index keeps no copy of the mail text, so its 'delete' rows must carry the old values
    // exactly as indexed. An update therefore removes the old entry before adding the new one, and
    // fires only for the four indexed columns.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS emails_fts USING fts5("
                       "subject, from_name, from_email, body_text, "
                       "content='emails', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS emails_fts_insert AFTER INSERT ON emails BEGIN "
                       "INSERT INTO emails_fts(rowid, subject, from_name, from_email, body_text) "
                       "VALUES (new.rowid, new.subject, new.from_name, new.from_email, new.body_text); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS emails_fts_delete AFTER DELETE ON emails BEGIN "
                       "INSERT INTO emails_fts(emails_fts, rowid, subject, from_name, from_email, body_text) "
                       "VALUES ('delete', old.rowid, old.subject, old.from_name, old.from_email, old.body_text); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS emails_fts_update "
                       "AFTER UPDATE OF subject, from_name, from_email, body_text ON emails BEGIN "
                       "INSERT INTO emails_fts(emails_fts, rowid, subject, from_name, from_email, body_text) "
                       "VALUES ('delete', old.rowid, old.subject, old.from_name, old.from_email, old.body_text); "
                       "INSERT INTO emails_fts(rowid, subject, from_name, from_email, body_text) "
                       "VALUES (new.rowid, new.subject, new.from_name, new.from_email, new.body_text); END"),
        // Sender suggestions group the user's mail by address: an index holding every column
        // they read spares them the rows with their bodies.
        QStringLiteral("CREATE INDEX IF NOT EXISTS emails_senders_cover_idx "
                       "ON emails (user_id, is_draft, from_email, from_name, date)"),
    };
}

// Yields distinct lower-case words in typed order, up to kMaxSearchTerms: "Invoice #42, invoice"
// gives `invoice` and `42`.
QStringList searchTerms(const QString &freeText)
{
    QStringList terms;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty() && !terms.contains(word) && terms.size() < kMaxSearchTerms)
            terms.append(word);
        word.clear();
    };
    for (const QChar c : freeText) {
        // Combining marks count as part of the word, so an accent stored as its own character does
        // not split it.
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing)
            word.append(c.toLower());
        else
            flush();
    }
    // The last word has no separator after it to flush it.
    flush();
    return terms;
}

QString ftsTerm(const QString &term)
{
    QString quoted = term;
    // Within quotes FTS5 reads the term as a string, not as query syntax; an inner quote is
    // doubled, so a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace tarvexa::sandbox
