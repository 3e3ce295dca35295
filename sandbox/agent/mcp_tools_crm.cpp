// CRM tools over an in-sandbox CRM: contacts, companies and deals with properties, links between
// them and logged activities.

#include "agent/mcp_tool.h"
#include "agent/tool_fakes.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// These names serve as the schema's enum, as the argument of fieldsOf() and as the end of the
// storage key in records(). A new kind of record needs an entry here and a branch in both
// functions, since each treats an unmatched type as deals.
const QStringList kRecordTypes = {QStringLiteral("contacts"), QStringLiteral("companies"), QStringLiteral("deals")};

// The fixed list of property names a record may carry. The last return has no test of its own:
// whatever is neither "contacts" nor "companies" gets the deal fields, which relies on the
// schema's enum having let just the three known types through.
QStringList fieldsOf(const QString &type)
{
    if (type == QLatin1String("contacts"))
        return {QStringLiteral("firstname"), QStringLiteral("lastname"), QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("company")};
    if (type == QLatin1String("companies"))
        return {QStringLiteral("name"), QStringLiteral("domain"), QStringLiteral("city"), QStringLiteral("industry")};
    return {QStringLiteral("dealname"), QStringLiteral("amount"), QStringLiteral("dealstage"), QStringLiteral("closedate")};
}

// Gives a record its full shape, with empty associations and activities, so that stored records
// look alike whether they come from the starting rows or from hubspot_create_record.
QJsonObject record(const char *id, const QJsonObject &properties)
{
    return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("properties"), properties},
                       {QStringLiteral("associations"), QJsonArray()}, {QStringLiteral("activities"), QJsonArray()}};
}

// Each user has separate rows for each type, under keys such as "crm_contacts". The result is a
// reference to the stored rows, so what callers insert, change or remove there is what later calls
// see. The lambda supplies the starting rows and copies the type, so it does not depend on the
// caller's variable.
ToolFakes::Rows &records(const ToolCall &call, const QString &type)
{
    return call.fakes.rows(call.userId, QStringLiteral("crm_") + type, [type]() -> QList<QJsonObject> {
        if (type == QLatin1String("contacts"))
            return {record("c_anna", {{QStringLiteral("firstname"), QStringLiteral("Anna")}, {QStringLiteral("lastname"), QStringLiteral("Berg")},
                                      {QStringLiteral("email"), QStringLiteral("anna.berg@example.org")}, {QStringLiteral("company"), QStringLiteral("Nordlys AB")}}),
                    record("c_omar", {{QStringLiteral("firstname"), QStringLiteral("Omar")}, {QStringLiteral("lastname"), QStringLiteral("Haddad")},
                                      {QStringLiteral("email"), QStringLiteral("omar@example.com")}})};
        if (type == QLatin1String("companies"))
            return {record("co_nordlys", {{QStringLiteral("name"), QStringLiteral("Nordlys AB")}, {QStringLiteral("domain"), QStringLiteral("example.org")},
                                          {QStringLiteral("city"), QStringLiteral("Stockholm")}})};
        return {record("d_renewal", {{QStringLiteral("dealname"), QStringLiteral("Nordlys renewal")}, {QStringLiteral("amount"), QStringLiteral("48000")},
                                     {QStringLiteral("dealstage"), QStringLiteral("contractsent")}})};
    });
}

// Finds a record or throws a ToolError that names the type and id. The reference points into the
// stored rows: update(), associate() and logActivity() write through it and need no separate save.
// It must not be used after the record has been removed.
QJsonObject &requireRecord(const ToolCall &call, const QString &type, const QString &id)
{
    ToolFakes::Rows &rows = records(call, type);
    const auto it = rows.find(id);
    if (it == rows.end())
        throw ToolError(QStringLiteral("No %1 record with the id \"%2\"").arg(type, id));
    return it.value();
}

// Returns the "properties" argument if fieldsOf() knows each key, else throws at the first unknown
// one. For example, "city" passes for companies but is refused for contacts. Values are not looked
// at here; the schema declares them as strings.
QJsonObject checkedProperties(const ToolCall &call, const QString &type)
{
    const QJsonObject properties = call.object(QStringLiteral("properties"));
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!fieldsOf(type).contains(it.key()))
            throw ToolError(QStringLiteral("Unknown property \"%1\" for %2; see hubspot_available_fields").arg(it.key(), type));
    }
    return properties;
}

// Returns whole records in which at least one property value contains the query, ignoring case.
// Property names, ids, links and activities are not searched. "480" finds the deal whose amount is
// "48000", and "nordlys" among contacts finds Anna Berg through her company.
QJsonObject search(const ToolCall &call)
{
    const QString type = call.requiredText(QStringLiteral("object_type"));
    const QString query = call.text(QStringLiteral("query"));
    QJsonArray found;
    for (const QJsonObject &r : records(call, type)) {
        const QJsonObject p = r.value(QStringLiteral("properties")).toObject();
        // An empty query starts as a match, so the loop is skipped and the search lists all
        // records of the type.
        bool match = query.isEmpty();
        for (auto it = p.begin(); it != p.end() && !match; ++it)
            match = it.value().toString().contains(query, Qt::CaseInsensitive);
        if (match)
            found.append(r);
    }
    return success({{QStringLiteral("results"), found}, {QStringLiteral("total"), found.size()}});
}

// Merges the given properties into the stored ones: names that are not mentioned keep their
// values, and existing names are overwritten.
QJsonObject update(const ToolCall &call)
{
    const QString type = call.requiredText(QStringLiteral("object_type"));
    QJsonObject &r = requireRecord(call, type, call.requiredText(QStringLiteral("record_id")));
    QJsonObject p = r.value(QStringLiteral("properties")).toObject();
    // The check runs before anything is written, so one unknown name leaves the whole record as it
    // was.
    const QJsonObject changes = checkedProperties(call, type);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        p.insert(it.key(), it.value());
    r.insert(QStringLiteral("properties"), p);
    return success({{QStringLiteral("record"), r}});
}

// Stores the link on both records: the first gets the "to" reference and the second the "from"
// reference, so it can be followed from either side. Existing links are not compared, so linking
// the same pair again adds a second entry to each.
QJsonObject associate(const ToolCall &call)
{
    const QJsonObject from = call.object(QStringLiteral("from"));
    const QJsonObject to = call.object(QStringLiteral("to"));
    QJsonObject &a = requireRecord(call, from.value(QStringLiteral("object_type")).toString(), from.value(QStringLiteral("record_id")).toString());
    // Both records are looked up before either is changed, so a bad second id does not leave a
    // link on one side.
    QJsonObject &b = requireRecord(call, to.value(QStringLiteral("object_type")).toString(), to.value(QStringLiteral("record_id")).toString());
    QJsonArray links = a.value(QStringLiteral("associations")).toArray();
    links.append(to);
    a.insert(QStringLiteral("associations"), links);
    // This list is read after the first record was written. If both references name the same
    // record, it therefore already holds the first link and the write below keeps it.
    QJsonArray back = b.value(QStringLiteral("associations")).toArray();
    back.append(from);
    b.insert(QStringLiteral("associations"), back);
    return success({{QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
}

// Appends an activity to the record it concerns. The record is looked up first, so an unknown id
// throws before an activity id is drawn. The answer carries the new activity and the record's id
// rather than the whole record.
QJsonObject logActivity(const ToolCall &call)
{
    const QJsonObject target = call.object(QStringLiteral("record"));
    QJsonObject &r = requireRecord(call, target.value(QStringLiteral("object_type")).toString(), target.value(QStringLiteral("record_id")).toString());
    // A timestamp from the caller is stored as the text it came as; without one, the current UTC
    // time is written in ISO form.
    const QJsonObject activity{{QStringLiteral("id"), call.fakes.newId(QStringLiteral("act"))},
                               {QStringLiteral("type"), call.requiredText(QStringLiteral("activity_type"))},
                               {QStringLiteral("body"), call.text(QStringLiteral("body"))},
                               {QStringLiteral("timestamp"), call.text(QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
    QJsonArray activities = r.value(QStringLiteral("activities")).toArray();
    activities.append(activity);
    r.insert(QStringLiteral("activities"), activities);
    return success({{QStringLiteral("activity"), activity}, {QStringLiteral("record_id"), r.value(QStringLiteral("id"))}});
}

} // namespace

// The tool table pairs each schema with the function that relies on it. It reads kRecordTypes, an
// object set up during static initialization, so it must not be called before that is done.
QList<McpTool> crmTools()
{
    const QJsonObject type = string(QStringLiteral("Kind of record"), kRecordTypes);
    const QJsonObject recordId = string(QStringLiteral("The record's id"));
    // One reference schema serves both ends of a link and the target of an activity, so those
    // functions can read the same two keys from each.
    const QJsonObject reference = object({{QStringLiteral("object_type"), type}, {QStringLiteral("record_id"), recordId}},
                                         {QStringLiteral("object_type"), QStringLiteral("record_id")});
    // Written by hand because here the names are open and just the values have a type. An unknown
    // name thus gets as far as checkedProperties(), whose message points the model to
    // hubspot_available_fields.
    const QJsonObject properties{{QStringLiteral("type"), QStringLiteral("object")},
                                 {QStringLiteral("description"), QStringLiteral("Property values by name (see hubspot_available_fields)")},
                                 {QStringLiteral("additionalProperties"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}};
    return {
        {QStringLiteral("hubspot_search_record"), QStringLiteral("Search CRM records by any property."),
         object({{QStringLiteral("object_type"), type}, {QStringLiteral("query"), string(QStringLiteral("Text to find"))}}, {QStringLiteral("object_type")}), search},
        {QStringLiteral("hubspot_get_record"), QStringLiteral("Read one CRM record."),
         object({{QStringLiteral("object_type"), type}, {QStringLiteral("record_id"), recordId}}, {QStringLiteral("object_type"), QStringLiteral("record_id")}),
         [](const ToolCall &call) {
             // The answer holds the record with its properties, links and activities, since they
             // are stored in one object.
             return success({{QStringLiteral("record"), requireRecord(call, call.requiredText(QStringLiteral("object_type")), call.requiredText(QStringLiteral("record_id")))}});
         }},
        {QStringLiteral("hubspot_available_fields"), QStringLiteral("The properties a kind of record has."), object({{QStringLiteral("object_type"), type}}, {QStringLiteral("object_type")}),
         [](const ToolCall &call) { return success({{QStringLiteral("fields"), QJsonArray::fromStringList(fieldsOf(call.text(QStringLiteral("object_type"))))}}); }},
        {QStringLiteral("hubspot_create_record"), QStringLiteral("Create a CRM record."),
         object({{QStringLiteral("object_type"), type}, {QStringLiteral("properties"), properties}}, {QStringLiteral("object_type"), QStringLiteral("properties")}),
         [](const ToolCall &call) {
             const QString kind = call.requiredText(QStringLiteral("object_type"));
             // The properties are checked while the record is being built, so a bad name throws
             // before an id is drawn or a row stored. The empty id is a placeholder until the next
             // statement.
             QJsonObject r = record("", checkedProperties(call, kind));
             // The first two letters go to newId(): "co" for both contacts and companies, "de" for
             // deals. That text therefore does not tell a contact from a company.
             r.insert(QStringLiteral("id"), call.fakes.newId(kind.left(2)));
             records(call, kind).insert(r.value(QStringLiteral("id")).toString(), r);
             return success({{QStringLiteral("record"), r}});
         }},
        {QStringLiteral("hubspot_update_record"), QStringLiteral("Change a CRM record's properties."),
         object({{QStringLiteral("object_type"), type}, {QStringLiteral("record_id"), recordId}, {QStringLiteral("properties"), properties}},
                {QStringLiteral("object_type"), QStringLiteral("record_id"), QStringLiteral("properties")}),
         update},
        {QStringLiteral("hubspot_delete_record"), QStringLiteral("Delete a CRM record."),
         object({{QStringLiteral("object_type"), type}, {QStringLiteral("record_id"), recordId}}, {QStringLiteral("object_type"), QStringLiteral("record_id")}),
         [](const ToolCall &call) {
             const QString kind = call.requiredText(QStringLiteral("object_type"));
             // The id is copied out of the record before remove() destroys it, because the answer
             // still needs it. An id that does not exist throws here instead of being reported as
             // deleted.
             const QString id = requireRecord(call, kind, call.requiredText(QStringLiteral("record_id"))).value(QStringLiteral("id")).toString();
             records(call, kind).remove(id);
             return success({{QStringLiteral("deleted_record_id"), id}});
         }},
        {QStringLiteral("hubspot_associate_records"), QStringLiteral("Link two CRM records."),
         object({{QStringLiteral("from"), reference}, {QStringLiteral("to"), reference}}, {QStringLiteral("from"), QStringLiteral("to")}), associate},
        {QStringLiteral("hubspot_log_activity"), QStringLiteral("Log a note, call, e-mail or meeting on a record."),
         object({{QStringLiteral("record"), reference},
                 {QStringLiteral("activity_type"), string(QStringLiteral("Kind of activity"), {QStringLiteral("note"), QStringLiteral("call"), QStringLiteral("email"), QStringLiteral("meeting")})},
                 {QStringLiteral("body"), string(QStringLiteral("What happened"))},
                 {QStringLiteral("timestamp"), dateTime(QStringLiteral("When (default now)"))}},
                {QStringLiteral("record"), QStringLiteral("activity_type")}),
         logActivity},
        {QStringLiteral("hubspot_sync_fields"), QStringLiteral("Refresh the known properties of a kind of record."),
         object({{QStringLiteral("object_type"), type}}, {QStringLiteral("object_type")}),
         [](const ToolCall &call) {
             // Returns the same fixed list as hubspot_available_fields, together with the type; no
             // stored record changes.
             const QString kind = call.requiredText(QStringLiteral("object_type"));
             return success({{QStringLiteral("object_type"), kind}, {QStringLiteral("fields"), QJsonArray::fromStringList(fieldsOf(kind))}});
         }},
    };
}

} // namespace tarvexa::sandbox
