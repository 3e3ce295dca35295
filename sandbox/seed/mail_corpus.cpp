/*
 * Composes the text, HTML and attachments of seeded conversations in memory; nothing is stored or
 * sent here. thread() picks a category and the other party, lets opening() write the first message
 * and then chains reply() calls, each quoting the message before it, while draft() cuts down an
 * opening instead. The choices are drawn from m_random, so the order and number of draws are part
 * of the result: one extra draw can change everything after it. A running counter shared by all
 * openings supplies invoice, order and ticket numbers.
 */
#include "seed/mail_corpus.h"

#include "seed/seed_random.h"
#include "seed/showcase_mail.h"

#include <QDateTime>

namespace tarvexa::sandbox {

namespace {

// The length and order of these lists shape the result: adding or moving an entry changes the mail
// that the same sequence of draws produces.
const QStringList kFirstNames = {
    QStringLiteral("Anna"), QStringLiteral("Erik"), QStringLiteral("Maria"), QStringLiteral("Johan"),
    QStringLiteral("Sofia"), QStringLiteral("Lars"), QStringLiteral("Emma"), QStringLiteral("Oskar"),
    QStringLiteral("Priya"), QStringLiteral("David"), QStringLiteral("Chen"), QStringLiteral("Fatima"),
    QStringLiteral("Lucas"), QStringLiteral("Ingrid"), QStringLiteral("Mateo"), QStringLiteral("Hanna"),
    QStringLiteral("Noah"), QStringLiteral("Elin"), QStringLiteral("Sara"), QStringLiteral("Jonas"),
    QStringLiteral("Amara"), QStringLiteral("Viktor"), QStringLiteral("Laura"), QStringLiteral("Tomas"),
};
// Names with accented letters need a matching replacement in contact(), which covers only the "ü"
// and "í" used here; another accent would end up in the address.
const QStringList kLastNames = {
    QStringLiteral("Lindqvist"), QStringLiteral("Berg"), QStringLiteral("Andersson"), QStringLiteral("Nilsson"),
    QStringLiteral("Patel"), QStringLiteral("Okafor"), QStringLiteral("Müller"), QStringLiteral("García"),
    QStringLiteral("Johansson"), QStringLiteral("Karlsson"), QStringLiteral("Wei"), QStringLiteral("Rossi"),
    QStringLiteral("Holm"), QStringLiteral("Eriksson"), QStringLiteral("Novak"), QStringLiteral("Svensson"),
};
const QStringList kDomains = {
    QStringLiteral("northwind-traders.com"), QStringLiteral("lumenstudio.se"), QStringLiteral("fjordlogistics.no"),
    QStringLiteral("brightpath.io"), QStringLiteral("kestrel-consulting.com"), QStringLiteral("alderbank.eu"),
    QStringLiteral("mail.example.org"), QStringLiteral("greenleaf.dev"), QStringLiteral("orbitmedia.co"),
    QStringLiteral("tallbergarkitekter.se"),
};
const QStringList kTopics = {
    QStringLiteral("the Q3 roadmap"), QStringLiteral("the onboarding redesign"), QStringLiteral("the budget review"),
    QStringLiteral("the vendor contract"), QStringLiteral("the launch checklist"), QStringLiteral("hiring for the data team"),
    QStringLiteral("the customer workshop"), QStringLiteral("the migration plan"), QStringLiteral("next year's offsite"),
};
const QStringList kProjects = {
    QStringLiteral("Apollo"), QStringLiteral("Northstar"), QStringLiteral("Harbor"), QStringLiteral("Lighthouse"),
    QStringLiteral("Evergreen"), QStringLiteral("Atlas"),
};
const QStringList kWeekdays = {
    QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
    QStringLiteral("Friday"),
};
const QStringList kCities = {
    QStringLiteral("Copenhagen"), QStringLiteral("Berlin"), QStringLiteral("Lisbon"), QStringLiteral("Oslo"),
    QStringLiteral("Amsterdam"), QStringLiteral("Helsinki"), QStringLiteral("Barcelona"),
};
// Plain C strings, so that the table below is constant data; thread() decodes them as UTF-8.
struct Sender
{
    const char *name;
    const char *email;
};
const Sender kServices[] = {
    {"Nordic Rail", "bookings@nordicrail.example.com"},
    {"Parcelly", "tracking@parcelly.example.com"},
    {"CloudDesk Support", "support@clouddesk.example.com"},
    {"The Product Digest", "newsletter@productdigest.example.com"},
    {"Helio Bank", "no-reply@heliobank.example.com"},
    {"Stackline Security", "security@stackline.example.com"},
    {"Office Supplies AB", "invoices@officesupplies.example.com"},
};

// A name without a space comes back whole.
QString firstName(const QString &name)
{
    return name.section(QLatin1Char(' '), 0, 0);
}

// Categories without a colour of their own fall through to green. Replies and drafts do not come
// here; they pass their accent to toHtml() directly.
QString accentFor(const QString &category)
{
    if (category == QLatin1String("newsletter"))
        return QStringLiteral("#6366F1");
    if (category == QLatin1String("invoice"))
        return QStringLiteral("#0EA5E9");
    if (category == QLatin1String("security"))
        return QStringLiteral("#EF4444");
    return QStringLiteral("#10B981");
}

} // namespace

MailCorpus::MailCorpus(SeedRandom &random, const Contact &user) : m_random(random), m_user(user) {}

// thread() draws from this list, and opening() branches on the same strings. "security" is its
// final else there, so a category added here without a branch would silently get the sign-in
// notice.
QStringList MailCorpus::categories()
{
    return {QStringLiteral("meeting"), QStringLiteral("project"), QStringLiteral("invoice"), QStringLiteral("newsletter"),
            QStringLiteral("shipping"), QStringLiteral("support"), QStringLiteral("travel"), QStringLiteral("personal"),
            QStringLiteral("recruiting"), QStringLiteral("security")};
}

// Draws the first name, the last name and then the domain. Results may repeat: 24 first and 16
// last names make 384 full names, and the 10 domains make 3840 addresses, so don't use one as a
// unique key.
Contact MailCorpus::contact()
{
    const QString first = m_random.pick(kFirstNames);
    const QString last = m_random.pick(kLastNames);
    QString local = (first + QLatin1Char('.') + last).toLower();
    // Only the lower-case letters are replaced, which is enough after toLower(): "Müller" becomes
    // "muller" in the address, while the display name keeps its spelling.
    local.replace(QStringLiteral("ü"), QStringLiteral("u")).replace(QStringLiteral("í"), QStringLiteral("i"));
    return {first + QLatin1Char(' ') + last, local + QLatin1Char('@') + m_random.pick(kDomains)};
}

// Blank lines separate paragraphs and single newlines become line breaks. Only "newsletter"
// selects the table layout; other values, such as the "reply" and "draft" passed in below, get the
// plain block with a coloured edge.
QString MailCorpus::toHtml(const QString &text, const QString &category, const QString &accent)
{
    QString paragraphs;
    for (const QString &para : text.split(QStringLiteral("\n\n"))) {
        // Escaping has to come before the <br> tags are put in, or they would be escaped too and
        // show up as text.
        QString escaped = para.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        paragraphs += QStringLiteral("<p style=\"margin:0 0 12px 0\">%1</p>\n").arg(escaped);
    }
    if (category == QLatin1String("newsletter")) {
        // Placeholders bind by number, so %3 may stand before %1. The arg() call with several
        // strings fills them in one pass; chained calls would also replace a "%2" that happened to
        // occur inside the accent or the message text.
        return QStringLiteral(
                   "<!DOCTYPE html><html><body style=\"margin:0;background:#f4f4f7\">\n"
                   "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td align=\"center\">\n"
                   "<table width=\"600\" style=\"background:#ffffff;font-family:Helvetica,Arial,sans-serif;font-size:15px;color:#222\">\n"
                   "<tr><td><img src=\"%3\" width=\"600\" height=\"120\" alt=\"\" style=\"display:block\"></td></tr>\n"
                   "<tr><td style=\"background:%1;color:#fff;padding:20px;font-size:22px\">The Product Digest</td></tr>\n"
                   "<tr><td style=\"padding:20px\">%2\n"
                   "<table border=\"1\" cellpadding=\"6\" cellspacing=\"0\" style=\"border-collapse:collapse\">"
                   "<tr><th>Inside</th><th>Minutes</th></tr><tr><td>Reading list</td><td>6</td></tr>"
                   "<tr><td>Job posts</td><td>2</td></tr><tr><td>Reader question</td><td>4</td></tr></table></td></tr>\n"
                   "<tr><td style=\"padding:12px 20px;color:#888;font-size:12px\">You are receiving this because you subscribed. "
                   "<a href=\"https://productdigest.example.com/unsubscribe\">Unsubscribe</a></td></tr>\n"
                   "</table></td></tr></table></body></html>\n")
            .arg(accent, paragraphs, newsletterBannerDataUrl());
    }
    return QStringLiteral("<!DOCTYPE html><html><body><div style=\"font-family:Helvetica,Arial,sans-serif;"
                          "font-size:14px;color:#1f2937;border-left:3px solid %1;padding-left:12px\">\n%2</div></body></html>\n")
        .arg(accent, paragraphs);
}

// Each branch fills in the subject, the plain text and perhaps files; the HTML is made once at the
// end. fromUser is only recorded, so the caller must pass a sender and recipient that agree with
// it.
DraftMessage MailCorpus::opening(const QString &category, const Contact &sender, const Contact &recipient, bool fromUser)
{
    DraftMessage m;
    m.fromUser = fromUser;
    m.from = sender;
    m.to = {recipient};
    const QString to = firstName(recipient.name);
    const QString me = firstName(sender.name);
    // Goes up with every opening, drafts included, so that numbers in subjects and file names
    // differ between the messages of one corpus.
    const int number = ++m_counter;
    // Drawn for every category, even those whose text names no day, so moving it into the branches
    // would shift the later draws.
    const QString day = m_random.pick(kWeekdays);

    if (category == QLatin1String("meeting")) {
        const QString topic = m_random.pick(kTopics);
        m.subject = QStringLiteral("Meeting about %1 on %2").arg(topic, day);
        // Chained arg() calls fill the lowest placeholders left: to and day take %1 and %2, the
        // hour %3, topic and me %4 and %5. The order of the calls must therefore follow the
        // numbers.
        m.bodyText = QStringLiteral("Hi %1,\n\nCould we meet on %2 at %3:00 to go through %4? I'd like to agree on "
                                    "the next steps before the end of the month.\n\nI've put a rough agenda below:\n"
                                    "- Where we are today\n- Open questions\n- Owners and dates\n\nBest regards,\n%5")
                         .arg(to, day).arg(m_random.between(9, 16)).arg(topic, me);
        // The start is a fixed base plus one hour for each number, independent of the clock. The
        // cast to qint64 matters from number 597 on, where 597 * 3600000 no longer fits a 32-bit
        // int.
        if (m_random.chance(50))
            m.files.append({QStringLiteral("invite.ics"), QStringLiteral("text/calendar"),
                             attachments::ics(QStringLiteral("Meeting: ") + topic, QStringLiteral("Room Aurora"),
                                              1767258000000LL + qint64(number) * 3600000, 45, m_random.uuid())});
    } else if (category == QLatin1String("project")) {
        const QString project = m_random.pick(kProjects);
        m.subject = QStringLiteral("Project %1 status update – week %2").arg(project).arg(m_random.between(2, 50));
        m.bodyText = QStringLiteral("Hi %1,\n\nHere is this week's update on %2.\n\nDone: the API review and the first "
                                    "round of user interviews.\nNext: finish the data import and prepare the demo.\n"
                                    "Risks: the design sign-off is a few days late.\n\nThe numbers are in the attached "
                                    "sheet. Let me know if anything looks off.\n\nThanks,\n%3")
                         .arg(to, project, me);
        if (m_random.chance(60)) {
            // Values are written without CSV quoting, so the names and states used here must
            // contain no comma or quote.
            QByteArray csv = "task,owner,status,estimate_days\n";
            for (int i = 0; i < 6; ++i) {
                // One random draw per statement keeps the order of draws fixed on every compiler.
                const QString owner = m_random.pick(kFirstNames);
                const QString state = m_random.chance(50) ? QStringLiteral("done") : QStringLiteral("in progress");
                const int days = m_random.between(1, 8);
                csv += QStringLiteral("Task %1,%2,%3,%4\n").arg(i + 1).arg(owner, state).arg(days).toUtf8();
            }
            m.files.append({project.toLower() + QStringLiteral("-status.csv"), QStringLiteral("text/csv"), csv});
        }
    } else if (category == QLatin1String("invoice")) {
        // Drawn once and used twice, so that the mail text and the attached PDF state the same
        // sum.
        const int amount = m_random.between(120, 9800);
        m.subject = QStringLiteral("Invoice INV-%1 from %2").arg(number).arg(sender.name);
        m.bodyText = QStringLiteral("Hello %1,\n\nPlease find attached invoice INV-%2 for %3.00 EUR, due in 30 days.\n\n"
                                    "Payment details are on the invoice. Reply to this message if you have any "
                                    "questions.\n\nKind regards,\n%4 Accounts")
                         .arg(to).arg(number).arg(amount).arg(sender.name);
        m.files.append({QStringLiteral("INV-%1.pdf").arg(number), QStringLiteral("application/pdf"),
                        attachments::pdf({QStringLiteral("INVOICE INV-%1").arg(number), sender.name,
                                          QStringLiteral("Billed to: %1").arg(recipient.name),
                                          QStringLiteral("Amount due: %1.00 EUR").arg(amount),
                                          QStringLiteral("Due in 30 days")})});
    } else if (category == QLatin1String("newsletter")) {
        static const QStringList headlines = {
            QStringLiteral("Five ways to run calmer planning meetings"), QStringLiteral("What we learned shipping weekly"),
            QStringLiteral("The quiet power of good defaults"), QStringLiteral("Roadmaps people actually read")};
        const QString headline = m_random.pick(headlines);
        m.subject = QStringLiteral("The Product Digest: %1").arg(headline);
        m.bodyText = QStringLiteral("This week: %1.\n\nTeams that write things down make fewer surprise decisions. "
                                    "We looked at a dozen product teams and the habits they share.\n\n"
                                    "Also inside: a reading list, two job posts and a reader question about "
                                    "estimates.\n\nRead the full issue on our site.")
                         .arg(headline);
    } else if (category == QLatin1String("shipping")) {
        // Order and tracking numbers derive from the counter instead of new draws: number 5 gives
        // order #35 and tracking number PC100065SE.
        m.subject = QStringLiteral("Your order #%1 has shipped").arg(number * 7);
        m.bodyText = QStringLiteral("Hi %1,\n\nGood news: your order #%2 is on its way. Expected delivery: %3.\n\n"
                                    "Tracking number: PC%4SE\n\nParcelly")
                         .arg(to).arg(number * 7).arg(day).arg(number * 13 + 100000);
    } else if (category == QLatin1String("support")) {
        m.subject = QStringLiteral("[Ticket #%1] Export to CSV fails for large workspaces").arg(number);
        m.bodyText = QStringLiteral("Hi %1,\n\nThanks for reporting this. We could reproduce the problem: exports with "
                                    "more than 10,000 rows time out. A fix is scheduled for next week's release.\n\n"
                                    "In the meantime you can export one month at a time.\n\nBest,\n%2\nCloudDesk Support")
                         .arg(to, me);
    } else if (category == QLatin1String("travel")) {
        // The booking number is number * 3 in the text, the file name and the PDF alike, so number
        // 5 is NR15 in all three.
        const QString city = m_random.pick(kCities);
        m.subject = QStringLiteral("Booking confirmation: Stockholm – %1").arg(city);
        m.bodyText = QStringLiteral("Dear %1,\n\nThank you for travelling with us. Your booking reference is NR%2.\n\n"
                                    "Departure: %3 07:45 from Stockholm Central\nArrival: %4\n\nYour ticket is attached.")
                         .arg(to).arg(number * 3).arg(day, city);
        // The route in the PDF has a plain hyphen where the subject has an en dash, because pdf()
        // converts its text to Latin-1, which has no en dash.
        m.files.append({QStringLiteral("ticket-NR%1.pdf").arg(number * 3), QStringLiteral("application/pdf"),
                        attachments::pdf({QStringLiteral("Nordic Rail e-ticket"), QStringLiteral("Booking NR%1").arg(number * 3),
                                          QStringLiteral("Passenger: %1").arg(recipient.name),
                                          QStringLiteral("Stockholm C - %1").arg(city)})});
    } else if (category == QLatin1String("personal")) {
        m.subject = m_random.chance(50) ? QStringLiteral("Dinner on %1?").arg(day)
                                        : QStringLiteral("Photos from the weekend");
        m.bodyText = QStringLiteral("Hey %1!\n\nIt was so nice to see you. Are you free on %2 evening? We could try the "
                                    "new place by the harbour.\n\nHugs,\n%3")
                         .arg(to, day, me);
        // The start colour steps through seven values with number % 7, so pictures from
        // neighbouring messages differ. It is one plain addition, so blue carries into green: step
        // 1 gives 0x4B9306. The largest, step 6, is 0x9BE356 and stays within 24 bits.
        if (m_random.chance(50))
            m.files.append({QStringLiteral("IMG_%1.png").arg(number), QStringLiteral("image/png"),
                            attachments::png(48, 32, 0x3B82F6 + quint32(number % 7) * 0x101010, 0xF59E0B)});
    } else if (category == QLatin1String("recruiting")) {
        m.subject = QStringLiteral("Application for the Senior Backend Engineer role");
        m.bodyText = QStringLiteral("Hello %1,\n\nI'd like to apply for the Senior Backend Engineer position. I have "
                                    "eight years of experience with distributed systems and have led two platform "
                                    "migrations.\n\nMy CV is attached. I'd be glad to talk.\n\nKind regards,\n%2")
                         .arg(to, sender.name);
        // Takes the second word of the name, the last name for people made by contact(). A
        // one-word sender would give "CV-.pdf".
        m.files.append({QStringLiteral("CV-%1.pdf").arg(sender.name.section(QLatin1Char(' '), 1, 1)),
                        QStringLiteral("application/pdf"),
                        attachments::pdf({sender.name, QStringLiteral("Senior Backend Engineer"),
                                          QStringLiteral("8 years: distributed systems, Go, C++, PostgreSQL")})});
    } else { // security
        // Also reached by any category that has no branch above.
        m.subject = QStringLiteral("New sign-in to your Stackline account");
        m.bodyText = QStringLiteral("Hi %1,\n\nWe noticed a new sign-in to your account from Firefox on Linux "
                                    "(Stockholm, Sweden).\n\nIf this was you, there is nothing to do. If not, reset "
                                    "your password right away.\n\nStackline Security")
                         .arg(to);
    }
    // Made from the finished plain text so that both bodies say the same; whoever changes bodyText
    // later has to render it again, as draft() does.
    m.bodyHtml = toHtml(m.bodyText, category, accentFor(category));
    return m;
}

// Answers the given message with one drawn sentence and a quote of it. Copies and files of the
// previous message are not carried over, and the category plays no part, so replies look alike in
// all threads.
DraftMessage MailCorpus::reply(const DraftMessage &previous, const Contact &sender, const Contact &recipient, bool fromUser)
{
    static const QStringList replies = {
        QStringLiteral("Thanks, %1! That works for me. I'll get back to you with the details tomorrow."),
        QStringLiteral("Hi %1,\n\nGood points. Could you send me the latest numbers before we decide?"),
        QStringLiteral("Sounds good, %1. Let's keep it on the agenda for next week."),
        QStringLiteral("Hi %1,\n\nI've looked at it and have a few questions. Do you have 15 minutes this afternoon?"),
        QStringLiteral("Perfect, thank you %1. Consider it done."),
        QStringLiteral("Hi %1,\n\nSorry for the slow reply. Yes, go ahead – I trust your judgement here."),
    };
    DraftMessage m;
    m.fromUser = fromUser;
    m.from = sender;
    m.to = {recipient};
    // The prefix is added once, so a long thread keeps "Re: X" and does not grow to "Re: Re: X".
    m.subject = previous.subject.startsWith(QLatin1String("Re: ")) ? previous.subject : QStringLiteral("Re: ") + previous.subject;
    // Each line gets its own mark: "Hi A,", an empty line and "Text" become "> Hi A,", "> " and ">
    // Text". Since the previous text may itself hold a quote, the cut at 240 characters keeps
    // bodies from growing with every reply.
    const QString quotedPrevious = QStringLiteral("> ") + previous.bodyText.left(240).split(QLatin1Char('\n')).join(QStringLiteral("\n> "));
    // Only the drawn sentence goes through arg(); the signature and the quote are joined on
    // afterwards, so a "%1" inside them stays as it is.
    m.bodyText = m_random.pick(replies).arg(firstName(recipient.name)) + QStringLiteral("\n\n") + firstName(sender.name)
                 + QStringLiteral("\n\nOn an earlier date, ") + previous.from.name + QStringLiteral(" wrote:\n") + quotedPrevious;
    m.bodyHtml = toHtml(m.bodyText, QStringLiteral("reply"), QStringLiteral("#9CA3AF"));
    return m;
}

// The size is a wish: a thread from a service sender is cut to one message, and a size below 1
// still yields the opening. Callers that need an exact number of messages must count what comes
// back.
DraftThread MailCorpus::thread(int size, bool userStarts)
{
    DraftThread t;
    const QStringList cats = categories();
    t.category = m_random.pick(cats);
    // Automated mail comes from a service sender; conversations from a person.
    const bool automated = t.category == QLatin1String("newsletter") || t.category == QLatin1String("shipping")
                           || t.category == QLatin1String("security") || t.category == QLatin1String("travel");
    Contact other;
    if (automated && !userStarts) {
        const Sender &s = kServices[m_random.below(int(std::size(kServices)))];
        other = {QString::fromUtf8(s.name), QString::fromUtf8(s.email)};
        size = 1; // nobody answers a newsletter
    } else {
        // The user does not send automated mail, so those four categories turn into "meeting"
        // before the opening is written. With an even draw, half of the threads the user starts
        // are meetings: 5 of 10 categories.
        if (automated)
            t.category = QStringLiteral("meeting");
        other = contact();
    }
    bool fromUser = userStarts;
    // The two conditions mirror each other, which keeps the user on one side and the other party
    // on the opposite one; the loop below repeats the pattern.
    t.messages.append(opening(t.category, fromUser ? m_user : other, fromUser ? other : m_user, fromUser));
    // The test of userStarts comes first, so threads started by the user spend no draw here. The
    // extra contact is copied on the first message only.
    if (!userStarts && m_random.chance(25))
        t.messages.first().cc.append(contact());
    for (int i = 1; i < size; ++i) {
        // The sides alternate strictly: size 4 with userStarts gives user, other, user, other, so
        // an even size ends with the party that did not start.
        fromUser = !fromUser;
        t.messages.append(reply(t.messages.last(), fromUser ? m_user : other, fromUser ? other : m_user, fromUser));
    }
    return t;
}

// Starts from a full opening by the user to a new contact and shortens it. It uses up a counter
// value and the draws of opening(), those for discarded files included, so dropping it changes the
// mail generated after it.
DraftMessage MailCorpus::draft()
{
    const Contact to = contact();
    DraftMessage m = opening(m_random.chance(50) ? QStringLiteral("meeting") : QStringLiteral("project"), m_user, to, true);
    m.files.clear();
    // Keeps the greeting and the first paragraph, parts 0 and 1 between blank lines. This relies
    // on both categories used here opening with a greeting that stands alone.
    m.bodyText = m.bodyText.section(QStringLiteral("\n\n"), 0, 1) + QStringLiteral("\n\n[draft – not finished]");
    // opening() rendered the full text, so the HTML has to be made again from the shortened one.
    m.bodyHtml = toHtml(m.bodyText, QStringLiteral("draft"), QStringLiteral("#F59E0B"));
    return m;
}

} // namespace tarvexa::sandbox
