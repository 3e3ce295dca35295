#pragma once

#include "agent/mcp_tool_catalog.h"
#include "agent/tool_fakes.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <optional>

namespace tarvexa::sandbox {

struct SandboxContext;

// The autopilot at work: on every step, for each user whose autopilot is on, it either runs the
// next planned tool execution or takes on the user's oldest pending suggestion that it has not
// handled yet. Taking one on means triage: an escalated suggestion gets a "skipped" group and
// stays pending for the user; otherwise one execution per tool call is planned ("running") and
// the following steps run them, one a step, through the MCP service's own tool functions. Every
// step that changes something raises the user's autopilot_version.
class AutopilotExecutor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultStepMs = 1000;

    explicit AutopilotExecutor(SandboxContext &context, QObject *parent = nullptr);

    // One step for every user now (or for `onlyUser`); returns how many users it changed something for.
    int step(const QString &onlyUser = {});

    void setStepMs(int ms) { m_timer.start(ms); }
    int stepMs() const { return m_timer.interval(); }
    void setPaused(bool paused) { m_paused = paused; }
    bool paused() const { return m_paused; }
    // The next `count` executions fail instead of running their tool.
    void setFailNext(int count) { m_failNext = count; }
    int failNext() const { return m_failNext; }

private:
    bool stepUser(const QString &userId);
    std::optional<QJsonObject> nextSuggestion(const QString &userId);
    void takeOn(const QString &userId, const QJsonObject &suggestion);
    void run(const QString &userId, const QJsonObject &execution);
    void finishGroup(const QString &userId, const QString &suggestionId);

    SandboxContext &m_context;
    McpToolCatalog m_tools;
    ToolFakes m_fakes;
    // Owned here, so it stops with the service; the sandbox's event loop drives it.
    QTimer m_timer;
    bool m_paused = false;
    int m_failNext = 0;
};

} // namespace tarvexa::sandbox
