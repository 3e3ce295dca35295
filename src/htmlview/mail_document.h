#pragma once

#include <QByteArray>
#include <QString>

namespace tarvexa {

// The page an HTML e-mail body is rendered in: a content security policy that allows no
// script, frame, object, form target or connection; links that always ask to leave the view;
// the house style sheet; and the body inside an "email-content-wrapper" element.
QByteArray isolatedMailDocument(const QString &html);

} // namespace tarvexa
