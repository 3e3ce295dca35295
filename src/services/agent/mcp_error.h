#pragma once

#include <QString>

#include <stdexcept>

namespace tarvexa::agent {

// A JSON-RPC request to the tool service that did not get a result: no session, a refused
// post, no answer in time, or the server's error (its message, else "MCP error").
class McpError : public std::runtime_error
{
public:
    explicit McpError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A request still waiting when its connection was closed or destroyed. Kept apart from the other
// failures so whoever awaited it can tell its own close from a real fault.
class McpClosedError : public McpError
{
public:
    McpClosedError() : McpError(QStringLiteral("Tool connection closed")) {}
};

} // namespace tarvexa::agent
