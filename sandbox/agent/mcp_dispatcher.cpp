/*
 * Turns one JSON-RPC message into at most one reply. Messages without a usable id or method are
 * sorted out first, then the method name selects the branch. Tool calls go through the catalog,
 * which finds and runs the tool with the context, the user id and the fakes held by the
 * dispatcher. No branch records that initialize has happened, so the other methods don't depend on
 * it.
 */
#include "agent/mcp_dispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tarvexa::sandbox {

namespace {

enum ErrorCode { InvalidRequest = -32600, MethodNotFound = -32601, InvalidParams = -32602 };

// The id is echoed unchanged so that the client can match the reply to its request.
QJsonObject answer(const QJsonValue &id, const QJsonObject &result)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                       {QStringLiteral("result"), result}};
}

QJsonObject error(const QJsonValue &id, int code, const QString &message)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("error"),
                        QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
}

} // namespace

McpDispatcher::McpDispatcher(SandboxContext &context) : m_context(context) {}

std::optional<QJsonObject> McpDispatcher::handle(const QJsonObject &message, const QString &userId)
{
    const QJsonValue id = message.value(QLatin1String("id"));
    // A null id is treated like a missing one.
    const bool hasId = message.contains(QLatin1String("id")) && !id.isNull();
    if (!message.contains(QLatin1String("method"))) {
        // An answer of the client (to a server request this server never sends) needs nothing.
        if (message.contains(QLatin1String("result")) || message.contains(QLatin1String("error")))
            return std::nullopt;
        // A reply needs an id member even if the message had none, hence the null.
        return error(hasId ? id : QJsonValue(QJsonValue::Null), InvalidRequest, QStringLiteral("Invalid Request"));
    }
    const QString method = message.value(QLatin1String("method")).toString();
    // This return comes before the version check and the dispatch: a message without an id gets no
    // error reply, and a tools/call sent that way runs nothing.
    if (!hasId)
        return std::nullopt; // notifications/initialized, notifications/cancelled, ...
    // Only strings and numbers are accepted as ids, so true or an object is refused here.
    if (message.value(QLatin1String("jsonrpc")).toString() != QLatin1String("2.0") || !(id.isString() || id.isDouble()))
        return error(id, InvalidRequest, QStringLiteral("Invalid Request"));
    // Missing or non-object params become an empty object, so the branches below can read from it
    // without a check.
    const QJsonObject params = message.value(QLatin1String("params")).toObject();

    if (method == QLatin1String("initialize")) {
        // Whatever version the client asks for, this server speaks only its own.
        return answer(id, QJsonObject{
            {QStringLiteral("protocolVersion"), QString::fromLatin1(kProtocolVersion)},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
            {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("tarvexa-sandbox-tools")},
                                                        {QStringLiteral("version"), QStringLiteral("1.0.0")}}},
        });
    }
    if (method == QLatin1String("ping"))
        return answer(id, QJsonObject{});
    if (method == QLatin1String("tools/list")) {
        // A request without a cursor passes an empty string; a cursor the catalog rejects yields
        // no page.
        const auto page = m_catalog.page(params.value(QLatin1String("cursor")).toString());
        if (!page)
            return error(id, InvalidParams, QStringLiteral("Invalid cursor"));
        return answer(id, *page);
    }
    // Two kinds of failure are kept apart. A call that can't be started sets `problem` and becomes
    // a JSON-RPC error, while a tool that ran and failed is still a normal result, marked by
    // isError.
    if (method == QLatin1String("tools/call")) {
        QString problem;
        const QJsonObject result = callTool(params, userId, &problem);
        if (!problem.isEmpty())
            return error(id, InvalidParams, problem);
        return answer(id, result);
    }
    return error(id, MethodNotFound, QStringLiteral("Method not found: %1").arg(method));
}

QJsonObject McpDispatcher::callTool(const QJsonObject &params, const QString &userId, QString *problem)
{
    const QString name = params.value(QLatin1String("name")).toString();
    const McpTool *tool = m_catalog.find(name);
    if (!tool) {
        *problem = QStringLiteral("Unknown tool: %1").arg(name);
        return {};
    }
    const QJsonValue arguments = params.value(QLatin1String("arguments"));
    // Omitted or null arguments run the tool with an empty object; an array or a string is
    // refused.
    if (!(arguments.isUndefined() || arguments.isNull() || arguments.isObject())) {
        *problem = QStringLiteral("arguments must be an object");
        return {};
    }
    // The fakes belong to the dispatcher, so successive calls share them, whichever user sends
    // them.
    const QJsonObject result =
        McpToolCatalog::call(*tool, ToolCall{m_context, m_fakes, userId, arguments.toObject()});
    // A tool result of {"status":"error"} sets isError to true, and its whole JSON still goes into
    // the text for the model to read.
    const bool failed = result.value(QLatin1String("status")).toString() == QLatin1String("error");
    return QJsonObject{
        {QStringLiteral("content"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                {QStringLiteral("text"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))}}}},
        {QStringLiteral("isError"), failed},
    };
}

} // namespace tarvexa::sandbox
