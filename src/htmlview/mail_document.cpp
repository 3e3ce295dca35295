#include "htmlview/mail_document.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvexa {

namespace {

// Images, style sheets and fonts may come from the web (remote images are shown); nothing else
// may load, and inline styles stay allowed because most mail is styled inline. Audio and video
// stay out: a player fetches as long as the mail is open, and says so to the sender.
constexpr char contentPolicy[] =
    "default-src 'none'; img-src http: https: data:; style-src http: https: 'unsafe-inline'; "
    "font-src http: https: data:; media-src 'none'; form-action 'none'; base-uri 'none'";

// The text-element rule has no specificity of its own (:where), so a colour the sender set
// still wins over the wrapper's.
constexpr char styleSheet[] =
    "html { display: block; color-scheme: light only; background: #ffffff; }\n"
    "body { margin: 0; padding: 0; }\n"
    ".email-content-wrapper { background: #ffffff; color: #000000; overflow-wrap: break-word; }\n"
    ".email-content-wrapper, .email-content-wrapper * { color-scheme: light only; }\n"
    ":where(.email-content-wrapper) :where(p, div, span, td, li) { color: inherit; }\n"
    ".email-content-wrapper img:not([width]) { max-width: 100%; height: auto; }\n"
    ".email-content-wrapper table { max-width: 100%; }\n"
    "data-removed-form { display: block; }\n";

// The sender's markup is disarmed by renaming, which no parse of the document can undo:
// - an inline frame's srcdoc document is no navigation and no fetch: it escapes the frame rule
//   of the policy and is never offered to the view's navigation check, yet inherits the right
//   to load images. A frame without it stays empty;
// - a meta element's http-equiv: its refresh would load the mail again (fetching its images
//   each time, telling the sender how long it stays open) or send the view elsewhere, and none
//   of its other pragmas is anything a mail needs;
// - form elements: without a form no field, button or image input has anything to submit, by
//   any method, action or target; a submission to a new window would look like a link's to the
//   outside-link rule, and one in the view leaves the view unable to show the next mail. The
//   fields stay where they were, inert.
// An attribute is renamed wherever it stands as an attribute name (after a space, a slash or a
// quote, before a space, a slash, ">" or "="), a tag wherever its name follows "<" or "</".
QString disarmedMarkup(const QString &html)
{
    static const QRegularExpression srcdoc(QStringLiteral(R"((?<=[\s/"'])srcdoc(?=[\s/>=]|$))"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression httpEquiv(QStringLiteral(R"((?<=[\s/"'])http-equiv(?=[\s/>=]|$))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression form(QStringLiteral(R"((?<=<|</)form(?=[\s/>]|$))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString cleaned = html;
    cleaned.replace(srcdoc, QStringLiteral("data-removed-srcdoc"));
    cleaned.replace(httpEquiv, QStringLiteral("data-removed-http-equiv"));
    cleaned.replace(form, QStringLiteral("data-removed-form"));
    return cleaned;
}

// Everything ahead of the mail's own markup. The first base element with a target decides
// every link's target, so a sender's own base element cannot turn links into in-view
// navigations.
const QByteArray &documentStart()
{
    static const QByteArray start = QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                               "<meta http-equiv=\"Content-Security-Policy\" content=\"")
        + contentPolicy + "\"><base target=\"_blank\"><style>\n" + styleSheet
        + "</style></head><body><div class=\"email-content-wrapper\">";
    return start;
}

constexpr qsizetype firstScreenBytes = 8 * 1024;
// A body tag further in than this is taken for text, not for the end of a head.
constexpr qsizetype bodySearchBytes = 256 * 1024;

// Where the mail's own body element ends, or -1.
qsizetype endOfBodyTag(QByteArrayView mail)
{
    const QByteArrayView searched = mail.first(std::min(mail.size(), bodySearchBytes));
    for (qsizetype at = searched.indexOf('<'); at >= 0; at = searched.indexOf('<', at + 1)) {
        const QByteArrayView tag = searched.sliced(at + 1);
        if (tag.size() < 5 || qstrnicmp(tag.data(), "body", 4) != 0)
            continue;
        const char after = tag.at(4);
        if (after != '>' && after != '/' && !QChar::isSpace(uchar(after)))
            continue;
        const qsizetype end = searched.indexOf('>', at);
        return end < 0 ? -1 : end + 1;
    }
    return -1;
}

} // namespace

QByteArray isolatedMailDocument(const QString &html)
{
    QByteArray document = documentStart();
    document += disarmedMarkup(html).toUtf8();
    document += "</div></body></html>";
    return document;
}

qsizetype firstScreenLength(const QByteArray &document)
{
    qsizetype visibleFrom = documentStart().size();
    if (document.startsWith(documentStart())) {
        const qsizetype body = endOfBodyTag(QByteArrayView(document).sliced(visibleFrom));
        if (body >= 0)
            visibleFrom += body;
    }
    return std::min(document.size(), visibleFrom + firstScreenBytes);
}

} // namespace tarvexa
