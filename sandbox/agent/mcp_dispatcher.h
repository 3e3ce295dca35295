#pragma once

#include "agent/mcp_tool_catalog.h"
#include "agent/tool_fakes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace tarvexa::sandbox {

struct SandboxContext;

// JSON-RPC 2.0 of the MCP server, protocol version 2024-11-05: initialize, ping, tools/list
// (paged), tools/call; notifications are taken without an answer.
class McpDispatcher
{
public:
    static constexpr const char *kProtocolVersion = "2024-11-05";

    explicit McpDispatcher(SandboxContext &context);

    // The answer to one message from `userId`; nullopt for notifications and for answers the
    // client sends to the server.
    std::optional<QJsonObject> handle(const QJsonObject &message, const QString &userId);

    const McpToolCatalog &catalog() const { return m_catalog; }

private:
    QJsonObject callTool(const QJsonObject &params, const QString &userId, QString *error);

    SandboxContext &m_context;
    McpToolCatalog m_catalog;
    ToolFakes m_fakes;
};

} // namespace tarvexa::sandbox
