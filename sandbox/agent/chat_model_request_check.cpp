/*
 * Checks the JSON of a chat model request and returns the message of the first refusal, or an
 * empty string when there is none. checkRequest() works from the outside in: top-level names, then
 * tools with their parameter schemas, then the contents and their parts. While reading the
 * contents it keeps one Turn for each entry, and a second pass compares neighbouring turns to pair
 * function calls with responses. The helpers share the empty-means-accepted convention, and the
 * order of the checks decides which message a request with several errors gets.
 */
#include "agent/chat_model_request_check.h"

#include "agent/thought_signature.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tarvexa::sandbox::chat_model {

namespace {

// Drops each underscore and capitalises the character after it: "function_call" becomes
// "functionCall". A name already in camelCase comes out unchanged, so one lookup serves both
// spellings.
QString camel(const QString &name)
{
    QString out;
    bool upper = false;
    for (const QChar c : name) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        out.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return out;
}

// The reverse of camel() for names such as "functionCall", which becomes "function_call". Each
// capital gets its own underscore.
QString snake(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isUpper())
            out.append(u'_').append(c.toLower());
        else
            out.append(c);
    }
    return out;
}

// Proto-JSON parsing: a name the message does not have is refused with the path of the message.
QString unknownField(const QJsonObject &object, const QSet<QString> &known, const QString &path)
{
    // QJsonObject iterates in key order, so with several unknown names the first in that order is
    // reported, not the first in the request text. The message quotes the key as it was sent, not
    // its camelCase form. Both texts go into a single arg() call so that a key containing "%2" is
    // not itself substituted.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(camel(it.key())))
            return QStringLiteral("Invalid JSON payload received. Unknown name \"%1\" at '%2': Cannot find field.").arg(it.key(), path);
    }
    return {};
}

// The names in these sets must be written in camelCase, because unknownField() converts a key
// before looking it up; a snake_case entry would never match. Being listed means only that the
// name is accepted, not that its value is checked.
const QSet<QString> kRequestFields = {QStringLiteral("contents"), QStringLiteral("tools"), QStringLiteral("toolConfig"),
                                      QStringLiteral("safetySettings"), QStringLiteral("systemInstruction"),
                                      QStringLiteral("generationConfig"), QStringLiteral("cachedContent"), QStringLiteral("labels"),
                                      QStringLiteral("model")};
const QSet<QString> kContentFields = {QStringLiteral("role"), QStringLiteral("parts")};
const QSet<QString> kPartFields = {QStringLiteral("text"), QStringLiteral("inlineData"), QStringLiteral("fileData"),
                                   QStringLiteral("functionCall"), QStringLiteral("functionResponse"), QStringLiteral("executableCode"),
                                   QStringLiteral("codeExecutionResult"), QStringLiteral("thought"), QStringLiteral("thoughtSignature"),
                                   QStringLiteral("videoMetadata"), QStringLiteral("partMetadata")};
const QSet<QString> kToolFields = {QStringLiteral("functionDeclarations"), QStringLiteral("googleSearch"), QStringLiteral("googleSearchRetrieval"),
                                   QStringLiteral("codeExecution"), QStringLiteral("urlContext"), QStringLiteral("computerUse")};
const QSet<QString> kDeclarationFields = {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("parameters"),
                                          QStringLiteral("parametersJsonSchema"), QStringLiteral("response"),
                                          QStringLiteral("responseJsonSchema"), QStringLiteral("behavior")};
const QSet<QString> kSchemaFields = {QStringLiteral("type"), QStringLiteral("format"), QStringLiteral("title"), QStringLiteral("description"),
                                     QStringLiteral("nullable"), QStringLiteral("enum"), QStringLiteral("maxItems"), QStringLiteral("minItems"),
                                     QStringLiteral("properties"), QStringLiteral("required"), QStringLiteral("minProperties"),
                                     QStringLiteral("maxProperties"), QStringLiteral("minLength"), QStringLiteral("maxLength"),
                                     QStringLiteral("pattern"), QStringLiteral("example"), QStringLiteral("anyOf"),
                                     QStringLiteral("propertyOrdering"), QStringLiteral("default"), QStringLiteral("items"),
                                     QStringLiteral("minimum"), QStringLiteral("maximum")};
// Compared with case, so "STRING" is accepted and "string" is refused.
const QSet<QString> kSchemaTypes = {QStringLiteral("TYPE_UNSPECIFIED"), QStringLiteral("STRING"), QStringLiteral("NUMBER"), QStringLiteral("INTEGER"),
                              QStringLiteral("BOOLEAN"), QStringLiteral("ARRAY"), QStringLiteral("OBJECT"), QStringLiteral("NULL")};

// Calls itself for nested schemas and extends the path at each level, so the message points at the
// exact place, such as "tools[0].function_declarations[1].parameters.properties[0].value".
QString checkSchema(const QJsonObject &schema, const QString &path)
{
    QString error = unknownField(schema, kSchemaFields, path);
    if (!error.isEmpty())
        return error;
    // A missing type is accepted here; checkTools() demands one for the outermost schema. A type
    // that is not a string reads as an empty string, is refused, and appears as "?" in the
    // message.
    const QJsonValue type = schema.value(QLatin1String("type"));
    if (!type.isUndefined() && !kSchemaTypes.contains(type.toString()))
        return QStringLiteral("Invalid value at '%1.type' (type.googleapis.com/google.ai.generativelanguage.v1beta.Type), \"%2\"")
            .arg(path, type.isString() ? type.toString() : QStringLiteral("?"));
    // Property names are chosen by the caller, so they are not looked up in any set. The index in
    // the path follows key order: with properties "b" and "a", "a" is properties[0].
    const QJsonObject properties = schema.value(QLatin1String("properties")).toObject();
    int index = 0;
    for (auto it = properties.begin(); it != properties.end(); ++it, ++index) {
        error = checkSchema(it.value().toObject(), QStringLiteral("%1.properties[%2].value").arg(path).arg(index));
        if (!error.isEmpty())
            return error;
    }
    if (schema.value(QLatin1String("items")).isObject())
        return checkSchema(schema.value(QLatin1String("items")).toObject(), path + QStringLiteral(".items"));
    const QJsonArray anyOf = schema.value(QLatin1String("anyOf")).toArray();
    for (qsizetype i = 0; i < anyOf.size(); ++i) {
        error = checkSchema(anyOf.at(i).toObject(), QStringLiteral("%1.any_of[%2]").arg(path).arg(i));
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString checkTools(const QJsonArray &tools)
{
    // One leading character plus up to 127 more gives the 128 that the message below states. A
    // missing name reads as an empty string and fails the match.
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.:-]{0,127}$"));
    for (qsizetype t = 0; t < tools.size(); ++t) {
        const QJsonObject tool = tools.at(t).toObject();
        QString error = unknownField(tool, kToolFields, QStringLiteral("tools[%1]").arg(t));
        if (!error.isEmpty())
            return error;
        const QJsonArray declarations = field(tool, QStringLiteral("functionDeclarations")).toArray();
        for (qsizetype d = 0; d < declarations.size(); ++d) {
            const QString path = QStringLiteral("tools[%1].function_declarations[%2]").arg(t).arg(d);
            const QJsonObject declaration = declarations.at(d).toObject();
            error = unknownField(declaration, kDeclarationFields, path);
            if (!error.isEmpty())
                return error;
            if (!validName.match(declaration.value(QLatin1String("name")).toString()).hasMatch())
                return QStringLiteral("* GenerateContentRequest.%1.name: Invalid function name. Must start with a letter or an underscore. "
                                      "Must be alphameric (a-z, A-Z, 0-9), underscores (_), dots (.), colons (:), or dashes (-), "
                                      "with a maximum length of 128.\n").arg(path);
            // A declaration without parameters is complete at this point, whether it takes no
            // arguments or describes them through parametersJsonSchema.
            const QJsonValue parameters = declaration.value(QLatin1String("parameters"));
            if (parameters.isUndefined())
                continue;
            if (!field(declaration, QStringLiteral("parametersJsonSchema")).isUndefined())
                return QStringLiteral("* GenerateContentRequest.%1: parameters and parameters_json_schema cannot both be set.\n").arg(path);
            // Runs before the OBJECT test, so an unknown type gets the "Invalid value" message,
            // while a known but unsuitable one such as "STRING", or none at all, gets the one
            // below.
            error = checkSchema(parameters.toObject(), path + QStringLiteral(".parameters"));
            if (!error.isEmpty())
                return error;
            if (parameters.toObject().value(QLatin1String("type")).toString() != QLatin1String("OBJECT"))
                return QStringLiteral("* GenerateContentRequest.%1.parameters.type: parameters schema should be of type OBJECT.\n").arg(path);
        }
    }
    return {};
}

// One entry of contents, reduced to what the pairing pass needs. An entry without calls or
// responses still gets a Turn, so that neighbours in the list are neighbours in the request.
struct Turn
{
    QString role;
    QStringList calls;       // function names of functionCall parts, in order
    QStringList responses;   // function names of functionResponse parts, in order
};

} // namespace

// The camelCase spelling wins when both are present. An explicit null counts as present; the
// result is undefined only when neither spelling exists.
QJsonValue field(const QJsonObject &object, const QString &camelName)
{
    const QJsonValue value = object.value(camelName);
    return value.isUndefined() ? object.value(snake(camelName)) : value;
}

QString checkRequest(const QJsonObject &request, const ThoughtSignature &signatures)
{
    // The top level has no path, so the empty " at ''" is cut out: the message reads "Unknown name
    // "foo": Cannot find field."
    QString error = unknownField(request, kRequestFields, QString());
    if (!error.isEmpty())
        return error.replace(QStringLiteral(" at '': "), QStringLiteral(": "));
    error = checkTools(field(request, QStringLiteral("tools")).toArray());
    if (!error.isEmpty())
        return error;

    // A missing field, a value that is not an array and an empty array all end in the same
    // refusal.
    const QJsonArray contents = request.value(QLatin1String("contents")).toArray();
    if (contents.isEmpty())
        return QStringLiteral("* GenerateContentRequest.contents: contents is not specified\n");
    QList<Turn> turns;
    for (qsizetype c = 0; c < contents.size(); ++c) {
        const QJsonObject content = contents.at(c).toObject();
        error = unknownField(content, kContentFields, QStringLiteral("contents[%1]").arg(c));
        if (!error.isEmpty())
            return error;
        Turn turn;
        // A missing role counts as "user".
        turn.role = content.value(QLatin1String("role")).toString(QStringLiteral("user"));
        if (turn.role != QLatin1String("user") && turn.role != QLatin1String("model"))
            return QStringLiteral("Please use a valid role: user, model.");
        const QJsonArray parts = content.value(QLatin1String("parts")).toArray();
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const QJsonObject part = parts.at(p).toObject();
            error = unknownField(part, kPartFields, QStringLiteral("contents[%1].parts[%2]").arg(c).arg(p));
            if (!error.isEmpty())
                return error;
            const QJsonValue signature = field(part, QStringLiteral("thoughtSignature"));
            const QJsonObject call = field(part, QStringLiteral("functionCall")).toObject();
            const QJsonValue response = field(part, QStringLiteral("functionResponse"));
            // An empty functionCall object is treated as no call, so it needs neither a signature
            // nor a response.
            if (!call.isEmpty()) {
                // The message counts content blocks from 1, unlike the zero-based paths elsewhere:
                // a call in contents[1] is reported in "the 2. content block".
                const QString name = call.value(QLatin1String("name")).toString();
                // The first call of a step carries the signature; later parallel calls need none.
                if (turn.calls.isEmpty() && !signature.isString())
                    return QStringLiteral("Function call `%1` in the %2. content block is missing a `thought_signature`.").arg(name).arg(c + 1);
                turn.calls.append(name);
            }
            // Outside the call branch on purpose: any signature that is sent must verify,
            // including one on a later parallel call. It is verified together with the function
            // name, which is empty for a part that has no call.
            if (signature.isString() && !signatures.verify(signature.toString(), call.value(QLatin1String("name")).toString()))
                return QStringLiteral("Corrupted thought signature.");
            if (!response.isUndefined()) {
                // The inner response has to be a JSON object; a plain string or an array is
                // refused.
                if (!response.toObject().value(QLatin1String("response")).isObject())
                    return QStringLiteral("Invalid value at 'contents[%1].parts[%2].function_response.response' "
                                          "(type.googleapis.com/google.protobuf.Struct)").arg(c).arg(p);
                turn.responses.append(response.toObject().value(QLatin1String("name")).toString());
            }
        }
        turns.append(turn);
    }

    // Needs the complete list, since each turn is compared with the one before and the one after.
    // A user text, a call to "a" and a response from "a" pass; without the last entry the call
    // turn at i = 1 is refused.
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const Turn &turn = turns.at(i);
        // False for the first turn, which has nothing before it, so a conversation cannot open
        // with a response.
        const bool afterCalls = i > 0 && !turns.at(i - 1).calls.isEmpty();
        if (!turn.responses.isEmpty() && !afterCalls)
            return QStringLiteral("Please ensure that function response turn comes immediately after a function call turn.");
        if (turn.calls.isEmpty())
            continue;
        // The bounds test comes first and guards the at() call when the calls are in the last
        // turn.
        if (i + 1 >= turns.size() || turns.at(i + 1).responses.isEmpty())
            return QStringLiteral("Please ensure that function response turn comes immediately after a function call turn.");
        const Turn &next = turns.at(i + 1);
        if (next.responses.size() != turn.calls.size())
            return QStringLiteral("Please ensure that the number of function response parts is equal to the number of "
                                  "function call parts of the function call turn.");
        // Sorted copies make the order irrelevant but keep duplicates significant: calls b, a, a
        // match responses a, b, a, but not a, b, b.
        QStringList called = turn.calls;
        QStringList answered = next.responses;
        called.sort();
        answered.sort();
        if (called != answered)
            return QStringLiteral("Please ensure that the name of each function response part matches the name of a "
                                  "function call part of the function call turn.");
    }
    return {};
}

} // namespace tarvexa::sandbox::chat_model
