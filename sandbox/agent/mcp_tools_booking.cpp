// Hospitality booking tools over an in-sandbox booking platform: one site with three kinds of
// accommodation, guest groups, nightly prices and bookings.

#include "agent/mcp_tool.h"
#include "agent/tool_fakes.h"

#include <QDate>
#include <QJsonArray>

namespace tarvexa::sandbox {

namespace {

using namespace schema;

// One row of the price list. The nightly price is for the whole unit, whatever the number of
// guests.
struct Accommodation
{
    const char *id;
    const char *name;
    int capacity;
    int nightly; // SEK
};

// The groupings tool lists this table and accommodation() searches it, so an id a client reads
// there is one it can book with.
const Accommodation kAccommodations[] = {
    {"acc_cabin", "Lakeside cabin", 4, 1450},
    {"acc_room", "Double room", 2, 990},
    {"acc_pitch", "Caravan pitch", 6, 420},
};

// Returns a pointer into the static table and throws for an unknown id, so callers never get null
// and need not test for it.
const Accommodation *accommodation(const QString &id)
{
    for (const Accommodation &a : kAccommodations) {
        if (id == QLatin1String(a.id))
            return &a;
    }
    throw ToolError(QStringLiteral("No accommodation type \"%1\"; see lyra_get_accommodation_type_and_guest_groupings").arg(id));
}

// A stay that has passed the checks in stay(): the departure is after the arrival, type is not
// null and guests lies between 1 and the type's capacity.
struct Stay
{
    QDate arrival;
    QDate departure;
    const Accommodation *type;
    int guests;
    int price;
};

// Turns the arguments into a checked Stay or throws. It changes no stored data, so callers can run
// it before they write and leave everything as it was when it fails.
Stay stay(const ToolCall &call)
{
    Stay s;
    s.arrival = QDate::fromString(call.requiredText(QStringLiteral("arrival")), Qt::ISODate);
    s.departure = QDate::fromString(call.requiredText(QStringLiteral("departure")), Qt::ISODate);
    // Text that is no real date, such as 2025-02-30, parses to an invalid QDate and is caught
    // here. Equal dates are refused as well, so a stay has at least one night.
    if (!s.arrival.isValid() || !s.departure.isValid() || s.departure <= s.arrival)
        throw ToolError(QStringLiteral("arrival and departure must be dates (YYYY-MM-DD), departure after arrival"));
    s.type = accommodation(call.requiredText(QStringLiteral("accommodation_type_id")));
    s.guests = 0;
    // All groups weigh the same against the capacity, infants included: two adults and one child
    // make 3, which fits the cabin (4) but not the double room (2).
    for (const QJsonValue &g : call.arguments.value(QStringLiteral("guests")).toArray())
        s.guests += g.toObject().value(QStringLiteral("count")).toInt();
    if (s.guests < 1 || s.guests > s.type->capacity)
        throw ToolError(QStringLiteral("%1 takes 1 to %2 guests").arg(QString::fromLatin1(s.type->name)).arg(s.type->capacity));
    // The day of departure is not paid for: 1 to 4 June is three nights, so the cabin costs 3 *
    // 1450 = 4350.
    s.price = int(s.arrival.daysTo(s.departure)) * s.type->nightly;
    return s;
}

// The rows are asked for by the caller's user id and start out empty. The reference leads to the
// stored rows, so what lyra_create_booking inserts through it is there for later calls.
ToolFakes::Rows &bookings(const ToolCall &call)
{
    return call.fakes.rows(call.userId, QStringLiteral("bookings"), [] { return QList<QJsonObject>{}; });
}

// Gives the stored booking itself, not a copy: writing to the result changes what later calls
// read. A blank or unknown id throws, so the reference is always to an existing row.
QJsonObject &requireBooking(const ToolCall &call)
{
    ToolFakes::Rows &rows = bookings(call);
    const auto it = rows.find(call.requiredText(QStringLiteral("booking_id")));
    if (it == rows.end())
        throw ToolError(QStringLiteral("No booking with the id \"%1\"").arg(call.text(QStringLiteral("booking_id"))));
    return it.value();
}

// The result is both the answer and the form in which a booking is stored. The availability check
// reads the dates and accommodation_type_id back from stored rows, so these keys and formats must
// change in both places. Guests are echoed as sent, while the price is the calculated one.
QJsonObject stayJson(const ToolCall &call, const Stay &s)
{
    return QJsonObject{{QStringLiteral("arrival"), s.arrival.toString(Qt::ISODate)}, {QStringLiteral("departure"), s.departure.toString(Qt::ISODate)},
                       {QStringLiteral("accommodation_type_id"), QString::fromLatin1(s.type->id)},
                       {QStringLiteral("guests"), call.arguments.value(QStringLiteral("guests"))},
                       {QStringLiteral("total_price"), s.price}, {QStringLiteral("currency"), QStringLiteral("SEK")}};
}

// Only describes the properties; which of them are required is set by the lists in bookingTools().
// The limit of 1 to 20 applies to each group, and the total is held against the capacity in
// stay().
QJsonObject stayProperties(bool forUpdate)
{
    QJsonObject p{{QStringLiteral("arrival"), string(QStringLiteral("Arrival date, YYYY-MM-DD"))},
                  {QStringLiteral("departure"), string(QStringLiteral("Departure date, YYYY-MM-DD"))},
                  {QStringLiteral("accommodation_type_id"), string(QStringLiteral("From lyra_get_accommodation_type_and_guest_groupings"))},
                  {QStringLiteral("guests"), array(object({{QStringLiteral("group_id"), string(QStringLiteral("Guest group"), {QStringLiteral("adults"), QStringLiteral("children"), QStringLiteral("infants")})},
                                                           {QStringLiteral("count"), integer(QStringLiteral("How many"), 1, 20)}},
                                                          {QStringLiteral("group_id"), QStringLiteral("count")}),
                                                   QStringLiteral("Guests by group"), 1)}};
    if (forUpdate)
        p.insert(QStringLiteral("booking_id"), string(QStringLiteral("The booking's id")));
    return p;
}

} // namespace

QList<McpTool> bookingTools()
{
    // stay() cannot work without any of these four, so checking, creating and updating all require
    // them. An update therefore sends the whole stay, even to change one date.
    const QStringList stayKeys{QStringLiteral("arrival"), QStringLiteral("departure"), QStringLiteral("accommodation_type_id"), QStringLiteral("guests")};
    // A copy that also takes the guest, so the price check and the update do not offer that
    // property. The phone number is the one optional part of it.
    QJsonObject createProperties = stayProperties(false);
    createProperties.insert(QStringLiteral("guest"), object({{QStringLiteral("name"), string(QStringLiteral("Full name"))},
                                                             {QStringLiteral("email"), string(QStringLiteral("Address"))},
                                                             {QStringLiteral("phone"), string(QStringLiteral("Phone number"))}},
                                                            {QStringLiteral("name"), QStringLiteral("email")}, QStringLiteral("Who books")));
    return {
        {QStringLiteral("lyra_get_information_about_site"), QStringLiteral("Facts about the booking site: address, check-in and check-out times."), object({}),
         [](const ToolCall &) {
             return success({{QStringLiteral("site"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sjöviken Camping & Stugor")},
                                                                 {QStringLiteral("address"), QStringLiteral("Sjövägen 4, 123 45 Sjöviken")},
                                                                 {QStringLiteral("check_in"), QStringLiteral("15:00")}, {QStringLiteral("check_out"), QStringLiteral("11:00")}}}});
         }},
        {QStringLiteral("lyra_get_accommodation_type_and_guest_groupings"), QStringLiteral("The kinds of accommodation and the guest groups."), object({}),
         [](const ToolCall &) {
             QJsonArray types;
             for (const Accommodation &a : kAccommodations)
                 types.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(a.id)}, {QStringLiteral("name"), QString::fromLatin1(a.name)},
                                          {QStringLiteral("capacity"), a.capacity}, {QStringLiteral("nightly_price"), a.nightly}});
             return success({{QStringLiteral("accommodation_types"), types},
                             {QStringLiteral("guest_groups"), QJsonArray{QStringLiteral("adults"), QStringLiteral("children"), QStringLiteral("infants")}}});
         }},
        {QStringLiteral("lyra_date_and_price_check"), QStringLiteral("Check availability and the price of a stay."), object(stayProperties(false), stayKeys),
         [](const ToolCall &call) {
             const Stay s = stay(call);
             bool free = true;
             for (const QJsonObject &b : bookings(call)) {
                 // A booking clashes when it is of the same type, arrives before the new departure
                 // and departs after the new arrival. Both comparisons are strict, so units can
                 // change hands on one day: a booking for 1 to 4 June leaves 4 to 6 June free,
                 // because 4 is not after 4.
                 free = free && !(b.value(QStringLiteral("accommodation_type_id")).toString() == QLatin1String(s.type->id)
                                  && QDate::fromString(b.value(QStringLiteral("arrival")).toString(), Qt::ISODate) < s.departure
                                  && QDate::fromString(b.value(QStringLiteral("departure")).toString(), Qt::ISODate) > s.arrival);
             }
             QJsonObject result = stayJson(call, s);
             result.insert(QStringLiteral("available"), free);
             return success(result);
         }},
        {QStringLiteral("lyra_create_booking"), QStringLiteral("Book a stay."), object(createProperties, stayKeys + QStringList{QStringLiteral("guest")}),
         [](const ToolCall &call) {
             // stay() throws on a bad request before an id is drawn or a row is written.
             QJsonObject booking = stayJson(call, stay(call));
             booking.insert(QStringLiteral("id"), call.fakes.newId(QStringLiteral("bkg")));
             booking.insert(QStringLiteral("guest"), call.object(QStringLiteral("guest")));
             booking.insert(QStringLiteral("state"), QStringLiteral("confirmed"));
             // The row's key has to equal the "id" inside it, as requireBooking() finds bookings
             // by key.
             bookings(call).insert(booking.value(QStringLiteral("id")).toString(), booking);
             return success({{QStringLiteral("booking"), booking}});
         }},
        {QStringLiteral("lyra_get_booking"), QStringLiteral("Read a booking."),
         object({{QStringLiteral("booking_id"), string(QStringLiteral("The booking's id"))}}, {QStringLiteral("booking_id")}),
         [](const ToolCall &call) { return success({{QStringLiteral("booking"), requireBooking(call)}}); }},
        {QStringLiteral("lyra_update_booking"), QStringLiteral("Change a booking's dates, accommodation or guests."),
         object(stayProperties(true), stayKeys + QStringList{QStringLiteral("booking_id")}),
         [](const ToolCall &call) {
             // The order matters: an unknown booking is refused first, then a bad stay throws
             // before the loop writes through the reference, so a failed update leaves the booking
             // untouched.
             QJsonObject &booking = requireBooking(call);
             const QJsonObject changed = stayJson(call, stay(call));
             // Replaces just the keys that stayJson() makes, with a newly calculated price among
             // them. The id, guest and state are not in that set and keep their values.
             for (auto it = changed.begin(); it != changed.end(); ++it)
                 booking.insert(it.key(), it.value());
             return success({{QStringLiteral("booking"), booking}});
         }},
    };
}

} // namespace tarvexa::sandbox
