#pragma once

#include <QString>

namespace tarvexa::sandbox {

class SandboxDatabase;

// A few months of model usage for a seeded account: the backend's own mail work, the chat
// agent, autopilot and its triage, over several models; the same records for the same address
// and day. `anchorMs` (0: now) is the last day seeded; it starts on the first of the month three
// months before.
void seedUsage(SandboxDatabase &db, const QString &email, qint64 anchorMs = 0);

} // namespace tarvexa::sandbox
