/*
 * Picks tag names for an e-mail by testing it against a fixed table of rules. The sender, and the
 * subject joined with the snippet, are lower-cased once; then the rules are tried in table order,
 * and each adds its tag when one of its fragments occurs. Rules do not exclude one another, so an
 * e-mail can collect several tags, and the result is never empty.
 */
#include "onboarding/tagging_rules.h"

#include <QList>

namespace tarvexa::sandbox {

namespace {

struct TagRule
{
    QString tag;
    QStringList senderParts;   // matched in the sender's address
    QStringList keywords;      // matched in the subject and snippet
};

const QList<TagRule> &rules()
{
    // Built on the first call and shared afterwards. Entries must be lower-case, because they are
    // searched in lower-cased text without further folding.
    static const QList<TagRule> list = {
        {QStringLiteral("Invoice"), {QStringLiteral("billing"), QStringLiteral("invoice")},
         {QStringLiteral("invoice"), QStringLiteral("receipt"), QStringLiteral("payment"), QStringLiteral("faktura")}},
        {QStringLiteral("Meeting"), {QStringLiteral("calendar")},
         {QStringLiteral("meeting"), QStringLiteral("call"), QStringLiteral("agenda"), QStringLiteral("invitation"),
          QStringLiteral("offsite")}},
        {QStringLiteral("Newsletter"), {QStringLiteral("newsletter"), QStringLiteral("digest")},
         {QStringLiteral("newsletter"), QStringLiteral("digest"), QStringLiteral("unsubscribe"), QStringLiteral("weekly")}},
        {QStringLiteral("Notification"), {QStringLiteral("noreply"), QStringLiteral("no-reply"), QStringLiteral("notifications")},
         {QStringLiteral("notification"), QStringLiteral("alert"), QStringLiteral("your account")}},
        {QStringLiteral("Important"), {}, {QStringLiteral("urgent"), QStringLiteral("asap"), QStringLiteral("contract"),
                                           QStringLiteral("deadline")}},
    };
    return list;
}

} // namespace

QStringList tagNamesFor(const QJsonObject &email)
{
    const QString sender = email.value(QStringLiteral("from_email")).toString().toLower();
    // The space keeps a keyword from forming across the seam: subject "Pay" with snippet "ment"
    // does not count as "payment".
    const QString text = (email.value(QStringLiteral("subject")).toString() + QLatin1Char(' ')
                          + email.value(QStringLiteral("snippet")).toString()).toLower();
    QStringList names;
    for (const TagRule &rule : rules()) {
        bool hit = false;
        for (const QString &part : rule.senderParts)
            hit = hit || sender.contains(part);
        for (const QString &word : rule.keywords)
            hit = hit || text.contains(word);
        // One append per rule, however many of its fragments hit, so a tag appears once and the
        // names keep the table's order.
        if (hit)
            names.append(rule.tag);
    }
    if (names.isEmpty())
        names.append(QStringLiteral("Follow-up"));
    return names;
}

} // namespace tarvexa::sandbox
