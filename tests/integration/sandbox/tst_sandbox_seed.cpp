// The schema and the deterministic mailbox generator, in process against a temporary SQLite file.

#include "core/change_feed.h"
#include "core/sandbox_database.h"
#include "core/table_catalog.h"
#include "seed/mailbox_seeder.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvexa::sandbox;

namespace {

// Every seedMailbox call gets this fixed time, so the generated mail does not depend on the clock.
// jsonColumnsRoundTripAndWritesArePublished repeats the same value as a string, so the two have to
// change together.
constexpr qint64 kAnchor = 1767268800000LL; // 2026-01-01T12:00:00Z

// A database of its own for one test, in a directory that goes away with it. Each instance is
// given its own connection name, and sameUserGivesTheSameMailbox keeps three of them open at once.
struct Mailbox
{
    QTemporaryDir dir;
    // Declared after dir on purpose: members are destroyed in reverse order, so the database is
    // released before the directory and its file are deleted.
    std::unique_ptr<SandboxDatabase> db;

    // A failed open ends the whole process through qFatal. A QVERIFY here would only leave the
    // constructor, and the test would go on with a database that is not open.
    explicit Mailbox(const QString &connection)
    {
        db = std::make_unique<SandboxDatabase>(dir.filePath(QStringLiteral("t.sqlite")), connection);
        QString error;
        if (!db->open(&error))
            qFatal("%s", qPrintable(error));
    }
    // Collects the first column of each row as text. NULL becomes an empty string, and the row
    // order is only fixed when the SQL has an ORDER BY.
    QStringList column(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = db->exec(sql, binds);
        QStringList out;
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
    // Gives -1 when the query returns no row, which keeps that case apart from a count of 0. A row
    // whose value is NULL reads as 0.
    qint64 scalar(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = db->exec(sql, binds);
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};

// Sets only the address and the name. The language, theme, time format and time zone that
// accountHasSystemAndCustomBoards expects therefore come from defaults.
AccountProfile profile(const QString &email)
{
    AccountProfile p;
    p.email = email;
    p.displayName = QStringLiteral("Test User");
    return p;
}

} // namespace

// Each slot builds its own Mailbox, so the tests share no rows and can run alone or in any order.
// Where mail is needed, seedAccount runs before seedMailbox, which then fills the account's
// boards.
class TestSandboxSeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the schema from two sides: the tables SQLite really created, and what TableCatalog
    // reports about their keys, owners, column kinds and visibility.
    void schemaHasEveryTableOfThePublicInterface()
    {
        Mailbox m(QStringLiteral("schema"));
        const QStringList tables = m.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (const char *t : {"emails", "boards", "tags", "email_tags", "user_states", "suggestions", "suggestion_emails",
                              "users", "user_plans", "plans", "tonality", "tonality_examples", "tonality_dos_donts",
                              "user_notifications", "shared_board_emails", "auth_users", "auth_refresh_tokens", "teams",
                              "team_members", "invitations", "shared_boards", "shared_board_members", "autopilot_settings",
                              "autopilot_activity", "integrations", "usage", "provider_credentials", "mail_server_credentials"}) {
            // Passing the name as the message makes a failure say which table is missing. Further
            // tables are allowed; email_attachments, for one, is used below but is not in this
            // list.
            QVERIFY2(tables.contains(QLatin1String(t)), t);
        }
        const auto &catalog = TableCatalog::instance();
        QCOMPARE(catalog.table(QStringLiteral("users"))->primaryKey, QStringList{QStringLiteral("email")});
        QCOMPARE(catalog.table(QStringLiteral("users"))->owner.ownerColumn, QStringLiteral("email"));
        QCOMPARE(catalog.table(QStringLiteral("emails"))->column(QStringLiteral("to_emails"))->kind, ColumnKind::Json);
        // A users row is owned through its own email column, while email_tags names emails as the
        // table that leads to its owner.
        QCOMPARE(catalog.table(QStringLiteral("email_tags"))->owner.viaTable, QStringLiteral("emails"));
        // auth_users has to exist, as checked above, and yet must not be exposed.
        QVERIFY(!catalog.table(QStringLiteral("auth_users"))->exposed);
        QVERIFY(catalog.exposedTableNames().contains(QStringLiteral("shared_board_emails")));
    }

    void jsonColumnsRoundTripAndWritesArePublished()
    {
        Mailbox m(QStringLiteral("roundtrip"));
        ChangeFeed feed(m.db.get());
        // The spy has to be attached before the first write, since it records only signals emitted
        // after that. Its counts run on through the whole test: 1 after the insert, 2 after the
        // update.
        QSignalSpy spy(&feed, &ChangeFeed::rowChanged);
        // The insert returns the full stored row, including columns that were not given, so the
        // defaults can be checked without a second query.
        const QJsonObject row = m.db->insert(QStringLiteral("emails"), QJsonObject{
            {QStringLiteral("user_id"), QStringLiteral("a@example.test")},
            {QStringLiteral("to_emails"), QJsonArray{QStringLiteral("b@example.test"), QStringLiteral("c@example.test")}},
            {QStringLiteral("labels"), QJsonArray{QStringLiteral("INBOX")}},
            {QStringLiteral("internal_date"), QStringLiteral("1767268800000")},
            {QStringLiteral("is_read_internal"), true},
        });
        QCOMPARE(row.value(QStringLiteral("to_emails")).toArray().size(), 2);
        QCOMPARE(row.value(QStringLiteral("cc_emails")).toArray(), QJsonArray());
        // The date went in as a string and must come back as a JSON number. toInteger gives 0 for
        // a string, so an unconverted value would fail here.
        QCOMPARE(row.value(QStringLiteral("internal_date")).toInteger(), kAnchor);
        // SQLite has no boolean type, and toBool gives false for a JSON number. This passes only
        // if the stored value is turned back into a real JSON boolean.
        QCOMPARE(row.value(QStringLiteral("is_read_internal")).toBool(), true);
        QCOMPARE(row.value(QStringLiteral("is_starred")).toBool(), false);
        // isNull is false for a key that is absent, so the unset column has to be present in the
        // row with an explicit null.
        QVERIFY(row.value(QStringLiteral("in_reply_to")).isNull());
        // 36 characters is the length of a UUID in text form: 32 hex digits and four hyphens. The
        // id was not given, so it is generated on insert.
        QCOMPARE(row.value(QStringLiteral("id")).toString().size(), 36);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("INSERT"));

        const auto updated = m.db->update(QStringLiteral("emails"), QJsonObject{{QStringLiteral("is_read_internal"), false}},
                                          QStringLiteral("id = ?"), {row.value(QStringLiteral("id")).toString()});
        QCOMPARE(updated.size(), 1);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("UPDATE"));
        // Argument 3 carries the row as it was before the update: it still says true although the
        // update has just written false.
        QCOMPARE(spy.at(1).at(3).toJsonObject().value(QStringLiteral("is_read_internal")).toBool(), true);

        // Inside a transaction changes wait for the commit, and a rollback drops them.
        m.db->begin();
        // The delete runs inside the open transaction, so the spy must stay at 2 both now and
        // after the rollback.
        m.db->remove(QStringLiteral("emails"), QStringLiteral("id = ?"), {row.value(QStringLiteral("id")).toString()});
        QCOMPARE(spy.count(), 2);
        m.db->rollback();
        QCOMPARE(spy.count(), 2);
        // The row is back after the rollback, so the data and the published changes agree.
        QCOMPARE(m.db->count(QStringLiteral("emails")), 1);

        // No account was seeded here, so the counter starts without a prepared user_notifications
        // row. The first call still returns 1 and the next one 2.
        QCOMPARE(feed.bumpVersion(QStringLiteral("a@example.test"), QStringLiteral("emails_version")), 1);
        QCOMPARE(feed.bumpVersion(QStringLiteral("a@example.test"), QStringLiteral("emails_version")), 2);
        // A version bump is published like any other row change, so a listener on
        // user_notifications hears about it.
        QCOMPARE(spy.last().at(0).toString(), QStringLiteral("user_notifications"));
        // An unknown counter name is answered with -1 and not with an exception.
        QCOMPARE(feed.bumpVersion(QStringLiteral("a@example.test"), QStringLiteral("bogus")), -1);

        // A value of the wrong type is refused with Postgres' wording.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 m.db->insert(QStringLiteral("emails"), QJsonObject{{QStringLiteral("user_id"), QStringLiteral("a")},
                                                                                    {QStringLiteral("board_position"), QStringLiteral("x")}}));
    }

    void emailTagsAreUniqueAndFollowTheirTag()
    {
        Mailbox m(QStringLiteral("tags"));
        MailboxSeeder seeder(*m.db);
        seeder.seedAccount(profile(QStringLiteral("t@example.test")));
        seeder.seedMailbox(QStringLiteral("t@example.test"), 30, kAnchor);
        // value(0) on an empty list gives an empty string, so a mailbox without any tagged mail is
        // caught by the isEmpty check below and does not crash here.
        const QString emailId = m.column(QStringLiteral("SELECT email_id FROM email_tags LIMIT 1")).value(0);
        const QString tagId = m.column(QStringLiteral("SELECT tag_id FROM email_tags WHERE email_id = ?"), {emailId}).value(0);
        QVERIFY(!emailId.isEmpty());
        // A plain throw check would accept any DatabaseError. Catching it by hand lets the test
        // insist on a unique violation, and QFAIL is reached only if the second insert of the same
        // pair goes through.
        try {
            m.db->insert(QStringLiteral("email_tags"), QJsonObject{{QStringLiteral("email_id"), emailId}, {QStringLiteral("tag_id"), tagId}});
            QFAIL("duplicate pair accepted");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.nativeCode() + QLatin1Char(' ') + e.driverText()));
        }
        // Counted before the delete, so that the 0 afterwards proves that links were removed and
        // not that there were none.
        const qint64 links = m.scalar(QStringLiteral("SELECT COUNT(*) FROM email_tags WHERE tag_id = ?"), {tagId});
        QVERIFY(links > 0);
        // Only the tag is deleted here. Its email_tags rows have to disappear with it, without a
        // call of their own.
        m.db->remove(QStringLiteral("tags"), QStringLiteral("id = ?"), {tagId});
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM email_tags WHERE tag_id = ?"), {tagId}), 0);
    }

    void accountHasSystemAndCustomBoards()
    {
        Mailbox m(QStringLiteral("boards"));
        // Only the account is seeded, no mail: boards, tags, settings and counters must be there
        // for a user with an empty mailbox.
        MailboxSeeder(*m.db).seedAccount(profile(QStringLiteral("b@example.test")));
        const auto boards = m.db->select(QStringLiteral("boards"), QStringLiteral("user_id = ?"), {QStringLiteral("b@example.test")});
        QStringList slugs;
        for (const auto &b : boards) {
            slugs.append(b.value(QStringLiteral("slug")).toString());
            // The pattern is anchored and takes upper case only: #1A2B3C passes, #1a2b3c and #FFF
            // do not.
            QVERIFY(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(b.value(QStringLiteral("color")).toString()).hasMatch());
            // The sign of display_order separates the groups: below zero for pre-process, zero for
            // the other default boards, above zero for the custom ones.
            const int order = b.value(QStringLiteral("display_order")).toInt();
            // This case has to come first. If pre-process is flagged as a default board too, the
            // next branch would demand an order of 0 and fail.
            if (b.value(QStringLiteral("slug")).toString() == QLatin1String("pre-process")) {
                QVERIFY(order < 0);
                QVERIFY(b.value(QStringLiteral("is_hidden")).toBool());
                QVERIFY(b.value(QStringLiteral("is_preprocessing")).toBool());
            } else if (b.value(QStringLiteral("is_default")).toBool()) {
                QCOMPARE(order, 0);
                // Only New is always on the board; the other system boards show on demand.
                QCOMPARE(b.value(QStringLiteral("is_hidden")).toBool(),
                         b.value(QStringLiteral("slug")).toString() != QLatin1String("new"));
            } else {
                QVERIFY(order > 0);
            }
        }
        for (const char *slug : {"new", "inbox", "complete", "sent", "drafts", "spam", "trash", "pre-process", "clients",
                                 "projects", "receipts"})
            QVERIFY2(slugs.contains(QLatin1String(slug)), slug);
        // Eight system boards and three custom ones make 11. With each of the 11 slugs found
        // above, this total also rules out duplicates and extra boards.
        QCOMPARE(boards.size(), 11);
        const auto user = m.db->selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {QStringLiteral("b@example.test")});
        // Stops the test before the result is dereferenced if no such user row exists.
        QVERIFY(user);
        QCOMPARE(user->value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        QCOMPARE(user->value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
        QCOMPARE(user->value(QStringLiteral("time_format")).toString(), QStringLiteral("24h"));
        QCOMPARE(user->value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/Stockholm"));
        QVERIFY(user->value(QStringLiteral("onboarding_initial_form_complete")).toBool());
        QCOMPARE(m.db->count(QStringLiteral("user_notifications")), 1);
        QCOMPARE(m.db->count(QStringLiteral("user_states")), 1);
        QVERIFY(m.db->count(QStringLiteral("tags"), QStringLiteral("is_system_tag = 1")) > 0);
        QVERIFY(m.db->count(QStringLiteral("tags"), QStringLiteral("is_system_tag = 0")) > 0);

        // Seeding the account again adds nothing.
        MailboxSeeder(*m.db).seedAccount(profile(QStringLiteral("b@example.test")));
        // A second run that inserted the boards again would give 22 here or fail on the way.
        QCOMPARE(m.db->count(QStringLiteral("boards")), 11);
    }

    // Builds the same user's mailbox in two separate databases and compares the contents. The
    // address, the number of mails and the anchor are the inputs, so equal inputs must give equal
    // mail.
    void sameUserGivesTheSameMailbox()
    {
        Mailbox a(QStringLiteral("det-a"));
        Mailbox b(QStringLiteral("det-b"));
        for (Mailbox *m : {&a, &b}) {
            MailboxSeeder seeder(*m->db);
            seeder.seedAccount(profile(QStringLiteral("same@example.test")));
            seeder.seedMailbox(QStringLiteral("same@example.test"), 150, kAnchor);
        }
        // The ids are part of the text and also the sort key. They have to be reproducible as
        // well, or the two lists would differ in content and in order.
        const QString dump = QStringLiteral(
            "SELECT id || '|' || provider_message_id || '|' || coalesce(thread_id,'') || '|' || subject || '|' || from_email || '|' || "
            "internal_date || '|' || board_id || '|' || board_position || '|' || is_read_internal || '|' || attachments || '|' || "
            "length(body_html) FROM emails ORDER BY id");
        const QStringList rowsA = a.column(dump);
        QCOMPARE(rowsA.size(), 150);
        QCOMPARE(rowsA, b.column(dump));
        // Attachment bytes are compared in full, as hex, so generated files may not contain
        // anything that changes from run to run.
        const QString blobs = QStringLiteral("SELECT id || ':' || hex(content) FROM email_attachments ORDER BY id");
        QCOMPARE(a.column(blobs), b.column(blobs));

        // Another user gets another mailbox.
        Mailbox c(QStringLiteral("det-c"));
        // The count and the anchor stay the same as above, which leaves the address as the only
        // cause of a different result.
        MailboxSeeder seeder(*c.db);
        seeder.seedAccount(profile(QStringLiteral("other@example.test")));
        seeder.seedMailbox(QStringLiteral("other@example.test"), 150, kAnchor);
        QVERIFY(c.column(dump) != rowsA);
    }

    void mailboxHasTheDocumentedShape()
    {
        Mailbox m(QStringLiteral("shape"));
        MailboxSeeder seeder(*m.db);
        const QString user = QStringLiteral("shape@example.test");
        seeder.seedAccount(profile(user));
        // The summary is the seeder's own account of what it wrote; the checks below hold it
        // against the rows in the database.
        const MailboxSummary summary = seeder.seedMailbox(user, 150, kAnchor);
        QCOMPARE(summary.emails, 150);
        QCOMPARE(m.db->count(QStringLiteral("emails")), 150);
        QCOMPARE(summary.emailsPerBoard.value(QStringLiteral("new")), 60);

        // Counts the mail on one board. The slug is bound, while extra is appended to the WHERE
        // clause as it stands, so it has to begin with " AND". The join leaves out mail that has
        // no board.
        auto boardCount = [&](const QString &slug, const QString &extra = QString()) {
            return m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails e JOIN boards b ON b.id = e.board_id WHERE b.slug = ?") + extra, {slug});
        };
        QCOMPARE(boardCount(QStringLiteral("new")), 60);
        // Every draft is in the drafts board, and the drafts board holds only drafts.
        const qint64 drafts = m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE is_draft = 1"));
        QVERIFY(drafts > 0);
        // Two equal counts prove both directions: this one says no draft lies outside the board,
        // the next one says nothing but drafts lies in it.
        QCOMPARE(boardCount(QStringLiteral("drafts"), QStringLiteral(" AND e.is_draft = 1")), drafts);
        QCOMPARE(boardCount(QStringLiteral("drafts")), drafts);
        // Sent mail exists, is marked sent and comes from the user.
        QVERIFY(boardCount(QStringLiteral("sent")) > 0);
        // Counts the offenders and expects none: mail on the sent board that is not marked sent or
        // has another sender.
        QCOMPARE(boardCount(QStringLiteral("sent"), QStringLiteral(" AND (e.is_sent = 0 OR e.from_email <> '") + user + QStringLiteral("')")), 0);
        QVERIFY(boardCount(QStringLiteral("pre-process")) == 0);

        // Threads hold 1–6 messages (not counting a draft reply) and share one board and position.
        QSqlQuery q = m.db->exec(QStringLiteral(
            "SELECT thread_id, COUNT(*), COUNT(DISTINCT board_id), COUNT(DISTINCT board_position) FROM emails "
            "WHERE is_draft = 0 GROUP BY thread_id"));
        int threads = 0;
        QSet<int> sizes;
        while (q.next()) {
            ++threads;
            const int size = q.value(1).toInt();
            // COUNT(DISTINCT) skips NULL, so a thread without a board would give 0 and fail the
            // comparisons with 1 below. The message names the thread.
            QVERIFY2(size >= 1 && size <= 6, qPrintable(q.value(0).toString()));
            sizes.insert(size);
            QCOMPARE(q.value(2).toInt(), 1);
            QCOMPARE(q.value(3).toInt(), 1);
        }
        // Sizes 1, 2 and 3 must all occur in 150 mails. Sizes 4 to 6 are allowed but not required.
        QVERIFY(sizes.contains(1) && sizes.contains(2) && sizes.contains(3));
        // The query above leaves out drafts, so a draft that begins a thread of its own is missing
        // from threads but counted in the summary. Hence at most, not equal.
        QVERIFY(threads <= summary.threads);
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(DISTINCT thread_id) FROM emails")), summary.threads); // draft replies join a thread
        // Sparse positions, millisecond receive times, unread mail, the user's replies.
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE board_position % 1000 <> 0")), 0);
        // No mail is later than the anchor, and none is 400 days old or older. The LL suffix
        // matters: 400 days are 34,560,000,000 ms, which does not fit into a 32-bit int.
        QCOMPARE(m.scalar(QStringLiteral("SELECT MAX(internal_date) <= ? AND MIN(internal_date) > ? FROM emails"),
                          {kAnchor, kAnchor - 400LL * 86400000}), 1);
        QVERIFY(m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE is_read_internal = 0")) > 0);
        // More sent mail than the sent board holds means that some of the user's messages lie in
        // conversations on other boards.
        QVERIFY(m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE is_sent = 1 AND is_draft = 0")) > boardCount(QStringLiteral("sent")));
        // NOT LIKE yields NULL for a NULL body_html, so plain-text mail is not counted as an
        // offender. body_text, in contrast, is required for each mail.
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE body_text IS NULL OR body_html NOT LIKE '<!DOCTYPE html>%'")), 0);
        // Plain-text mail has no HTML body; its answers quote the whole history.
        QVERIFY(m.scalar(QStringLiteral("SELECT COUNT(*) FROM emails WHERE body_html IS NULL AND body_text LIKE '%' || char(10) || '> > > %'")) > 0);
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(DISTINCT provider_message_id) FROM emails")), 150);

        // Attachments: the list column matches the stored bytes.
        const auto withFiles = m.db->select(QStringLiteral("emails"), QStringLiteral("has_attachments = 1"));
        QVERIFY(!withFiles.isEmpty());
        QSet<QString> mimeTypes;
        for (const auto &e : withFiles) {
            const QJsonArray list = e.value(QStringLiteral("attachments")).toArray();
            QCOMPARE(list.size(), e.value(QStringLiteral("attachment_count")).toInt());
            for (const auto &a : list) {
                const QJsonObject att = a.toObject();
                // The list in the mail holds only a description; its attachment_id is the key of
                // the email_attachments row with the bytes.
                const auto stored = m.db->selectOne(QStringLiteral("email_attachments"), QStringLiteral("id = ?"),
                                                    {att.value(QStringLiteral("attachment_id")).toString()});
                QVERIFY(stored);
                QCOMPARE(stored->value(QStringLiteral("email_id")).toString(), e.value(QStringLiteral("id")).toString());
                // select returns the content as base64 text. It has to be decoded before the size
                // is compared, since three bytes take four characters in that form.
                const QByteArray bytes = QByteArray::fromBase64(stored->value(QStringLiteral("content")).toString().toLatin1());
                QCOMPARE(bytes.size(), att.value(QStringLiteral("size")).toInt());
                const QString mime = att.value(QStringLiteral("mime_type")).toString();
                mimeTypes.insert(mime);
                // Real files are expected, not filler: the header and the end marker must be
                // there. trimmed allows for a line break after the marker.
                if (mime == QLatin1String("application/pdf"))
                    QVERIFY(bytes.startsWith("%PDF-1.4") && bytes.trimmed().endsWith("%%EOF"));
                if (mime == QLatin1String("image/png"))
                    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            }
        }
        // At least one PDF must occur, or the PDF check in the loop would never have run.
        QVERIFY(mimeTypes.contains(QStringLiteral("application/pdf")));
    }

    void fiveThousandEmails()
    {
        // How long this takes is measured by bench_sandbox.
        Mailbox m(QStringLiteral("big"));
        MailboxSeeder seeder(*m.db);
        const QString user = QStringLiteral("big@example.test");
        seeder.seedAccount(profile(user));
        const MailboxSummary summary = seeder.seedMailbox(user, 5000, kAnchor);
        QCOMPARE(summary.emails, 5000);
        QCOMPARE(m.db->count(QStringLiteral("emails")), 5000);
        // 2000 of 5000 is the same 40 percent as 60 of 150, so the share of the new board scales
        // with the size of the mailbox.
        QCOMPARE(summary.emailsPerBoard.value(QStringLiteral("new")), 2000);
    }
};

// The tests run with a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestSandboxSeed)
#include "tst_sandbox_seed.moc"
