#pragma once

#include <QString>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardAccess;

// Opens the e-mail an activity entry concerns beside its column: at once when a loaded column
// holds it; otherwise its row is read, and when it lies in a system column (spam, trash, drafts,
// complete, sent) that column alone is shown and loaded first. Nothing for an e-mail that is
// gone.
QCoro::Task<void> navigateToEmail(BoardAccess &board, QString emailId);

} // namespace tarvexa
