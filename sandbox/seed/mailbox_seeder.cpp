/*
 * Fills the sandbox database with a generated account and then with mail for it. seedAccount
 * writes the user row, settings, plan, boards and tags; seedMailbox reads the boards and tags back
 * by slug and name, so it needs an account that is already seeded. Both seed a random generator
 * from the address and draw ids from it, and the mail text comes from a corpus sharing the mailbox
 * generator. In seedMailbox the total is split into targets for new mail, other boards, sent mail
 * and drafts, and each part is written through the same prepared statements. Each method runs in
 * the caller's transaction if one is open, otherwise in its own, which it rolls back before
 * rethrowing an error.
 */
#include "seed/mailbox_seeder.h"

#include "core/sandbox_database.h"
#include "seed/mail_corpus.h"
#include "seed/seed_random.h"
#include "seed/showcase_mail.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace tarvexa::sandbox {

namespace {

// Combined by XOR with a hash of the address under the prefix "account:" or "mailbox:", so the two
// methods draw from separate sequences. Another value here changes the generated ids, texts and
// ages for every address.
constexpr std::uint64_t kSeedBase = 0x7A2E5EED0C0FFEEULL;
constexpr qint64 kHourMs = 3600000;
constexpr qint64 kDayMs = 24 * kHourMs;

// Writes UTC with milliseconds, so 0 becomes "1970-01-01T00:00:00.000Z". The fixed width and zone
// make the stored text sort in time order.
QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// An empty array becomes "[]" rather than null, the same text that is bound directly for the
// unused bcc column.
QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Keeps the addresses and drops the names, so a recipient's display name does not reach the
// database. Only the sender's name has a column of its own.
QJsonArray addresses(const QList<Contact> &contacts)
{
    QJsonArray out;
    for (const auto &c : contacts)
        out.append(c.email);
    return out;
}

// Runs of whitespace and line breaks shrink to single spaces before the length is measured. A text
// of 140 characters stays whole; one of 141 is cut to 137 plus three dots, so the result never
// exceeds 140.
QString snippetOf(const QString &text)
{
    QString s = text.simplified();
    return s.length() > 140 ? s.left(137) + QStringLiteral("...") : s;
}

// Plain-text mail has no HTML body at all, as the sync stores it.
QVariant htmlOrNull(const QString &html)
{
    // The typed null variant is bound as SQL NULL, while an empty string would be stored as an
    // empty body and look like an HTML mail without content.
    return html.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(html);
}

// Thread sizes 1–6, mostly short conversations.
int threadSize(SeedRandom &rng)
{
    // The limits are cumulative: 50% get one message, 22% two, 12% three, 8% four, 5% five and 3%
    // six. A draw of 71 gives two, 72 gives three. Callers still cap the result to what is left of
    // their target.
    const int r = rng.below(100);
    if (r < 50) return 1;
    if (r < 72) return 2;
    if (r < 84) return 3;
    if (r < 92) return 4;
    if (r < 97) return 5;
    return 6;
}

// A failed prepare only returns false, so it is turned into an exception here. That is what takes
// seedMailbox to its catch block and rollback instead of going on with a broken statement.
void prepareOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        throw DatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), q.lastError().databaseText());
}

// Same rule as for prepare: without the check a rejected row would be lost silently while the
// summary counted it.
void execOrThrow(QSqlQuery &q)
{
    if (!q.exec())
        throw DatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), q.lastError().databaseText());
}

// A null description is allowed and ends up as a JSON null in the tag row. The colour is a
// "#RRGGBB" text.
struct TagSpec
{
    const char *name;
    const char *color;
    bool system;
    const char *description;
};

// The names are the link to tagsForCategory, which returns them as plain text. Renaming a tag in
// one place only makes seedMailbox skip it without an error.
const TagSpec kTags[] = {
    {"Important", "#EF4444", true, "Needs attention soon"},
    {"Meeting", "#3B82F6", true, "Meetings and invitations"},
    {"Invoice", "#0EA5E9", true, "Bills and receipts"},
    {"Newsletter", "#8B5CF6", true, "Newsletters and digests"},
    {"Notification", "#F59E0B", true, "Automatic notifications"},
    {"Follow-up", "#F97316", true, "Waiting for an answer"},
    {"Work", "#10B981", false, nullptr},
    {"Travel", "#06B6D4", false, nullptr},
    {"Family", "#EC4899", false, nullptr},
};

// Maps a thread's category to tag names, compared exactly and with case. A category not listed,
// such as the "draft" used for lone drafts, gives an empty list and therefore no tags.
QStringList tagsForCategory(const QString &category)
{
    if (category == QLatin1String("meeting")) return {QStringLiteral("Meeting"), QStringLiteral("Work")};
    if (category == QLatin1String("project")) return {QStringLiteral("Work")};
    if (category == QLatin1String("invoice")) return {QStringLiteral("Invoice")};
    if (category == QLatin1String("newsletter")) return {QStringLiteral("Newsletter")};
    if (category == QLatin1String("shipping")) return {QStringLiteral("Notification")};
    if (category == QLatin1String("security")) return {QStringLiteral("Notification"), QStringLiteral("Important")};
    if (category == QLatin1String("support")) return {QStringLiteral("Work"), QStringLiteral("Follow-up")};
    if (category == QLatin1String("travel")) return {QStringLiteral("Travel")};
    if (category == QLatin1String("personal")) return {QStringLiteral("Family")};
    if (category == QLatin1String("recruiting")) return {QStringLiteral("Important")};
    return {};
}

} // namespace

// The slugs are keys for seedMailbox, which names "new", "inbox", "complete", "sent", "drafts",
// "spam" and "trash" as literals. After a rename here, its lookup would give an empty board id. No
// generated mail goes to "pre-process".
const QList<BoardSpec> &MailboxSeeder::systemBoards()
{
    // display_order: system boards 0 (kept by fetchBoards, listed read-only in settings);
    // "pre-process" negative, hidden and the pre-processing board. Every system board but New is
    // hidden: the board shows them only when the user asks for them.
    static const QList<BoardSpec> boards = {
        {QStringLiteral("new"), QStringLiteral("New"), QStringLiteral("#3B82F6"), 0, true, false, false, QStringLiteral("New e-mails waiting for triage")},
        {QStringLiteral("inbox"), QStringLiteral("Inbox"), QStringLiteral("#6366F1"), 0, true, false, true, QStringLiteral("Default inbox for new emails")},
        {QStringLiteral("complete"), QStringLiteral("Complete"), QStringLiteral("#22C55E"), 0, true, false, true, QStringLiteral("Completed/archived emails")},
        {QStringLiteral("sent"), QStringLiteral("Sent"), QStringLiteral("#0EA5E9"), 0, true, false, true, QStringLiteral("Sent emails")},
        {QStringLiteral("drafts"), QStringLiteral("Drafts"), QStringLiteral("#F59E0B"), 0, true, false, true, QStringLiteral("Your draft emails")},
        {QStringLiteral("spam"), QStringLiteral("Spam"), QStringLiteral("#F97316"), 0, true, false, true, QStringLiteral("Spam and unwanted emails")},
        {QStringLiteral("trash"), QStringLiteral("Trash"), QStringLiteral("#EF4444"), 0, true, false, true, QStringLiteral("Deleted emails")},
        {QStringLiteral("pre-process"), QStringLiteral("Pre-process"), QStringLiteral("#8B5CF6"), -1, true, true, true, QStringLiteral("E-mails being tagged")},
    };
    return boards;
}

// Added only when the profile asks for them. seedMailbox also walks this list, but gives a share
// of the mail just to those slugs it finds in the account. The empty description of the last one
// is stored as null.
const QList<BoardSpec> &MailboxSeeder::customBoards()
{
    static const QList<BoardSpec> boards = {
        {QStringLiteral("clients"), QStringLiteral("Clients"), QStringLiteral("#14B8A6"), 1, false, false, false, QStringLiteral("Conversations with clients")},
        {QStringLiteral("projects"), QStringLiteral("Projects"), QStringLiteral("#A855F7"), 2, false, false, false, QStringLiteral("Ongoing project work")},
        {QStringLiteral("receipts"), QStringLiteral("Receipts"), QStringLiteral("#EAB308"), 3, false, false, false, QString()},
    };
    return boards;
}

MailboxSeeder::MailboxSeeder(SandboxDatabase &database) : m_db(database) {}

// Can be run again for the same address: each block first counts the account's rows in its table
// and inserts only when there are none. It does not complete or update a partly filled table, so
// existing rows keep their values even if the profile has changed.
void MailboxSeeder::seedAccount(const AccountProfile &profile)
{
    const QString &email = profile.email;
    SeedRandom rng(kSeedBase ^ SeedRandom::stableHash(QStringLiteral("account:") + email));
    // With a transaction already open, begin, commit and rollback are all left to the caller, who
    // learns of a failure through the rethrown exception.
    const bool ownTransaction = !m_db.inTransaction();
    if (ownTransaction)
        m_db.begin();
    try {
        // Plans are shared by all accounts, so later runs ignore the rows already there. They come
        // first because the user_plans row below refers to 'free'. Prices are in cents: 1900 is
        // 19.00.
        m_db.exec(QStringLiteral("INSERT OR IGNORE INTO plans (id, name, description, monthly_price_cents) VALUES "
                                 "('free', 'Free', 'Personal use, 100 AI actions a month', 0), "
                                 "('pro', 'Pro', 'Unlimited AI actions, autopilot and teams', 1900)"));
        const QVariantList key{email};
        // The address serves as the account key: the other tables hold it in user_id. The one
        // onboarding flag sets three columns, and seedMailbox later reads initial_fetch_complete
        // to decide whether to raise the fetch counters.
        if (m_db.count(QStringLiteral("users"), QStringLiteral("email = ?"), key) == 0) {
            const bool done = profile.onboardingComplete;
            m_db.insert(QStringLiteral("users"), QJsonObject{
                {QStringLiteral("email"), email},
                {QStringLiteral("display_name"), profile.displayName},
                {QStringLiteral("language"), QStringLiteral("en")},
                {QStringLiteral("agent_language"), QStringLiteral("en")},
                {QStringLiteral("timezone"), QStringLiteral("Europe/Stockholm")},
                {QStringLiteral("time_format"), QStringLiteral("24h")},
                {QStringLiteral("theme"), QStringLiteral("light")},
                {QStringLiteral("mail_provider"), profile.mailProvider},
                {QStringLiteral("initial_fetch_complete"), done},
                {QStringLiteral("onboarding_initial_form_complete"), done},
                {QStringLiteral("onboarding_set_new_emails_complete"), done},
            });
        }
        // Only the key is given in this and the next two inserts; the other columns are left to
        // the table's own defaults.
        if (m_db.count(QStringLiteral("user_notifications"), QStringLiteral("user_id = ?"), key) == 0)
            m_db.insert(QStringLiteral("user_notifications"), QJsonObject{{QStringLiteral("user_id"), email}});
        if (m_db.count(QStringLiteral("user_states"), QStringLiteral("user_id = ?"), key) == 0)
            m_db.insert(QStringLiteral("user_states"), QJsonObject{{QStringLiteral("user_id"), email}});
        if (m_db.count(QStringLiteral("autopilot_settings"), QStringLiteral("user_id = ?"), key) == 0)
            m_db.insert(QStringLiteral("autopilot_settings"), QJsonObject{{QStringLiteral("user_id"), email}});
        if (m_db.count(QStringLiteral("user_plans"), QStringLiteral("user_id = ?"), key) == 0)
            m_db.insert(QStringLiteral("user_plans"), QJsonObject{{QStringLiteral("id"), rng.uuid()},
                                                                 {QStringLiteral("user_id"), email},
                                                                 {QStringLiteral("plan_id"), QStringLiteral("free")}});

        // One existing board is enough to skip the whole block. An account first seeded without
        // custom boards therefore does not gain them when seeded again with the option on.
        if (m_db.count(QStringLiteral("boards"), QStringLiteral("user_id = ?"), key) == 0) {
            QList<BoardSpec> boards = systemBoards();
            if (profile.customBoards)
                boards += customBoards();
            for (const auto &b : boards) {
                m_db.insert(QStringLiteral("boards"), QJsonObject{
                    {QStringLiteral("id"), rng.uuid()},
                    {QStringLiteral("user_id"), email},
                    {QStringLiteral("name"), b.name},
                    {QStringLiteral("slug"), b.slug},
                    {QStringLiteral("color"), b.color},
                    {QStringLiteral("description"), b.description.isEmpty() ? QJsonValue() : QJsonValue(b.description)},
                    {QStringLiteral("display_order"), b.displayOrder},
                    {QStringLiteral("is_default"), b.isDefault},
                    {QStringLiteral("is_preprocessing"), b.isPreprocessing},
                    {QStringLiteral("is_hidden"), b.isHidden},
                });
            }
        }
        // Follows the same all-or-nothing rule as the boards, so a single existing tag keeps the
        // standard set from being added.
        if (m_db.count(QStringLiteral("tags"), QStringLiteral("user_id = ?"), key) == 0) {
            for (const auto &t : kTags) {
                m_db.insert(QStringLiteral("tags"), QJsonObject{
                    {QStringLiteral("id"), rng.uuid()},
                    {QStringLiteral("user_id"), email},
                    {QStringLiteral("name"), QString::fromUtf8(t.name)},
                    {QStringLiteral("color"), QString::fromUtf8(t.color)},
                    {QStringLiteral("description"), t.description ? QJsonValue(QString::fromUtf8(t.description)) : QJsonValue()},
                    {QStringLiteral("is_system_tag"), t.system},
                });
            }
        }
        if (ownTransaction)
            m_db.commit();
    } catch (...) {
        if (ownTransaction)
            m_db.rollback();
        throw;
    }
}

// A count of zero or less returns an empty summary before anything is read or written. An anchor
// of 0 means the current time; pass a fixed one for dates that do not depend on when the seeding
// runs, since message times are measured back from it.
MailboxSummary MailboxSeeder::seedMailbox(const QString &email, int count, qint64 anchorMs)
{
    MailboxSummary summary;
    if (count <= 0)
        return summary;
    if (anchorMs == 0)
        anchorMs = QDateTime::currentMSecsSinceEpoch();
    SeedRandom rng(kSeedBase ^ SeedRandom::stableHash(QStringLiteral("mailbox:") + email));

    // Boards and tags of the account, by slug and name.
    QHash<QString, QString> boardIds;
    // These maps are read once, before any mail is written. A slug that is not found later yields
    // an empty id rather than an error, which is why the boards must exist by now.
    for (const auto &b : m_db.select(QStringLiteral("boards"), QStringLiteral("user_id = ?"), {email}))
        boardIds.insert(b.value(QStringLiteral("slug")).toString(), b.value(QStringLiteral("id")).toString());
    QHash<QString, QString> tagIds;
    for (const auto &t : m_db.select(QStringLiteral("tags"), QStringLiteral("user_id = ?"), {email}))
        tagIds.insert(t.value(QStringLiteral("name")).toString(), t.value(QStringLiteral("id")).toString());
    const auto userRow = m_db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {email});
    // Without a user row, or with an empty display name, the part before the @ stands in as the
    // name. The provider falls back to "smtp" only when the row itself is missing.
    QString userName = userRow ? userRow->value(QStringLiteral("display_name")).toString() : QString();
    if (userName.isEmpty())
        userName = email.section(QLatin1Char('@'), 0, 0);
    const Contact user{userName, email};
    const QString provider = userRow ? userRow->value(QStringLiteral("mail_provider")).toString() : QStringLiteral("smtp");

    // Positions continue after what a board already holds.
    QHash<QString, qint64> nextPosition;
    {
        // Positions go up in steps of 1000, leaving room between neighbours. A board whose highest
        // position is 5000 continues at 6000; one without mail is absent from the result and
        // starts at 0. The inner block also ends this read query before the writing starts.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT board_id, MAX(board_position) FROM emails WHERE user_id = ? GROUP BY board_id"), {email});
        while (q.next())
            nextPosition.insert(q.value(0).toString(), q.value(1).toLongLong() + 1000);
    }

    // The corpus keeps a reference to this generator, so texts, ids, ages and read flags all draw
    // from one sequence. Adding, removing or reordering a draw changes everything generated after
    // it.
    MailCorpus corpus(rng, user);

    // How the count is split: 40% in "new", ~3% drafts, ~6% sent-only, the rest across the others.
    const int newTarget = (count * 40 + 50) / 100;
    // Mailboxes under ten messages get no drafts and no sent-only mail; from ten on there is at
    // least one of each. The percentages round down: 25 messages give 10 new, 1 draft and 1 sent.
    const int draftCount = count >= 10 ? qMax(1, count * 3 / 100) : 0;
    const int sentCount = count >= 10 ? qMax(1, count * 6 / 100) : 0;
    // Taking the remainder absorbs the rounding, so the four parts add up to the count. For 25
    // that leaves 13, for 100 it leaves 51.
    const int otherTarget = count - newTarget - draftCount - sentCount;
    struct Share { QString slug; int weight; };
    QList<Share> shares = {{QStringLiteral("inbox"), 35}, {QStringLiteral("complete"), 20},
                           {QStringLiteral("spam"), 7}, {QStringLiteral("trash"), 10}};
    // Weights are relative, not percentages. The four fixed boards sum to 72, so the inbox gets
    // about 49% of this part; with all three custom boards the sum is 99 and its share falls to
    // about 35%.
    for (const auto &b : customBoards()) {
        if (boardIds.contains(b.slug))
            shares.append({b.slug, 9});
    }
    int weightSum = 0;
    for (const auto &s : shares)
        weightSum += s.weight;

    const bool ownTransaction = !m_db.inTransaction();
    if (ownTransaction)
        m_db.begin();
    try {
        QSqlQuery insertEmail(m_db.connection());
        // Prepared once and reused for every message. Values are bound by position, so the lists
        // in writeThread and writeDraftReply must both follow this column order; a new column has
        // to be added in all three places.
        prepareOrThrow(insertEmail, QStringLiteral(
            "INSERT INTO emails (id, provider_message_id, thread_id, subject, snippet, from_email, from_name, "
            "to_emails, cc_emails, bcc_emails, date, internal_date, labels, is_read_server, is_read_internal, "
            "is_starred, is_inbox, is_draft, is_sent, is_autopilot, created_internal, in_reply_to, has_attachments, "
            "attachment_count, attachments, synced_at, board_id, board_position, user_id, provider, send_status, "
            "body_text, body_html) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QSqlQuery insertAttachment(m_db.connection());
        prepareOrThrow(insertAttachment, QStringLiteral(
            "INSERT INTO email_attachments (id, email_id, user_id, filename, mime_type, size, content) VALUES (?,?,?,?,?,?,?)"));
        QSqlQuery insertTag(m_db.connection());
        prepareOrThrow(insertTag, QStringLiteral("INSERT OR IGNORE INTO email_tags (id, email_id, tag_id) VALUES (?,?,?)"));

        const QString syncedAt = iso(anchorMs);

        struct Written { QString id; QString threadId; QString subject; Contact from; };
        // Candidates for the random draft replies, filled by writeThread as a side effect. That is
        // why the drafts are written last.
        QList<Written> receivedForDrafts;

        // Writes one thread into `slug`, its newest message `ageMs` before the anchor; returns that message.
        auto writeThread = [&](const DraftThread &thread, const QString &slug, qint64 ageMs, bool isDraft) {
            Written newest;
            const QString boardId = boardIds.value(slug);
            // The position is taken once per thread and shared by its messages, so a conversation
            // holds one place on its board. The next thread there is placed 1000 further on.
            const qint64 position = nextPosition.value(boardId, 0);
            nextPosition.insert(boardId, position + 1000);
            const QString threadId = rng.hex(16);
            // Messages spaced 1–30 hours apart, ending at the thread's newest time.
            QList<qint64> times;
            // Times are worked out from the newest message backwards and prepended, so times.at(i)
            // belongs to message i, oldest first. With the newest at 09:00 and draws of 5 hours
            // and 20 minutes, the message before it gets 03:40.
            qint64 t = anchorMs - ageMs;
            for (int i = 0; i < thread.messages.size(); ++i) {
                times.prepend(t);
                t -= qint64(rng.between(1, 30)) * kHourMs + rng.below(int(kHourMs));
            }
            // Each message points to the provider id of the one before it, and the first has null.
            // It is updated only after the row and its tags are written, so a message never refers
            // to itself.
            QString previousProviderId;
            for (int i = 0; i < thread.messages.size(); ++i) {
                const DraftMessage &m = thread.messages.at(i);
                const bool last = i == thread.messages.size() - 1;
                const QString id = rng.uuid();
                const QString providerId = rng.hex(16);
                // Everything counts as read unless a case below says otherwise: the user's own
                // mail, drafts, trash and completed mail stay read. In "new" and the remaining
                // boards only the last message can be unread, with a chance of 55 and 15; in spam
                // each message is drawn separately.
                bool read = true;
                if (!m.fromUser && !isDraft) {
                    if (slug == QLatin1String("new"))
                        read = !(last && rng.chance(55));
                    else if (slug == QLatin1String("spam"))
                        read = rng.chance(50);
                    else if (slug != QLatin1String("trash") && slug != QLatin1String("complete"))
                        read = !(last && rng.chance(15));
                }
                const bool starred = !isDraft && rng.chance(5);
                // The order of the cases matters. The user's answer inside a trashed thread is
                // labelled "Sent", not "Trash", because the sender is tested before the board.
                QString label;
                if (isDraft) label = QStringLiteral("Drafts");
                else if (m.fromUser) label = QStringLiteral("Sent");
                else if (slug == QLatin1String("spam")) label = QStringLiteral("Spam");
                else if (slug == QLatin1String("trash")) label = QStringLiteral("Trash");
                else if (slug == QLatin1String("complete")) label = QStringLiteral("Archive");
                else label = QStringLiteral("INBOX");
                // Received mail on the custom boards carries the INBOX label as well and so counts
                // as in the inbox, just like mail in "new".
                const bool inInbox = !m.fromUser && !isDraft && label == QLatin1String("INBOX");

                QJsonArray attachmentList;
                // The ids are drawn before the message is inserted because they are needed twice:
                // in the JSON list stored with the message and as keys of the email_attachments
                // rows. Both must agree for a listed file to be found.
                QStringList attachmentIds;
                for (const GeneratedFile &f : m.files) {
                    attachmentIds.append(rng.uuid());
                    attachmentList.append(QJsonObject{{QStringLiteral("attachment_id"), attachmentIds.last()},
                                                      {QStringLiteral("filename"), f.filename},
                                                      {QStringLiteral("mime_type"), f.mimeType},
                                                      {QStringLiteral("size"), f.content.size()}});
                }

                const QVariantList values = {
                    id, providerId, threadId, m.subject, snippetOf(m.bodyText), m.from.email, m.from.name,
                    jsonText(addresses(m.to)), jsonText(addresses(m.cc)), QStringLiteral("[]"), iso(times.at(i)),
                    qlonglong(times.at(i)), jsonText(QJsonArray{label}), qlonglong(read), qlonglong(read),
                    qlonglong(starred), qlonglong(inInbox), qlonglong(isDraft), qlonglong(m.fromUser && !isDraft),
                    qlonglong(0), qlonglong(isDraft), previousProviderId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(previousProviderId),
                    qlonglong(!attachmentList.isEmpty()), qlonglong(attachmentList.size()), jsonText(attachmentList),
                    syncedAt, boardId, qlonglong(position), email, provider,
                    (m.fromUser && !isDraft) ? QVariant(QStringLiteral("sent")) : QVariant(QMetaType::fromType<QString>()),
                    m.bodyText, htmlOrNull(m.bodyHtml),
                };
                for (const QVariant &v : values)
                    insertEmail.addBindValue(v);
                // The message row goes in before its attachments and tags, which refer to its id.
                execOrThrow(insertEmail);
                newest = {id, threadId, m.subject, m.from};

                for (int a = 0; a < m.files.size(); ++a) {
                    const GeneratedFile &f = m.files.at(a);
                    insertAttachment.addBindValue(attachmentIds.at(a));
                    insertAttachment.addBindValue(id);
                    insertAttachment.addBindValue(email);
                    insertAttachment.addBindValue(f.filename);
                    insertAttachment.addBindValue(f.mimeType);
                    insertAttachment.addBindValue(qlonglong(f.content.size()));
                    insertAttachment.addBindValue(f.content);
                    execOrThrow(insertAttachment);
                    ++summary.attachments;
                }

                // Only received mail is tagged. A "meeting" thread gives each received message
                // both Meeting and Work, and a tag the account lacks is passed over.
                if (!m.fromUser && !isDraft) {
                    for (const QString &tagName : tagsForCategory(thread.category)) {
                        if (!tagIds.contains(tagName))
                            continue;
                        insertTag.addBindValue(rng.uuid());
                        insertTag.addBindValue(id);
                        insertTag.addBindValue(tagIds.value(tagName));
                        execOrThrow(insertTag);
                    }
                    // A thread qualifies only if its last message was received, so a conversation
                    // the user has already answered gets no random draft reply.
                    if (last && slug != QLatin1String("spam") && slug != QLatin1String("trash"))
                        receivedForDrafts.append({id, threadId, m.subject, m.from});
                }
                previousProviderId = providerId;
                summary.emailsPerBoard[slug] += 1;
                ++summary.emails;
            }
            ++summary.threads;
            return newest;
        };
        // A draft answering `target`: in its thread, in "drafts", in_reply_to = the answered row's id.
        const QString draftsBoard = boardIds.value(QStringLiteral("drafts"));
        // The row sits on the drafts board but keeps the thread id of the answered message, so the
        // conversation spans two boards. For the same reason the thread count is not raised. The
        // sender is always the account itself.
        auto writeDraftReply = [&](const Written &target, const DraftMessage &d, qint64 when) {
            const qint64 position = nextPosition.value(draftsBoard, 0);
            nextPosition.insert(draftsBoard, position + 1000);
            const QVariantList values = {
                rng.uuid(), QStringLiteral("draft-") + rng.hex(16), target.threadId, d.subject, snippetOf(d.bodyText),
                email, userName, jsonText(addresses(d.to)), jsonText(addresses(d.cc)), QStringLiteral("[]"), iso(when),
                qlonglong(when), jsonText(QJsonArray{QStringLiteral("Drafts")}), qlonglong(1), qlonglong(1), qlonglong(0),
                qlonglong(0), qlonglong(1), qlonglong(0), qlonglong(0), qlonglong(1), target.id, qlonglong(0), qlonglong(0),
                QStringLiteral("[]"), syncedAt, draftsBoard, qlonglong(position), email, provider,
                QVariant(QMetaType::fromType<QString>()), d.bodyText, htmlOrNull(d.bodyHtml),
            };
            for (const QVariant &v : values)
                insertEmail.addBindValue(v);
            execOrThrow(insertEmail);
            summary.emailsPerBoard[QStringLiteral("drafts")] += 1;
            ++summary.emails;
        };

        // The hand-written hard cases, inside the same counts.
        const bool withShowcase = count >= ShowcaseMail::kMinimumCount;
        const ShowcaseMail showcase = withShowcase ? ShowcaseMail::make(user) : ShowcaseMail();
        int newWritten = 0;
        int otherWritten = 0;
        Written showcaseAnswered;
        if (withShowcase) {
            writeThread(showcase.newsletter, QStringLiteral("new"), 3 * kHourMs, false);
            writeThread(showcase.quotedHistory, QStringLiteral("new"), 26 * kHourMs, false);
            // The showcase messages count towards the two targets, so the loops below only fill up
            // the rest and the totals stay as planned.
            newWritten = int(showcase.newsletter.messages.size() + showcase.quotedHistory.messages.size());
            // Accounts without the custom boards get this thread in the inbox.
            const QString slug = boardIds.contains(QStringLiteral("clients")) ? QStringLiteral("clients") : QStringLiteral("inbox");
            showcaseAnswered = writeThread(showcase.withFiles, slug, 2 * kDayMs, false);
            otherWritten = int(showcase.withFiles.messages.size());
            // The hand-written threads keep exactly the drafts written for them: a random draft
            // landing in one would change what the demo and the tests expect to find there.
            receivedForDrafts.clear();
        }

        // 1. "new": recent conversations (last 10 days), exactly newTarget e-mails.
        for (int written = newWritten; written < newTarget;) {
            const int size = qMin(threadSize(rng), newTarget - written);
            const qint64 age = qint64(rng.below(10 * 24)) * kHourMs + rng.below(int(kHourMs));
            const DraftThread thread = corpus.thread(size); // automated mail may come out shorter
            writeThread(thread, QStringLiteral("new"), age, false);
            written += int(thread.messages.size());
        }
        // 2. The other boards, older mail spread over a year.
        for (int written = otherWritten; written < otherTarget;) {
            // Weighted choice: each board's weight is subtracted until the draw falls inside one.
            // A draw of 40 passes the inbox (35), leaves 5 and lands in "complete" (20); 60 leaves
            // 25, then 5, and lands in spam.
            int pick = rng.below(weightSum);
            QString slug = shares.first().slug;
            for (const auto &s : shares) {
                if (pick < s.weight) {
                    slug = s.slug;
                    break;
                }
                pick -= s.weight;
            }
            int size = qMin(threadSize(rng), otherTarget - written);
            // Spam gets no conversation, since the user would be answering it. Lowering the size
            // after the cap cannot overshoot the target.
            if (slug == QLatin1String("spam"))
                size = 1;
            const qint64 age = 2 * kDayMs + qint64(rng.below(360 * 24)) * kHourMs;
            const DraftThread thread = corpus.thread(size);
            writeThread(thread, slug, age, false);
            written += int(thread.messages.size());
        }
        // 3. Sent mail the user started (one message each) in "sent".
        for (int i = 0; i < sentCount; ++i)
            writeThread(corpus.thread(1, true), QStringLiteral("sent"), qint64(rng.below(60 * 24)) * kHourMs, false);
        // 4. Drafts in "drafts": a third answer a received e-mail (same thread, in_reply_to = its id).
        for (int i = 0; i < draftCount; ++i) {
            // The first draft is reserved for the hand-written reply to the thread with files, one
            // hour before the anchor. Later drafts choose among the random threads written after
            // the list was cleared.
            if (i == 0 && withShowcase) {
                writeDraftReply(showcaseAnswered, showcase.draftReply, anchorMs - kHourMs);
            } else if (!receivedForDrafts.isEmpty() && rng.chance(33)) {
                // The target stays in the list, so two drafts may answer the same message.
                const Written &target = receivedForDrafts.at(rng.below(int(receivedForDrafts.size())));
                DraftMessage d = corpus.draft();
                d.to = {target.from};
                // The prefix is added only once: "Budget" becomes "Re: Budget", while "Re: Budget"
                // stays as it is.
                d.subject = target.subject.startsWith(QLatin1String("Re: ")) ? target.subject : QStringLiteral("Re: ") + target.subject;
                writeDraftReply(target, d, anchorMs - qint64(rng.below(72)) * kHourMs);
            } else {
                DraftThread t;
                t.category = QStringLiteral("draft");
                t.messages = {corpus.draft()};
                writeThread(t, QStringLiteral("drafts"), qint64(rng.below(14 * 24)) * kHourMs, true);
            }
        }
        // Total and progress rise by the same amount, so a finished initial fetch still looks
        // finished with the added mail. Adding to the old values keeps what was counted before.
        if (userRow && userRow->value(QStringLiteral("initial_fetch_complete")).toBool()) {
            m_db.exec(QStringLiteral("UPDATE users SET initial_fetch_total = initial_fetch_total + ?, "
                                     "initial_fetch_progress = initial_fetch_progress + ? WHERE email = ?"),
                      {summary.emails, summary.emails, email});
        }
        if (ownTransaction)
            m_db.commit();
    } catch (...) {
        // A failure anywhere above undoes all messages, attachments and tags of this call
        // together, and no summary is returned.
        if (ownTransaction)
            m_db.rollback();
        throw;
    }
    return summary;
}

} // namespace tarvexa::sandbox
