#pragma once

#include "autopilot/autopilot_executor.h"
#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

// The backend's autopilot: the settings record per user (GET/PUT /autopilot/settings), what it
// did (GET /autopilot/activity, /activity/count, POST /activity/review) and the executor that
// acts while a user's autopilot is on. POST /__sandbox/autopilot paces, pauses, steps and fails it.
class AutopilotService : public SandboxModule
{
public:
    explicit AutopilotService(SandboxContext &context);
    void install(QHttpServer &server) override;

    AutopilotExecutor &executor() { return m_executor; }

private:
    QHttpServerResponse control(const QHttpServerRequest &request);

    SandboxContext &m_context;
    AutopilotExecutor m_executor;
};

} // namespace tarvexa::sandbox
