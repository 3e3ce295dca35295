/*
 * Writes up to three pending suggestions for a user, based on the mail already stored: move
 * invoices, archive newsletters, forward one invoice. seedSuggestions picks e-mails by board and
 * tag through taggedEmails, then hands each non-empty selection to write, which stores the
 * suggestion and its links to the e-mails. Boards, tags and mail must therefore be seeded first.
 * Nothing is moved or sent here; the action is only recorded as a tool call. All rows are written
 * within one transaction.
 */
#include "seed/suggestion_seeder.h"

#include "core/sandbox_database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>

namespace tarvexa::sandbox {

namespace {

// Caps the e-mails in each of the two move suggestions; the forward suggestion asks for one.
constexpr int kMaxEmails = 4;

// One e-mail per conversation of `boardSlug` carrying the tag `tag`, newest first.
QStringList taggedEmails(SandboxDatabase &db, const QString &email, const QString &boardSlug, const QString &tag, int limit)
{
    // Board slugs and tag names are matched together with their owner, so another user's "Invoice"
    // tag cannot match. An e-mail without a thread counts as its own conversation, and the id
    // breaks ties between equal dates to keep the order stable.
    QSqlQuery q = db.exec(QStringLiteral(
                              "SELECT e.id, COALESCE(e.thread_id, e.id) FROM emails e "
                              "JOIN email_tags et ON et.email_id = e.id JOIN tags t ON t.id = et.tag_id "
                              "JOIN boards b ON b.id = e.board_id "
                              "WHERE e.user_id = ? AND t.user_id = ? AND t.name = ? AND b.user_id = ? AND b.slug = ? "
                              "AND e.is_draft = 0 AND e.is_sent = 0 ORDER BY e.internal_date DESC, e.id"),
                          {email, email, tag, email, boardSlug});
    QStringList ids;
    QStringList threads;
    // The limit is applied after dropping repeated threads, which an SQL LIMIT would not do. With
    // a limit of 4 and rows from threads A, A, B, C, D, the result holds one e-mail each from A,
    // B, C and D.
    while (q.next() && ids.size() < limit) {
        if (threads.contains(q.value(1).toString()))
            continue;
        threads.append(q.value(1).toString());
        ids.append(q.value(0).toString());
    }
    return ids;
}

bool hasBoard(SandboxDatabase &db, const QString &email, const QString &slug)
{
    return db.count(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"), {email, slug}) > 0;
}

// Opens no transaction itself and relies on the caller's to keep a suggestion and its links
// together. `order` must be a single digit, because it fills one place in the minutes: 2 gives
// 08:02.
void write(SandboxDatabase &db, const QString &email, const QJsonObject &fields, const QString &tool,
           const QJsonObject &arguments, const QStringList &emailIds, int order)
{
    QJsonObject row = fields;
    row.insert(QStringLiteral("user_id"), email);
    row.insert(QStringLiteral("status"), QStringLiteral("pending"));
    row.insert(QStringLiteral("category"), QStringLiteral("inbox_cleanup"));
    row.insert(QStringLiteral("tool_calls"), QJsonArray{QJsonObject{{QStringLiteral("tool"), tool}, {QStringLiteral("arguments"), arguments}}});
    // Distinct creation times keep "the next suggestion" in a fixed order.
    row.insert(QStringLiteral("created_at"), QStringLiteral("2026-01-01T08:0%1:00.000Z").arg(order));
    // The links below need the id of the stored row, so the suggestion is inserted first.
    const QString id = db.insert(QStringLiteral("suggestions"), row).value(QStringLiteral("id")).toString();
    for (const QString &emailId : emailIds) {
        db.insert(QStringLiteral("suggestion_emails"),
                  QJsonObject{{QStringLiteral("suggestion_id"), id}, {QStringLiteral("email_id"), emailId}});
    }
}

} // namespace

int seedSuggestions(SandboxDatabase &db, const QString &email)
{
    Transaction tx(db);
    int written = 0;
    // An account without the custom boards has no "receipts" board, so its invoices go to
    // "complete" instead.
    const QString receipts = hasBoard(db, email, QStringLiteral("receipts")) ? QStringLiteral("receipts") : QStringLiteral("complete");
    const QStringList invoices = taggedEmails(db, email, QStringLiteral("new"), QStringLiteral("Invoice"), kMaxEmails);
    // An empty selection writes nothing and uses up no number: without invoices, the newsletter
    // suggestion gets order 1. The count in the description is that of the capped list, so it
    // matches the linked e-mails.
    if (!invoices.isEmpty()) {
        write(db, email,
              {{QStringLiteral("title"), QStringLiteral("Move invoices to Receipts")},
               {QStringLiteral("description"), QStringLiteral("Move %1 invoice e-mail(s) from New to your receipts board.").arg(invoices.size())},
               {QStringLiteral("reasoning"), QStringLiteral("These e-mails are bills and receipts; you keep those on a board of their own.")}},
              QStringLiteral("move_emails"), {{QStringLiteral("board_slug"), receipts}}, invoices, ++written);
    }
    const QStringList newsletters = taggedEmails(db, email, QStringLiteral("new"), QStringLiteral("Newsletter"), kMaxEmails);
    if (!newsletters.isEmpty()) {
        write(db, email,
              {{QStringLiteral("title"), QStringLiteral("Archive newsletters")},
               {QStringLiteral("description"), QStringLiteral("Move %1 newsletter(s) from New to Complete.").arg(newsletters.size())},
               {QStringLiteral("reasoning"), QStringLiteral("You rarely answer newsletters; they can leave the New column.")}},
              QStringLiteral("move_emails"), {{QStringLiteral("board_slug"), QStringLiteral("complete")}}, newsletters, ++written);
    }
    // Picks the newest invoice in "new", which may also be part of the move suggestion above, and
    // looks on the receipts target board only when "new" has none.
    QStringList invoice = taggedEmails(db, email, QStringLiteral("new"), QStringLiteral("Invoice"), 1);
    if (invoice.isEmpty())
        invoice = taggedEmails(db, email, receipts, QStringLiteral("Invoice"), 1);
    if (!invoice.isEmpty()) {
        write(db, email,
              {{QStringLiteral("title"), QStringLiteral("Forward the invoice to bookkeeping")},
               {QStringLiteral("description"), QStringLiteral("Forward the newest invoice with its files to bookkeeping@example.test.")},
               {QStringLiteral("reasoning"), QStringLiteral("Invoices go to the bookkeeper for payment.")}},
              QStringLiteral("forward_email"),
              {{QStringLiteral("email_id"), invoice.first()},
               {QStringLiteral("to"), QJsonArray{QStringLiteral("bookkeeping@example.test")}},
               {QStringLiteral("body_text"), QStringLiteral("Hi, please see the invoice below for payment. Thanks!")}},
              invoice, ++written);
    }
    tx.commit();
    return written;
}

} // namespace tarvexa::sandbox
