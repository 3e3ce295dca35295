#pragma once

#include "agent/mcp_tool.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace tarvexa::sandbox {

// Every tool of the sandbox's MCP server, in a fixed order, with paging of tools/list and the
// checked call of one tool.
class McpToolCatalog
{
public:
    static constexpr int kPageSize = 20;

    McpToolCatalog();

    const QList<McpTool> &tools() const { return m_tools; }
    const McpTool *find(const QString &name) const;

    // One page of the tools/list result, from the opaque `cursor` (empty: the first page);
    // nullopt for a cursor this server did not hand out.
    std::optional<QJsonObject> page(const QString &cursor) const;

    // Runs a tool: arguments that do not fit its schema, and a ToolError, give
    // {"status":"error","message":…}.
    static QJsonObject call(const McpTool &tool, ToolCall call);

private:
    QList<McpTool> m_tools;
};

} // namespace tarvexa::sandbox
