// Calendar tools over an in-sandbox calendar service: two calendars and a few events near today.

#include "agent/mcp_tool.h"
#include "agent/tool_fakes.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// A full hour in UTC, counted in days from today, written like 2025-06-02T08:00:00Z. The hour has
// to stay within 0 to 23, because QTime has no hour 24; an event built with this must therefore
// end on the day it starts.
QString at(int days, int hour)
{
    QDateTime t(QDate::currentDate().addDays(days), QTime(hour, 0), Qt::UTC);
    return t.toString(Qt::ISODate);
}

QList<QJsonObject> initialCalendars()
{
    return {QJsonObject{{QStringLiteral("id"), QStringLiteral("primary")}, {QStringLiteral("summary"), QStringLiteral("Work")}, {QStringLiteral("primary"), true}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("family")}, {QStringLiteral("summary"), QStringLiteral("Family")}, {QStringLiteral("primary"), false}}};
}

// The dates are worked out when this runs, so the events lie one to three days ahead of that day.
// The review, for example, is two days ahead from 13:00, and its length of 2 hours gives an end at
// 15:00.
QList<QJsonObject> initialEvents()
{
    auto event = [](const char *id, const char *summary, int day, int hour, int hours, const char *calendar) {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("calendar_id"), QString::fromLatin1(calendar)},
                           {QStringLiteral("summary"), QString::fromLatin1(summary)}, {QStringLiteral("start"), at(day, hour)},
                           {QStringLiteral("end"), at(day, hour + hours)}, {QStringLiteral("attendees"), QJsonArray()},
                           {QStringLiteral("location"), QString()}, {QStringLiteral("description"), QString()}};
    };
    return {event("evt_standup", "Team stand-up", 1, 8, 1, "primary"), event("evt_review", "Quarterly review", 2, 13, 2, "primary"),
            event("evt_dinner", "Family dinner", 3, 17, 2, "family")};
}

// Every event tool gets its rows here, with the same name and the same starting events, so they
// all work on one list for each user.
ToolFakes::Rows &events(const ToolCall &call)
{
    return call.fakes.rows(call.userId, QStringLiteral("events"), initialEvents);
}

// Returns the stored event, so a change made through the result lasts. A blank or unknown id
// throws instead of giving an empty event.
QJsonObject &requireEvent(const ToolCall &call)
{
    ToolFakes::Rows &rows = events(call);
    const auto it = rows.find(call.requiredText(QStringLiteral("event_id")));
    if (it == rows.end())
        throw ToolError(QStringLiteral("No event with the id \"%1\"").arg(call.text(QStringLiteral("event_id"))));
    return it.value();
}

// Empty or unreadable text gives an invalid QDateTime, which the search tools below take as "no
// limit given". Text without an offset or Z is read as local time.
QDateTime time(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Copies only the fields that were sent, which lets one function serve both a new event and a
// partial update. It writes before it checks, so callers pass a copy and store it only when this
// returns.
void applyFields(const ToolCall &call, QJsonObject &event)
{
    for (const char *key : {"summary", "start", "end", "location", "description"}) {
        if (call.arguments.contains(QLatin1String(key)))
            event.insert(QLatin1String(key), call.arguments.value(QLatin1String(key)));
    }
    if (call.arguments.contains(QLatin1String("attendees")))
        event.insert(QStringLiteral("attendees"), call.arguments.value(QLatin1String("attendees")));
    // Tests the merged event, not just the arguments: moving only the start past the old end is
    // refused. The values are compared as instants, so 10:00+02:00 counts as 08:00Z.
    if (time(event.value(QStringLiteral("end")).toString()) <= time(event.value(QStringLiteral("start")).toString()))
        throw ToolError(QStringLiteral("end must be after start"));
}

QJsonObject listEvents(const ToolCall &call)
{
    const QString calendar = call.text(QStringLiteral("calendar_id"));
    const QDateTime from = time(call.text(QStringLiteral("time_min")));
    const QDateTime to = time(call.text(QStringLiteral("time_max")));
    const QString query = call.text(QStringLiteral("query"));
    QJsonArray found;
    for (const QJsonObject &e : events(call)) {
        const QDateTime start = time(e.value(QStringLiteral("start")).toString());
        // Only the start decides, with time_min included and time_max excluded: an event at 13:00
        // is listed for a range from 13:00 but not for one until 13:00. An absent filter lets
        // everything through.
        if ((!calendar.isEmpty() && e.value(QStringLiteral("calendar_id")).toString() != calendar) || (from.isValid() && start < from)
            || (to.isValid() && start >= to) || (!query.isEmpty() && !e.value(QStringLiteral("summary")).toString().contains(query, Qt::CaseInsensitive)))
            continue;
        found.append(e);
    }
    return success({{QStringLiteral("events"), found}, {QStringLiteral("count"), found.size()}});
}

QJsonObject createEvent(const ToolCall &call)
{
    // The calendar is set here because applyFields() does not copy calendar_id; this is also why
    // an update cannot move an event to another calendar.
    QJsonObject event{{QStringLiteral("id"), call.fakes.newId(QStringLiteral("evt"))},
                      {QStringLiteral("calendar_id"), call.text(QStringLiteral("calendar_id"), QStringLiteral("primary"))}};
    // Throws for a bad time range before the insert, so a refused event is never stored.
    applyFields(call, event);
    events(call).insert(event.value(QStringLiteral("id")).toString(), event);
    return success({{QStringLiteral("event"), event}});
}

// Tries a slot every half hour and collects the first five that fit. Neighbouring results may
// overlap: on an empty morning, 60 minutes gives 08:00 to 09:00, then 08:30 to 09:30.
QJsonObject findFreeTime(const ToolCall &call)
{
    const qint64 minutes = call.integer(QStringLiteral("duration_minutes"), 60);
    QDateTime slot = time(call.text(QStringLiteral("time_min")));
    if (!slot.isValid())
        slot = QDateTime(QDate::currentDate().addDays(1), QTime(8, 0), Qt::UTC);
    // Without a readable time_max the search covers seven days from the first slot. This is fixed
    // before the loop moves the slot on.
    const QDateTime until = time(call.text(QStringLiteral("time_max"))).isValid() ? time(call.text(QStringLiteral("time_max"))) : slot.addDays(7);
    QJsonArray free;
    while (slot.addSecs(minutes * 60) <= until && free.size() < 5) {
        const QDateTime end = slot.addSecs(minutes * 60);
        // A slot may end at 17:00 exactly. The date is compared as well because an end past
        // midnight has an early clock time: 23:30 plus 60 minutes is 00:30, which is not after
        // 17:00.
        bool busy = slot.time().hour() < 8 || end.time() > QTime(17, 0) || end.date() != slot.date();
        // Events of all the user's calendars block a slot. The comparisons are strict, so an event
        // that ends at 09:00 leaves a slot starting at 09:00 free.
        for (const QJsonObject &e : events(call))
            busy = busy || (time(e.value(QStringLiteral("start")).toString()) < end && time(e.value(QStringLiteral("end")).toString()) > slot);
        if (!busy)
            free.append(QJsonObject{{QStringLiteral("start"), slot.toString(Qt::ISODate)}, {QStringLiteral("end"), end.toString(Qt::ISODate)}});
        // The step is the same after a free and a busy slot and counts from the first slot: a
        // search from 08:10 goes on with 08:40, not 08:30.
        slot = slot.addSecs(30 * 60);
    }
    return success({{QStringLiteral("free_slots"), free}});
}

// The fields shared by creating and updating. A property added here takes effect only if
// applyFields() copies it too.
QJsonObject eventFields(bool creating)
{
    QJsonObject properties{
        {QStringLiteral("summary"), string(QStringLiteral("Title"))},
        {QStringLiteral("start"), dateTime(QStringLiteral("Start, ISO 8601"))},
        {QStringLiteral("end"), dateTime(QStringLiteral("End, ISO 8601"))},
        {QStringLiteral("location"), string(QStringLiteral("Place"))},
        {QStringLiteral("description"), string(QStringLiteral("Notes"))},
        {QStringLiteral("attendees"), array(object({{QStringLiteral("email"), string(QStringLiteral("Address"))},
                                                    {QStringLiteral("optional"), boolean(QStringLiteral("Attendance optional"))}},
                                                   {QStringLiteral("email")}),
                                            QStringLiteral("Guests"))},
    };
    if (creating)
        properties.insert(QStringLiteral("calendar_id"), string(QStringLiteral("Calendar (default primary)")));
    else
        properties.insert(QStringLiteral("event_id"), string(QStringLiteral("The event's id")));
    return properties;
}

} // namespace

QList<McpTool> calendarTools()
{
    const QJsonObject eventId{{QStringLiteral("event_id"), string(QStringLiteral("The event's id"))}};
    return {
        {QStringLiteral("gcal_list_calendars"), QStringLiteral("List the user's calendars."), object({}),
         [](const ToolCall &call) {
             QJsonArray list;
             for (const QJsonObject &c : call.fakes.rows(call.userId, QStringLiteral("calendars"), initialCalendars))
                 list.append(c);
             return success({{QStringLiteral("calendars"), list}});
         }},
        {QStringLiteral("gcal_list_events"), QStringLiteral("List calendar events in a time range."),
         object({{QStringLiteral("calendar_id"), string(QStringLiteral("Only this calendar"))},
                 {QStringLiteral("time_min"), dateTime(QStringLiteral("From"))},
                 {QStringLiteral("time_max"), dateTime(QStringLiteral("Until"))},
                 {QStringLiteral("query"), string(QStringLiteral("Words in the title"))}}),
         listEvents},
        {QStringLiteral("gcal_get_event"), QStringLiteral("Read one event."), object(eventId, {QStringLiteral("event_id")}),
         [](const ToolCall &call) { return success({{QStringLiteral("event"), requireEvent(call)}}); }},
        {QStringLiteral("gcal_create_event"), QStringLiteral("Create a calendar event."),
         object(eventFields(true), {QStringLiteral("summary"), QStringLiteral("start"), QStringLiteral("end")}), createEvent},
        {QStringLiteral("gcal_update_event"), QStringLiteral("Change an event's fields."), object(eventFields(false), {QStringLiteral("event_id")}),
         [](const ToolCall &call) {
             QJsonObject &event = requireEvent(call);
             // applyFields() may throw after it has changed some fields. Working on a copy and
             // assigning it afterwards keeps the stored event whole when that happens.
             QJsonObject changed = event;
             applyFields(call, changed);
             event = changed;
             return success({{QStringLiteral("event"), event}});
         }},
        {QStringLiteral("gcal_delete_event"), QStringLiteral("Delete an event."), object(eventId, {QStringLiteral("event_id")}),
         [](const ToolCall &call) {
             // The id is copied out before the removal, since the reference from requireEvent()
             // ends with the row. It also makes an unknown id an error instead of a deletion that
             // does nothing.
             const QString id = requireEvent(call).value(QStringLiteral("id")).toString();
             events(call).remove(id);
             return success({{QStringLiteral("deleted_event_id"), id}});
         }},
        {QStringLiteral("gcal_find_free_time"), QStringLiteral("Find free slots between 08:00 and 17:00 UTC."),
         object({{QStringLiteral("duration_minutes"), integer(QStringLiteral("Length of the slot"), 15, 480)},
                 {QStringLiteral("time_min"), dateTime(QStringLiteral("From"))},
                 {QStringLiteral("time_max"), dateTime(QStringLiteral("Until"))}},
                {QStringLiteral("duration_minutes")}),
         findFreeTime},
    };
}

} // namespace tarvexa::sandbox
