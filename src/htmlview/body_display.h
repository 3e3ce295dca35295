#pragma once

#include <QString>

namespace tarvexa {

// How an e-mail body is shown, from the plain fields a message carries. Kept free of any web
// engine so that lists, previews and tests can apply the same rules.

// Whether an HTML body holds markup worth rendering. Senders often put the whole message in
// the text part and leave a body element with bare text or nothing at all in the HTML part.
bool hasMeaningfulBody(const QString &html);

// What the viewer shows: a styled HTML document, the text body or the snippet.
QString bodyForDisplay(const QString &html, const QString &text, const QString &snippet);

// Whether bodyForDisplay() answers with HTML for these fields.
bool isHtmlBody(const QString &html, const QString &text);

struct TruncatedText
{
    QString text;
    bool cut = false;
};

// The first lines of a text body for a collapsed entry.
TruncatedText truncateLines(const QString &text, int maxLines);

inline constexpr int collapsedTextLines = 30;

// What a text item lays out in one go without holding a frame: a text item lays out all it
// holds on the interface thread, some 3 ms per kilobyte.
inline constexpr qsizetype textPartChars = 16 * 1024;

// The first part of a text body, cut after a line end where one is near the limit.
TruncatedText firstTextPart(const QString &text, qsizetype maxChars = textPartChars);

// A whole text body as a document for the isolated view, which lays it out off the interface
// thread: whitespace and line breaks kept, nothing in it read as markup.
QString preformattedDocument(const QString &text);

} // namespace tarvexa
