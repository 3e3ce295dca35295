#pragma once

#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;

// Pending suggestions for a seeded mailbox, as the backend's mail analysis would leave them: move
// the invoices of "new" to "receipts", archive the newsletters of "new" to "complete", and
// forward one invoice to the bookkeeper. Each has its suggestion_emails rows. Deterministic for a
// given mailbox; a suggestion without matching mail is left out. Returns how many were written.
int seedSuggestions(SandboxDatabase &db, const QString &email);

} // namespace tarvexa::sandbox
