/*
 * Cuts foreign text to a short first line for display.
 */
#include "core/peer_text.h"

namespace tarvexa {

QString peerTextLine(const QString &text, qsizetype maxChars)
{
    qsizetype end = text.size();
    // Runs to index maxChars inclusive, so a break right after a full-length line is still found.
    for (qsizetype at = 0; at < text.size() && at <= maxChars; ++at) {
        const QChar c = text.at(at);
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            end = at;
            break;
        }
    }
    const bool tooLong = end > maxChars;
    if (tooLong) {
        // A limit of 200 keeps 199, leaving room for the ellipsis; a surrogate pair is not split.
        end = qMax<qsizetype>(0, maxChars - 1);
        if (end > 0 && text.at(end - 1).isHighSurrogate())
            --end;
    }
    QString line = text.left(end).trimmed();
    if (tooLong || end < text.size())
        line += u'…';
    return line;
}

} // namespace tarvexa
