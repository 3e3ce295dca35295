/*
 * Converts tool descriptions into the declarations a chat model accepts. declarationFromTool()
 * decides whether the root schema can serve as parameters; below the root, convertSchema() and
 * convertObject() call each other for each nested property or array item. Nodes are built anew
 * from the known keywords, not edited in place, so unknown ones fall away by themselves.
 */
#include "services/agent/function_declaration.h"

#include <QJsonArray>

namespace tarvexa::agent {

namespace {

const QLatin1String kType("type");
const QLatin1String kProperties("properties");
const QLatin1String kRequired("required");
const QLatin1String kItems("items");
const QLatin1String kEnum("enum");
const QLatin1String kDescription("description");

// A missing type arrives as an empty string and ends as STRING, and so does a list of types such
// as ["string", "null"], because toString() on an array is empty.
QString modelType(const QString &schemaType)
{
    if (schemaType == u"object")
        return QStringLiteral("OBJECT");
    if (schemaType == u"array")
        return QStringLiteral("ARRAY");
    if (schemaType == u"number" || schemaType == u"integer")
        return QStringLiteral("NUMBER");
    if (schemaType == u"boolean")
        return QStringLiteral("BOOLEAN");
    return QStringLiteral("STRING");
}

// The type is passed in rather than read from the node, because declarationFromTool() treats a
// root without a type as OBJECT.
QJsonObject convertObject(const QJsonObject &node, const QString &type)
{
    QJsonObject out{{kType, type}};
    if (type == u"OBJECT") {
        if (node.contains(kProperties)) {
            QJsonObject properties;
            const QJsonObject given = node.value(kProperties).toObject();
            for (auto it = given.begin(); it != given.end(); ++it)
                properties.insert(it.key(), convertSchema(it.value()));
            out.insert(kProperties, properties);
        }
        if (node.contains(kRequired))
            out.insert(kRequired, node.value(kRequired));
    } else if (type == u"ARRAY") {
        if (node.contains(kItems))
            out.insert(kItems, convertSchema(node.value(kItems)));
    } else if (type == u"STRING") {
        // Only a string-typed node keeps its enum; a typeless one with an enum is plain text.
        if (node.value(kType).toString() == u"string" && node.contains(kEnum))
            out.insert(kEnum, node.value(kEnum));
    }
    if (node.contains(kDescription))
        out.insert(kDescription, node.value(kDescription));
    return out;
}

} // namespace

QJsonObject FunctionDeclaration::toJson() const
{
    // The description is written even when empty; parameters appear only when there are any.
    QJsonObject out{{QLatin1String("name"), name}, {kDescription, description}};
    if (parameters)
        out.insert(QLatin1String("parameters"), *parameters);
    return out;
}

QJsonObject convertSchema(const QJsonValue &node)
{
    // JSON Schema also allows a bare true or false as a node; it becomes a STRING without a
    // description.
    if (!node.isObject())
        return QJsonObject{{kType, QStringLiteral("STRING")}};
    const QJsonObject object = node.toObject();
    return convertObject(object, modelType(object.value(kType).toString()));
}

FunctionDeclaration declarationFromTool(const QJsonObject &tool)
{
    FunctionDeclaration declaration;
    declaration.name = tool.value(QLatin1String("name")).toString();
    declaration.description = tool.value(kDescription).toString();
    const QJsonValue schema = tool.value(QLatin1String("inputSchema"));
    if (!schema.isObject())
        return declaration;
    const QJsonObject root = schema.toObject();
    // Kept as a value, not a string, to tell a missing type from one that is not a string:
    // ["object"] also reads as empty text but is not undefined, so such a root gets no parameters.
    const QJsonValue rootType = root.value(kType);
    if (rootType.toString() == u"object") {
        declaration.parameters = convertObject(root, QStringLiteral("OBJECT"));
    } else if (rootType.isUndefined() && root.contains(kProperties)) {
        declaration.parameters = convertObject(root, QStringLiteral("OBJECT"));
    }
    // Any other root would be a non-OBJECT parameters schema, which the model refuses.
    return declaration;
}

// Each entry gives exactly one declaration, so positions match those in the given array.
QList<FunctionDeclaration> declarationsFromTools(const QJsonArray &tools)
{
    QList<FunctionDeclaration> out;
    for (const QJsonValue &tool : tools)
        out.append(declarationFromTool(tool.toObject()));
    return out;
}

QJsonArray declarationsToJson(const QList<FunctionDeclaration> &declarations)
{
    QJsonArray out;
    for (const FunctionDeclaration &declaration : declarations)
        out.append(declaration.toJson());
    return out;
}

} // namespace tarvexa::agent
