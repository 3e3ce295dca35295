/*
 * Builds one flat list of tools from the seven area tables and serves it three ways: by name, in
 * pages for listing, and through a guarded call. A cursor is just an encoded position in that
 * list, so the order fixed by the constructor gives cursors their meaning. A call first checks the
 * arguments against the tool's schema, then runs the tool and turns standard exceptions into an
 * error result.
 */
#include "agent/mcp_tool_catalog.h"

#include "agent/mcp_argument_check.h"
#include "mail/mail_rows.h"

#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

QJsonObject failure(const QString &message)
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}};
}

// cursorFor(20) encodes "tools:20" as "dG9vbHM6MjA="; page() compares against this exact text,
// padding included.
QString cursorFor(qsizetype offset)
{
    return QString::fromLatin1(QByteArray("tools:" + QByteArray::number(offset)).toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

McpToolCatalog::McpToolCatalog()
{
    for (const auto &area : {mailTools(), tagTools(), suggestionTools(), calendarTools(), driveTools(), crmTools(), bookingTools()})
        m_tools.append(area);
}

// The pointer leads into m_tools, which only the constructor changes, so it stays good as long as
// the catalog lives. If two tools shared a name, the earlier one would win.
const McpTool *McpToolCatalog::find(const QString &name) const
{
    for (const McpTool &tool : m_tools) {
        if (tool.name == name)
            return &tool;
    }
    return nullptr;
}

std::optional<QJsonObject> McpToolCatalog::page(const QString &cursor) const
{
    qsizetype offset = 0;
    if (!cursor.isEmpty()) {
        const QByteArray decoded = QByteArray::fromBase64(cursor.toLatin1(), QByteArray::Base64UrlEncoding);
        bool ok = false;
        offset = decoded.startsWith("tools:") ? decoded.mid(6).toLongLong(&ok) : -1;
        // Offset 0 is refused because the first page is asked for with an empty cursor. Encoding
        // the offset again catches texts that decode loosely: "tools:020" also parses as 20 but
        // does not give the same cursor.
        if (!ok || offset <= 0 || offset >= m_tools.size() || cursorFor(offset) != cursor)
            return std::nullopt;
    }
    QJsonArray tools;
    const qsizetype end = qMin(offset + kPageSize, m_tools.size());
    for (qsizetype i = offset; i < end; ++i) {
        const McpTool &tool = m_tools.at(i);
        tools.append(QJsonObject{{QStringLiteral("name"), tool.name},
                                 {QStringLiteral("description"), tool.description},
                                 {QStringLiteral("inputSchema"), tool.inputSchema}});
    }
    QJsonObject result{{QStringLiteral("tools"), tools}};
    // With 45 tools the pages start at 0, 20 and 40, and the last has no nextCursor. With exactly
    // 40 the second page already ends the list, so no empty page follows.
    if (end < m_tools.size())
        result.insert(QStringLiteral("nextCursor"), cursorFor(end));
    return result;
}

QJsonObject McpToolCatalog::call(const McpTool &tool, ToolCall call)
{
    const QString misfit = checkArguments(call.arguments, tool.inputSchema);
    if (!misfit.isEmpty())
        return failure(QStringLiteral("Invalid arguments for %1: %2").arg(tool.name, misfit));
    // ToolError must be caught before std::exception, its base; otherwise its message would reach
    // the model as an "Internal error".
    try {
        return tool.run(call);
    } catch (const ToolError &error) {
        return failure(error.message());
    } catch (const MailError &error) {
        return failure(error.detail());
    } catch (const std::exception &error) {
        return failure(QStringLiteral("Internal error: %1").arg(QString::fromUtf8(error.what())));
    }
}

} // namespace tarvexa::sandbox
