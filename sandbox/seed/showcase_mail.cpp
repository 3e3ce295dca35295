/*
 * Builds a fixed set of sample mail for one user: an HTML newsletter, a deeply quoted plain-text
 * conversation, and a conversation with attachments plus the user's unfinished answer to it.
 * ShowcaseMail::make is the entry point and calls one builder for each conversation; only the
 * user's name and address vary between calls. The builders fill in texts, people and files, and
 * replies are made by quoting the text of the message before, so messages must be built in
 * conversation order. Images in the newsletter are embedded as data URLs, while the other
 * conversation's files are real attachments.
 */
#include "seed/showcase_mail.h"

#include <QStringList>

namespace tarvexa::sandbox {

namespace {

// Maja leads the conversation with files and receives the draft; Omar is copied on both and is the
// other side of the quoted history.
const Contact kMaja{QStringLiteral("Maja Lindqvist"), QStringLiteral("maja.lindqvist@tallbergarkitekter.se")};
const Contact kOmar{QStringLiteral("Omar Haddad"), QStringLiteral("omar.haddad@kestrel-consulting.com")};
const Contact kDigest{QStringLiteral("The Product Digest"),
                      QStringLiteral("newsletter@productdigest.example.com")};

// Embedding the image lets a viewer show it without a network request. Base64 is plain ASCII, so
// the Latin-1 conversion loses nothing.
QString dataUrl(const QByteArray &png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The first line gets its mark from the prefix and the later ones from the join, empty lines
// included. Lines already quoted go one level deeper: "a\n> b" becomes "> a\n> > b".
QString quotedLines(const QString &text)
{
    return QStringLiteral("> ") + text.split(QLatin1Char('\n')).join(QStringLiteral("\n> "));
}

// Takes the text before the first space, so "Maja Lindqvist" gives "Maja" and a one-word name
// comes back whole.
QString firstName(const Contact &c)
{
    return c.name.section(QLatin1Char(' '), 0, 0);
}

// Each answer quotes the whole conversation before it, as mail programs do by default.
DraftThread makeQuotedHistory(const Contact &user)
{
    // Turns 0, 2 and 4 are Omar's and turns 1 and 3 the user's. %1 is the first name of the person
    // addressed, so each turn needs exactly one; the loop below relies on there being five.
    static const char *const turns[] = {
        "Hi %1,\n\nAttached to my last message were the renewal terms for next year. The short version:\n"
        "- the price stays at 4,200 EUR a month\n- support hours move to 08:00-18:00\n"
        "- the notice period goes from three to two months\n\nCan you confirm by Friday?",
        "Hi %1,\n\nThanks. Two questions before I sign:\n1. Does the price include the reporting add-on?\n"
        "2. Can the notice period start on the first of a month rather than on any day?",
        "Hi %1,\n\n1. Yes, reporting is included from January.\n2. Yes, we can write \"the first day of the "
        "month following notice\".\n\nI'll update the draft contract.",
        "Great, %1. One last thing: our legal team asks for the data processing annex in the same PDF. "
        "Then we're done.",
        "Hi %1,\n\nDone: the annex is now pages 9-12. The signed copy can go to "
        "contracts@kestrel-consulting.com.\n\n"
        "Thanks for a smooth renewal!",
    };
    DraftThread t;
    t.category = QStringLiteral("project");
    const QStringList dates = {
        QStringLiteral("Mon, 3 Nov 2025 at 09:12"), QStringLiteral("Mon, 3 Nov 2025 at 14:40"),
        QStringLiteral("Tue, 4 Nov 2025 at 08:05"), QStringLiteral("Tue, 4 Nov 2025 at 10:31"),
        QStringLiteral("Wed, 5 Nov 2025 at 16:02")};
    QString history;
    for (int i = 0; i < 5; ++i) {
        // Omar writes first and last, which leaves the conversation with an incoming message at
        // its end.
        const bool fromUser = i % 2 == 1;
        DraftMessage m;
        m.fromUser = fromUser;
        m.from = fromUser ? user : kOmar;
        m.to = {fromUser ? kOmar : user};
        m.subject = i == 0 ? QStringLiteral("Contract renewal - final terms")
                           : QStringLiteral("Re: Contract renewal - final terms");
        // The name is filled in before signature and history are appended, so nothing in the
        // quoted text can be taken for a placeholder.
        QString text = QString::fromUtf8(turns[i]).arg(firstName(m.to.first())) + QStringLiteral("\n\n")
                       + firstName(m.from);
        // The heading names the message being quoted, i - 1, not the one being written. For i = 1
        // that is Omar's mail of 3 Nov at 09:12; for i = 2 it is the user's of 14:40. Passing both
        // values to one arg call keeps a % sequence in the user's name from being replaced in
        // turn.
        if (!history.isEmpty())
            text += QStringLiteral("\n\nOn %1, %2 wrote:\n")
                        .arg(dates.at(i - 1), i % 2 == 1 ? kOmar.name : user.name)
                    + quotedLines(history);
        m.bodyText = text; // plain text only, as many mail programs send
        // Keeps the text with its quotes, so each round adds a level: the fifth message holds the
        // first one behind four marks.
        history = text;
        t.messages.append(m);
    }
    return t;
}

DraftThread makeNewsletter(const Contact &user)
{
    DraftMessage m;
    m.from = kDigest;
    m.to = {user};
    m.subject = QStringLiteral("The Product Digest #42: Metrics that matter");
    // The plain-text version repeats the main figures of the HTML table below, so a change to the
    // numbers belongs in both.
    m.bodyText = QStringLiteral(
        "THE PRODUCT DIGEST #42\n\nThis week in numbers\n- Teams surveyed: 128\n- Ship weekly: 61%\n"
        "- Write decisions down: 74%\n\nMetrics that matter\nCounting everything is easy; choosing three "
        "numbers "
        "and acting on them is not. Here is how four teams did it.\n\nRead online: "
        "https://productdigest.example.com/42\n\nUnsubscribe: https://productdigest.example.com/unsubscribe");
    // Drawn at the same 240 × 120 as the img tag that shows it, so the viewer need not scale it.
    const QString chart = dataUrl(attachments::png(240, 120, 0x0EA5E9, 0x22C55E));
    // Only %1, the banner, and %2, the chart, are placeholders. The other percent signs, as in 61%
    // or width:100%, are not followed by a digit, so arg leaves them alone; text added here must
    // keep to that.
    m.bodyHtml =
        QStringLiteral(
            "<!DOCTYPE "
            "html><html><head><style>td.num{text-align:right;font-variant-numeric:tabular-nums}</style></"
            "head>"
            "<body style=\"margin:0;background:#f4f4f7\">\n"
            "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td "
            "align=\"center\">\n"
            "<table role=\"presentation\" width=\"600\" "
            "style=\"background:#fff;font-family:Helvetica,Arial,sans-serif;color:#222\">\n"
            "<tr><td><img src=\"%1\" width=\"600\" height=\"120\" alt=\"The Product Digest\" "
            "style=\"display:block\"></td></tr>\n"
            "<tr><td style=\"padding:20px\"><h1 style=\"font-size:22px;margin:0 0 12px\">Issue #42: Metrics "
            "that matter</h1>\n"
            "<h2 style=\"font-size:16px\">This week in numbers</h2>\n"
            "<table border=\"1\" cellpadding=\"6\" cellspacing=\"0\" "
            "style=\"border-collapse:collapse;width:100%\">\n"
            "<thead><tr style=\"background:#eef2ff\"><th "
            "align=\"left\">Finding</th><th>Share</th><th>Change</th></tr></thead>\n"
            "<tbody><tr><td>Teams surveyed</td><td class=\"num\">128</td><td class=\"num\">+16</td></tr>\n"
            "<tr><td>Ship weekly</td><td class=\"num\">61%</td><td class=\"num\" style=\"color:#16a34a\">+8 "
            "pts</td></tr>\n"
            "<tr><td>Write decisions down</td><td class=\"num\">74%</td><td class=\"num\" "
            "style=\"color:#16a34a\">+3 pts</td></tr>\n"
            "<tr><td>Skip retrospectives</td><td class=\"num\">22%</td><td class=\"num\" "
            "style=\"color:#dc2626\">+5 pts</td></tr>"
            "</tbody></table>\n"
            "<p><img src=\"%2\" width=\"240\" height=\"120\" alt=\"Chart: shipping cadence\" "
            "style=\"float:right;margin:0 0 8px 12px\">"
            "Counting everything is easy; choosing three numbers and acting on them is not. We asked four "
            "teams how "
            "they picked theirs, and what they stopped measuring.</p>\n"
            "<p><a href=\"https://productdigest.example.com/42\" "
            "style=\"background:#6366F1;color:#fff;padding:10px 16px;"
            "text-decoration:none;border-radius:4px\">Read the full issue</a></p></td></tr>\n"
            "<tr><td style=\"padding:12px 20px;color:#888;font-size:12px\">You are receiving this because "
            "you subscribed. "
            "<a href=\"https://productdigest.example.com/unsubscribe\">Unsubscribe</a></td></tr>\n"
            "</table></td></tr></table></body></html>\n")
            .arg(newsletterBannerDataUrl(), chart);
    return DraftThread{QStringLiteral("newsletter"), {m}};
}

// Maja writes, the user answers, Maja sends more files. Each answer takes its subject and quoted
// text from the message before it, so the order of the three blocks matters.
DraftThread makeWithFiles(const Contact &user)
{
    DraftThread t;
    t.category = QStringLiteral("project");
    DraftMessage first;
    first.from = kMaja;
    first.to = {user};
    first.cc = {kOmar};
    first.subject = QStringLiteral("Spring offsite: venue, budget and brief");
    first.bodyText = QStringLiteral(
                         "Hi %1,\n\nHere is the brief for the spring offsite and the budget sheet. The venue "
                         "holds 40 people; we are 34 so far.\n\nCould you look at the catering line? It is "
                         "higher than last year.\n\nMaja")
                         .arg(firstName(user));
    QByteArray csv = "item,quantity,unit_price_eur,total_eur\n";
    // The three arrays run in parallel and row i takes one value from each, so they must stay the
    // same length as the loop. Totals are computed: Catering is 68 × 42 = 2856. The names are
    // written without CSV quoting and so must not contain a comma. The user's reply refers to the
    // 68, so the two belong together.
    const char *const items[] = {"Venue (2 days)", "Catering", "Bus", "Workshop materials", "Dinner"};
    const int quantities[] = {1, 68, 2, 34, 34};
    const int prices[] = {6400, 42, 900, 15, 55};
    for (int i = 0; i < 5; ++i)
        csv += QByteArray(items[i]) + ',' + QByteArray::number(quantities[i]) + ','
               + QByteArray::number(prices[i]) + ',' + QByteArray::number(quantities[i] * prices[i]) + '\n';
    first.files = {
        {QStringLiteral("offsite-brief.pdf"), QStringLiteral("application/pdf"),
         attachments::pdf({QStringLiteral("Spring offsite - brief"), QStringLiteral("Dates: 14-15 May"),
                           QStringLiteral("Venue: Villa Solbacken, 40 places"),
                           QStringLiteral("Goal: agree on next year's three priorities")})},
        {QStringLiteral("offsite-budget.csv"), QStringLiteral("text/csv"), csv}};
    // The name is escaped here because it goes into markup; the plain-text body above takes it as
    // it is.
    first.bodyHtml = QStringLiteral(
                         "<!DOCTYPE html><html><body><div style=\"font-family:Helvetica,Arial,sans-serif\">"
                         "<p>Hi %1,</p><p>Here is the brief for the spring offsite and the budget sheet. The "
                         "venue holds <b>40 people</b>; we are 34 so far.</p><p>Could you look at the "
                         "catering line? It is higher than last year.</p><p>Maja</p></div></body></html>\n")
                         .arg(firstName(user).toHtmlEscaped());

    DraftMessage second;
    second.fromUser = true;
    second.from = user;
    second.to = {kMaja};
    second.cc = {kOmar};
    second.subject = QStringLiteral("Re: ") + first.subject;
    // The call to arg binds to the literal alone, before the quoted text is joined on. No bodyHtml
    // is set for this message or the next, so both are plain text.
    second.bodyText =
        QStringLiteral("Hi Maja,\n\nCatering is per meal, not per day: 68 is right. Do you have a photo of "
                       "the main room?\n\n%1\n\n")
            .arg(firstName(user))
        + quotedLines(first.bodyText);

    DraftMessage third;
    third.from = kMaja;
    third.to = {user};
    third.cc = {kOmar};
    // Reuses the answer's subject as it stands, so the conversation keeps a single "Re: ".
    third.subject = second.subject;
    third.bodyText = QStringLiteral(
                         "Here you go: a photo of the main room and the recording of the walkthrough "
                         "with the venue manager (about 24 seconds of notes).\n\nMaja\n\n")
                     + quotedLines(second.bodyText);
    // The recording is the large attachment, a little over 1 MB. The body above calls it about 24
    // seconds long, so a new size calls for a new text. The fixed seed is part of keeping the
    // sample the same from run to run.
    third.files = {
        {QStringLiteral("main-room.png"), QStringLiteral("image/png"),
         attachments::png(320, 200, 0xF59E0B, 0x3B82F6)},
        {QStringLiteral("venue-walkthrough.wav"), QStringLiteral("audio/wav"), attachments::wav(1058444, 7)}};
    t.messages = {first, second, third};
    return t;
}

} // namespace

// The image is drawn and encoded on the first call and kept for the life of the process; later
// calls return the same text. Initialisation of a local static is thread-safe.
QString newsletterBannerDataUrl()
{
    static const QString url = dataUrl(attachments::png(600, 120, 0x6366F1, 0xEC4899));
    return url;
}

// The draft comes last because its subject is read from the final message of withFiles, which must
// therefore exist. That gives "Re: Spring offsite: venue, budget and brief".
ShowcaseMail ShowcaseMail::make(const Contact &user)
{
    ShowcaseMail s;
    s.newsletter = makeNewsletter(user);
    s.quotedHistory = makeQuotedHistory(user);
    s.withFiles = makeWithFiles(user);
    s.draftReply.fromUser = true;
    s.draftReply.from = user;
    s.draftReply.to = {kMaja};
    s.draftReply.cc = {kOmar};
    s.draftReply.subject = s.withFiles.messages.last().subject;
    // Breaks off in mid-sentence on purpose: this is a draft still being written, so it has no
    // signature either.
    s.draftReply.bodyText = QStringLiteral("Thanks Maja, the room looks great. Let's book it for");
    return s;
}

} // namespace tarvexa::sandbox
