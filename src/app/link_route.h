#pragma once

#include <QString>

namespace tarvexa {

// The program's route for a tarvexa: link, empty when the link opens no known page. Taken:
// tarvexa://invite/TOKEN (a token of the token pattern) and the integration return
// tarvexa://settings/integrations with only `connected` or `error` (short plain values).
// Everything else is refused, with a log line naming the link's kind but none of its values.
QString routeForLink(const QString &link);

} // namespace tarvexa
