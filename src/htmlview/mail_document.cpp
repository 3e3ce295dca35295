#include "htmlview/mail_document.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvexa {

namespace {

// Images, style sheets, fonts and media may come from the web (remote images are shown);
// nothing else may load, and inline styles stay allowed because most mail is styled inline.
constexpr char contentPolicy[] =
    "default-src 'none'; img-src http: https: data:; style-src http: https: 'unsafe-inline'; "
    "font-src http: https: data:; media-src http: https: data:; form-action 'none'; "
    "base-uri 'none'";

// The text-element rule has no specificity of its own (:where), so a colour the sender set
// still wins over the wrapper's.
constexpr char styleSheet[] =
    "html { display: block; color-scheme: light only; background: #ffffff; }\n"
    "body { margin: 0; padding: 0; }\n"
    ".email-content-wrapper { background: #ffffff; color: #000000; overflow-wrap: break-word; }\n"
    ".email-content-wrapper, .email-content-wrapper * { color-scheme: light only; }\n"
    ":where(.email-content-wrapper) :where(p, div, span, td, li) { color: inherit; }\n"
    ".email-content-wrapper img:not([width]) { max-width: 100%; height: auto; }\n"
    ".email-content-wrapper table { max-width: 100%; }\n";

// An inline frame's srcdoc document is no navigation and no fetch: it escapes the frame rule
// of the policy and is never offered to the view's navigation check, yet inherits the right to
// load images. The attribute is renamed wherever it stands as an attribute name (after a space,
// a slash or a quote, before a space, a slash, ">" or "="); a frame without it stays empty.
QString withoutInlineFrameDocuments(const QString &html)
{
    static const QRegularExpression srcdoc(QStringLiteral(R"((?<=[\s/"'])srcdoc(?=[\s/>=]|$))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString cleaned = html;
    cleaned.replace(srcdoc, QStringLiteral("data-removed-srcdoc"));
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
    document += withoutInlineFrameDocuments(html).toUtf8();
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
