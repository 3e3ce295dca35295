#pragma once

#include <QByteArray>

namespace tarvexa::bench {

// A column's response body as the REST interface sends it: `rows` messages with the standard
// columns, grouped into conversations of one to four, in the requested order.
QByteArray syntheticColumn(int rows, bool chronological);

} // namespace tarvexa::bench
