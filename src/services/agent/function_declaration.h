#pragma once

// A tool as the chat model sees it, converted from an MCP tool description.
//
//   const QList<FunctionDeclaration> declarations = declarationsFromTools(toolsArray);
//   QJsonArray wire;                       // what goes into the model request's tools entry
//   for (const auto &d : declarations) wire.append(d.toJson());
//
// The MCP side speaks JSON Schema; the model accepts only its own upper-case subset, so every
// schema keyword it does not know is dropped on the way.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QJsonArray;

namespace tarvexa::agent {

struct FunctionDeclaration
{
    QString name;
    QString description;               // empty when the tool has none
    std::optional<QJsonObject> parameters; // none: the function takes no parameters

    // {name, description, parameters?} as the model's function declaration.
    QJsonObject toJson() const;
    bool operator==(const FunctionDeclaration &) const = default;
};

// One schema node in the model's type system: OBJECT with properties/required, ARRAY with items,
// STRING with enum, NUMBER, BOOLEAN; anything else (no type, oneOf/anyOf, not an object) STRING.
QJsonObject convertSchema(const QJsonValue &node);

// The model refuses a declaration whose parameters are not an OBJECT schema, and one refused
// declaration fails the whole request. So a tool without a schema, or with a root that has
// neither an object type nor properties, is declared without parameters; a typeless root with
// properties is taken as an object. Below the root convertSchema applies unchanged.
FunctionDeclaration declarationFromTool(const QJsonObject &tool);

// In the server's order.
QList<FunctionDeclaration> declarationsFromTools(const QJsonArray &tools);

// The declarations as a JSON array, for printing and for the model request.
QJsonArray declarationsToJson(const QList<FunctionDeclaration> &declarations);

} // namespace tarvexa::agent
