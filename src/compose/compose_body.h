#pragma once

#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;

namespace tarvexa::compose {

// The rich-text body of the form and its agent spans: inline pieces whose text is an
// instruction for the agent rather than part of the message. A span is a run of characters
// whose format carries kAgentSpanProperty (the span's number, so that two spans side by side
// stay apart) and a tinted background; it starts with one zero-width space, so a caret placed
// after it types in the span's format and the span never collapses to nothing.
inline constexpr int kAgentSpanProperty = QTextFormat::UserProperty + 0x41;
inline constexpr char16_t kZeroWidthSpace = u'\u200B';

// Replaces the body with `html`, every line feed becoming a line break first.
void setBodyHtml(QTextDocument *document, const QString &html);

// Puts a new span holding one zero-width space at the selection [start, end) after deleting
// what it holds, or at the end of the body without a selection (start == end). Returns the
// caret position inside the span, after the zero-width space.
int insertAgentSpan(QTextDocument *document, int selectionStart, int selectionEnd);

// Each span's text in order of appearance, zero-width spaces removed and trimmed; spans
// left empty are skipped.
QStringList agentSpanTexts(const QTextDocument *document);

// Deletes every span, leaving the rest of the body as it was. Returns how many were removed.
int removeAgentSpans(QTextDocument *document);

// The body as plain text: line breaks kept, markup and zero-width spaces dropped, spans
// included.
QString bodyText(const QTextDocument *document);

// The same without the spans.
QString bodyTextWithoutSpans(const QTextDocument *document);

} // namespace tarvexa::compose
