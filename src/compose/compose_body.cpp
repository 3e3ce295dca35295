/*
 * Reads and edits the body directly in its QTextDocument and recognises agent spans by the number
 * in their character format. No separate list of spans is kept: spanPieces() walks the document
 * afresh on each call, and insertion, reading and removal all build on its result. One span can
 * come back as several pieces, so callers join them by number.
 */
#include "compose/compose_body.h"

#include <QColor>
#include <QMap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace tarvexa::compose {

namespace {

int spanIdOf(const QTextCharFormat &format)
{
    // A format without the property reads as 0. Numbering starts at 1, so 0 means "not in a span".
    return format.property(kAgentSpanProperty).toInt();
}

// A fragment of a span: where it lies and which span it belongs to.
struct SpanPiece
{
    int id;
    int position;
    int length;
    int block;
    QString text;
};

// A fragment ends wherever the format changes, so a span with one bold word yields several pieces
// with the same id. They come in document order, which the joining code relies on.
QList<SpanPiece> spanPieces(const QTextDocument *document)
{
    QList<SpanPiece> pieces;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (const int id = spanIdOf(fragment.charFormat()); id > 0)
                pieces << SpanPiece{id, fragment.position(), fragment.length(), block.blockNumber(),
                                    fragment.text()};
        }
    }
    return pieces;
}

QString plainText(const QString &text)
{
    // Fragment text holds Qt's own separators, such as U+2028 for a break inside a block, which
    // must become line feeds here.
    QString plain = text;
    plain.remove(QChar(kZeroWidthSpace));
    plain.replace(QChar::LineSeparator, u'\n');
    plain.replace(QChar::ParagraphSeparator, u'\n');
    plain.replace(QChar::Nbsp, u' ');
    return plain;
}

} // namespace

void setBodyHtml(QTextDocument *document, const QString &html)
{
    QString markup = html;
    markup.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    markup.replace(u'\n', QStringLiteral("<br>"));
    document->setHtml(markup);
}

int insertAgentSpan(QTextDocument *document, int selectionStart, int selectionEnd)
{
    QTextCursor cursor(document);
    // The count includes the final block separator, so ten characters give 11 and a last caret
    // position of 10. Clamping turns an outdated selection of 40 to 50 into 10 to 10, which then
    // counts as no selection.
    const int last = document->characterCount() - 1;
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, last);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, last);
    if (start != end) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    // Numbers are read after the deletion: with spans 1 and 3 left, the new one is 4.
    int id = 0;
    for (const SpanPiece &piece : spanPieces(document))
        id = std::max(id, piece.id);
    // Font and colour follow the surrounding text; only the marker and the tint are added.
    QTextCharFormat format = cursor.charFormat();
    // Overwrites a number inherited from the surrounding format, so a span inserted next to
    // another stays separate.
    format.setProperty(kAgentSpanProperty, id + 1);
    format.setBackground(QColor(99, 102, 241, 56));
    cursor.insertText(QString(QChar(kZeroWidthSpace)), format);
    return cursor.position();
}

QStringList agentSpanTexts(const QTextDocument *document)
{
    QMap<int, QString> texts;
    // The map sorts by number, but a later span may stand earlier in the text; this list keeps the
    // order of appearance.
    QList<int> order;
    QMap<int, int> lastBlock;
    for (const SpanPiece &piece : spanPieces(document)) {
        if (!texts.contains(piece.id))
            order << piece.id;
        else if (lastBlock.value(piece.id) != piece.block)
            texts[piece.id] += u'\n';
        texts[piece.id] += piece.text;
        lastBlock[piece.id] = piece.block;
    }
    QStringList result;
    for (const int id : order) {
        // The zero-width space has to go before trimming, because trimmed() does not count it as
        // white space and an untouched span would look filled.
        const QString text = plainText(texts.value(id)).trimmed();
        if (!text.isEmpty())
            result << text;
    }
    return result;
}

int removeAgentSpans(QTextDocument *document)
{
    // Pieces of one span on consecutive lines are removed together with the line break between
    // them, so that a span the user continued over several lines leaves no empty lines behind.
    struct Range { int id; int start; int end; };
    QList<Range> ranges;
    for (const SpanPiece &piece : spanPieces(document)) {
        // The separator between two blocks takes one position: a piece ending at 9 and the next
        // starting at 10 become one range.
        if (!ranges.isEmpty() && ranges.last().id == piece.id
            && piece.position - ranges.last().end <= 1)
            ranges.last().end = piece.position + piece.length;
        else
            ranges << Range{piece.id, piece.position, piece.position + piece.length};
    }
    if (ranges.isEmpty())
        return 0;
    QSet<int> ids;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Deleting from the back keeps the positions of the earlier ranges valid. The edit block makes
    // it all a single undo step.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // One span may have given several ranges, so distinct numbers are counted, not ranges.
        ids.insert(it->id);
    }
    cursor.endEditBlock();
    return int(ids.size());
}

QString bodyText(const QTextDocument *document)
{
    return plainText(document->toPlainText());
}

QString bodyTextWithoutSpans(const QTextDocument *document)
{
    // Works on a clone, so the open document, its caret and its undo history stay untouched.
    const std::unique_ptr<QTextDocument> copy(document->clone());
    removeAgentSpans(copy.get());
    return bodyText(copy.get());
}

} // namespace tarvexa::compose
