#pragma once

#include <QString>

namespace tarvexa {

// A text another program sent, made fit for a label: its first line only, at most maxChars
// characters, "…" where it was cut. A label lays out all it is given before it elides, so an
// unbroken megabyte would hold the interface thread for many seconds.
QString peerTextLine(const QString &text, qsizetype maxChars = 200);

} // namespace tarvexa
