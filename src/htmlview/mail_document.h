#pragma once

#include <QByteArray>
#include <QString>

namespace tarvexa {

// The page an HTML e-mail body is rendered in: a content security policy that allows no
// script, frame, object, form target or connection; links that always ask to leave the view;
// the house style sheet; and the body inside an "email-content-wrapper" element.
QByteArray isolatedMailDocument(const QString &html);

// How much of such a document to hand to the web engine before the rest: about one screen of
// the mail's own content, counted from its body when it has one (newsletters carry long style
// sheets ahead of it). Chromium lays out everything it has before it paints, so a long mail
// handed over whole shows nothing until all of it is laid out.
qsizetype firstScreenLength(const QByteArray &document);

} // namespace tarvexa
