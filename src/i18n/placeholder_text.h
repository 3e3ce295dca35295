#pragma once

#include <QString>
#include <QVariantMap>

namespace tarvexa {

enum class PlaceholderSyntax { Valid, Faulty };

// Whether every brace in `text` belongs to a "{name}" placeholder (name: letters, digits, '_').
PlaceholderSyntax placeholderSyntax(const QString &text);

// `text` with each "{name}" that `values` holds replaced by its value; placeholders without a
// value stay as written. A text with faulty syntax comes back unchanged.
QString fillPlaceholders(const QString &text, const QVariantMap &values);

// The placeholder names of `text`, in order of appearance (repeats kept).
QStringList placeholderNames(const QString &text);

} // namespace tarvexa
