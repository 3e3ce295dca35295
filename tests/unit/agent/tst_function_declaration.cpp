/*
 * Checks how tool descriptions with JSON schemas are turned into function declarations for a
 * model. The schema rows feed convertSchema() alone, the declaration rows run a whole tool through
 * declarationFromTool(), and a last test covers a list of tools. Inputs and results are JSON text:
 * parse() reads the input and compact() writes the result, which is compared byte for byte. The
 * two tables differ on purpose at the root, where a schema that is no object is left out instead
 * of becoming a string.
 */
#include "services/agent/function_declaration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvexa::agent;

namespace {

// The text "null" becomes [null] and at(0) takes the null back out. Malformed text gives an
// undefined value, not an error, so a typing mistake in a row shows up only as a wrong result.
QJsonValue parse(const QByteArray &text)
{
    // Wrapped so that scalars parse too.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

QByteArray compact(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so expected texts must list them alphabetically, as in
    // description, enum, items, properties, required, type, and without spaces.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestFunctionDeclaration : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void schema_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QByteArray>("expected");
        // Anything without a usable type falls back to STRING, be it a scalar, null or an empty
        // object.
        QTest::newRow("not an object") << QByteArray("\"text\"") << QByteArray(R"({"type":"STRING"})");
        QTest::newRow("null") << QByteArray("null") << QByteArray(R"({"type":"STRING"})");
        QTest::newRow("empty") << QByteArray("{}") << QByteArray(R"({"type":"STRING"})");
        // Integers and numbers share NUMBER. The description survives, while limits such as
        // minimum are dropped.
        QTest::newRow("integer") << QByteArray(R"({"type":"integer","minimum":1,"description":"how many"})")
                                 << QByteArray(R"({"description":"how many","type":"NUMBER"})");
        QTest::newRow("number") << QByteArray(R"({"type":"number"})") << QByteArray(R"({"type":"NUMBER"})");
        QTest::newRow("boolean") << QByteArray(R"({"type":"boolean","default":false})")
                                 << QByteArray(R"({"type":"BOOLEAN"})");
        QTest::newRow("string enum") << QByteArray(R"({"type":"string","enum":["a","b"],"format":"x"})")
                                     << QByteArray(R"({"enum":["a","b"],"type":"STRING"})");
        // The enum is kept only beside an explicit string type; here the fallback to STRING loses
        // it.
        QTest::newRow("typeless enum") << QByteArray(R"({"enum":["a","b"]})") << QByteArray(R"({"type":"STRING"})");
        // Alternatives are not looked into: the result is STRING because the node itself has no
        // type, not because string comes first. The anyOf row shows it, with a number as its sole
        // choice.
        QTest::newRow("oneOf") << QByteArray(R"({"oneOf":[{"type":"string"},{"type":"integer"}],"description":"id"})")
                               << QByteArray(R"({"description":"id","type":"STRING"})");
        QTest::newRow("anyOf") << QByteArray(R"({"anyOf":[{"type":"number"}]})") << QByteArray(R"({"type":"STRING"})");
        QTest::newRow("null type") << QByteArray(R"({"type":"null"})") << QByteArray(R"({"type":"STRING"})");
        QTest::newRow("array without items") << QByteArray(R"({"type":"array","minItems":1})")
                                             << QByteArray(R"({"type":"ARRAY"})");
        // Conversion goes down through items and properties: the inner id turns from integer to
        // NUMBER. required is copied, additionalProperties is not.
        QTest::newRow("array of objects")
            << QByteArray(R"({"type":"array","items":{"type":"object","properties":{"id":{"type":"integer"}},"required":["id"],"additionalProperties":false}})")
            << QByteArray(R"({"items":{"properties":{"id":{"type":"NUMBER"}},"required":["id"],"type":"OBJECT"},"type":"ARRAY"})");
        // In the expected text tags comes before when, and allDay before start, because property
        // names are sorted as well.
        QTest::newRow("nested object")
            << QByteArray(R"({"type":"object","$schema":"x","description":"d","properties":{"when":{"type":"object","properties":{"start":{"type":"string","format":"date-time"},"allDay":{"type":"boolean"}}},"tags":{"type":"array","items":{"type":"string","enum":["x","y"]}}}})")
            << QByteArray(R"({"description":"d","properties":{"tags":{"items":{"enum":["x","y"],"type":"STRING"},"type":"ARRAY"},"when":{"properties":{"allDay":{"type":"BOOLEAN"},"start":{"type":"STRING"}},"type":"OBJECT"}},"type":"OBJECT"})");
        // An empty required list is carried over, but no empty properties object is made up.
        QTest::newRow("object without properties") << QByteArray(R"({"type":"object","required":[]})")
                                                   << QByteArray(R"({"required":[],"type":"OBJECT"})");
        // Below the root a typeless node with properties stays text, as everywhere below the root.
        QTest::newRow("typeless with properties") << QByteArray(R"({"properties":{"a":{"type":"string"}}})")
                                                  << QByteArray(R"({"type":"STRING"})");
    }

    void schema()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QByteArray, expected);
        QCOMPARE(compact(convertSchema(parse(schema))), expected);
    }

    // The root must be an OBJECT schema or absent: the model refuses anything else, and with it
    // the whole request.
    void declaration_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QByteArray>("expected");
        // inputSchema comes out as parameters, and the nested rules match those of the schema
        // table: the oneOf of board becomes STRING.
        QTest::newRow("object root")
            << QByteArray(R"({"name":"move_emails","description":"Move","inputSchema":{"type":"object","properties":{"ids":{"type":"array","items":{"type":"integer"}},"board":{"oneOf":[{"type":"string"},{"type":"integer"}]}},"required":["ids"]}})")
            << QByteArray(R"({"description":"Move","name":"move_emails","parameters":{"properties":{"board":{"type":"STRING"},"ids":{"items":{"type":"NUMBER"},"type":"ARRAY"}},"required":["ids"],"type":"OBJECT"}})");
        // A missing description becomes an empty string, whereas missing parameters leave no key
        // at all.
        QTest::newRow("no schema") << QByteArray(R"({"name":"get_all_boards"})")
                                   << QByteArray(R"({"description":"","name":"get_all_boards"})");
        QTest::newRow("empty schema") << QByteArray(R"({"name":"t","description":"x","inputSchema":{}})")
                                      << QByteArray(R"({"description":"x","name":"t"})");
        // At the root, properties without a type are enough to make an OBJECT. The same shape
        // given to convertSchema() directly yields STRING, as the last schema row shows.
        QTest::newRow("typeless root with properties")
            << QByteArray(R"({"name":"t","inputSchema":{"properties":{"q":{"type":"string"}},"required":["q"]}})")
            << QByteArray(R"({"description":"","name":"t","parameters":{"properties":{"q":{"type":"STRING"}},"required":["q"],"type":"OBJECT"}})");
        QTest::newRow("string root") << QByteArray(R"({"name":"t","inputSchema":{"type":"string"}})")
                                     << QByteArray(R"({"description":"","name":"t"})");
        // An object among the alternatives does not help: the root has no type or properties of
        // its own, so parameters is left out.
        QTest::newRow("oneOf root") << QByteArray(R"({"name":"t","inputSchema":{"oneOf":[{"type":"object"}]}})")
                                    << QByteArray(R"({"description":"","name":"t"})");
    }

    void declaration()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QByteArray, expected);
        QCOMPARE(compact(declarationFromTool(parse(tool).toObject()).toJson()), expected);
    }

    void keepsServerOrder()
    {
        // The names are out of alphabetical order on purpose, so sorting anywhere on the way would
        // give a, b, c and fail. Arrays keep their order, unlike the keys of an object.
        const QJsonArray tools = parse(R"([{"name":"b"},{"name":"a"},{"name":"c"}])").toArray();
        const QJsonArray json = declarationsToJson(declarationsFromTools(tools));
        QStringList names;
        for (const QJsonValue &d : json)
            names.append(d.toObject().value(QLatin1String("name")).toString());
        QCOMPARE(names, QStringList({"b", "a", "c"}));
    }
};

// Runs on a core application without a window system, which is enough because the code under test
// handles only JSON.
QTEST_GUILESS_MAIN(TestFunctionDeclaration)
#include "tst_function_declaration.moc"
