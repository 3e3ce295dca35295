/*
 * Fills the usage ledger with believable records for one account, day by day from the first of the
 * month three months before the anchor. Counts and times come from one random sequence seeded by
 * the address, and every record goes through UsageLedger::record like a reported one. The same
 * address and anchor day give the same records as long as the order of the random draws stays as
 * it is.
 */
#include "usage/usage_seeder.h"

#include "core/sandbox_database.h"
#include "seed/seed_random.h"
#include "usage/usage_ledger.h"

#include <QDateTime>

namespace tarvexa::sandbox {

namespace {

// Seconds into a day, so records of one day spread over working hours.
QString timeOn(const QDate &day, SeedRandom &rng)
{
    // The offset is counted from 08:00 over a span of 36000 seconds, ten hours, so the time stays
    // on the given day.
    const QDateTime at(day, QTime(8, 0).addSecs(rng.below(10 * 3600)), Qt::UTC);
    return at.toString(Qt::ISODateWithMs);
}

} // namespace

void seedUsage(SandboxDatabase &db, const QString &email, qint64 anchorMs)
{
    const QDateTime anchor = anchorMs > 0 ? QDateTime::fromMSecsSinceEpoch(anchorMs, Qt::UTC)
                                          : QDateTime::currentDateTimeUtc();
    // Up to the day before, so that no record lies ahead of the anchor.
    const QDate last = anchor.date().addDays(-1);
    // Going back from the first of the month avoids month lengths: an anchor on 15 June gives 1
    // March as first and 14 June as last.
    const QDate first = QDate(anchor.date().year(), anchor.date().month(), 1).addMonths(-3);
    SeedRandom rng(SeedRandom::stableHash(email + QStringLiteral("/usage")));
    UsageLedger ledger(db);
    Transaction tx(db);

    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const bool weekday = day.dayOfWeek() <= 5;
        // The mail work moved from one model to another after the first month.
        UsageEntry base{email,
                        day < first.addMonths(1) ? QStringLiteral("gemini-2.5-flash")
                                                 : QStringLiteral("claude-haiku-4-5-20251001"),
                        QStringLiteral("base"),
                        rng.between(20000, 120000),
                        rng.between(2000, 10000),
                        rng.between(4000, 20000),
                        rng.between(30000, 200000),
                        timeOn(day, rng)};
        ledger.record(base);
        if (rng.chance(70)) {
            ledger.record({email, QStringLiteral("gemini-3-flash-preview"), QStringLiteral("chat_agent"),
                           rng.between(5000, 60000), rng.between(1000, 8000), 0, 0, timeOn(day, rng)});
        }
        // Autopilot records start with the second month and skip weekends, while the triage below
        // is recorded for every day.
        if (weekday && day >= first.addMonths(1)) {
            ledger.record({email, QStringLiteral("claude-sonnet-4-6"), QStringLiteral("autopilot"),
                           rng.between(10000, 50000), rng.between(2000, 9000), 0, 0, timeOn(day, rng)});
        }
        ledger.record({email, QStringLiteral("gemini-2.5-flash-lite"), QStringLiteral("autopilot_triage"),
                       rng.between(20000, 80000), rng.between(500, 3000), 0, 0, timeOn(day, rng)});
    }
}

} // namespace tarvexa::sandbox
