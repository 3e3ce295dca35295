/*
 * Turns one JSON row into an Email and back, walking the shared field list so that reading and
 * writing agree on column names. Reading ends by deriving the message time; writing lays down the
 * named columns first and then the leftovers of the received row.
 */
#include "services/data/email.h"

#include "services/data/email_fields.h"

#include <QDateTime>

namespace tarvexa::data {

qint64 messageTime(const std::optional<qint64> &internalDate, const QString &date)
{
    if (internalDate)
        return *internalDate;
    if (date.isEmpty())
        return 0;
    // RFC 2822 is tried only after ISO 8601 fails: "Thu, 01 Jan 1970 00:00:01 +0000" gives 1000,
    // and text that neither form accepts gives 0.
    QDateTime parsed = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(date, Qt::RFC2822Date);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
}

QString standardEmailColumns()
{
    return QStringLiteral(
        "id,provider_message_id,thread_id,subject,snippet,from_email,from_name,to_emails,"
        "cc_emails,bcc_emails,date,internal_date,labels,is_read_server,is_read_internal,"
        "is_starred,is_inbox,is_draft,is_sent,created_internal,in_reply_to,has_attachments,"
        "attachment_count,attachments,synced_at,board_id,board_position,user_id,provider,"
        "send_status,send_error,send_attempted_at");
}

Email Email::fromJson(const QJsonObject &row)
{
    using namespace email_fields;
    Email e;
    for (int i = 0; i < Count; ++i) {
        const Field field = Field(i);
        const QJsonValue value = row.value(name(field));
        if (field == Attachments)
            e.attachments = value.toArray();
        else if (QStringList *list = textList(e, field))
            *list = lenient::textList(value);
        else
            set(e, field, lenient::scalar(value));
    }
    // Must follow the loop, since the time is derived from internalDate and date.
    finish(e);
    e.raw = row;
    return e;
}

QJsonObject Email::toJson() const
{
    using namespace email_fields;
    QJsonObject row;
    for (int i = 0; i < Count; ++i)
        row.insert(name(Field(i)), get(*this, Field(i)));
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        // A column Email names is skipped, or its received value would overwrite the member's
        // current one.
        if (find(QLatin1StringView(it.key().toLatin1())) == Count)
            row.insert(it.key(), it.value());
    }
    return row;
}

} // namespace tarvexa::data
