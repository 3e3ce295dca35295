#pragma once

#include "services/data/email.h"

#include <QList>

namespace tarvexa::data {

// One message per conversation (thread key). The first message met stays unless a later one
// is strictly newer (latestWins) or strictly older (!latestWins); equal times keep the first.
// Group order is first-seen order; callers sort afterwards.
QList<Email> onePerThread(QList<Email> emails, bool latestWins);

// Drops repeats of a confirmed provider message; rows without a provider id or still
// "pending-" are always kept, since they are not yet known to be the same message.
QList<Email> dropRepeatedMessages(QList<Email> emails);

} // namespace tarvexa::data
