/*
 * Builds a JSON array of made-up e-mail rows in memory, so column processing can be timed without
 * a server. One pass over the row index derives each field from that index, from a running
 * conversation counter or from a seeded random generator. The same arguments therefore give the
 * same bytes on every call. The order flag changes the timestamps and the form of some of them,
 * but not the random draws, so both orders have identical conversations and attachments.
 */
#include "synthetic_column.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace tarvexa::bench {

QByteArray syntheticColumn(int rows, bool chronological)
{
    QRandomGenerator random(42);
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const QString snippet = QStringLiteral(
        "Hi team, following up on the quarterly numbers we discussed on Tuesday. Could you send "
        "the updated figures before Friday so that I can prepare the board deck? Thanks!");
    QJsonArray out;
    int thread = 0;
    int left = 0;
    for (int i = 0; i < rows; ++i) {
        // `left` counts the rows still owed to the current conversation. A draw of 2 sets it to 3,
        // so this row and the next two share a thread; the last conversation may be cut short by
        // `rows`.
        if (left == 0) {
            ++thread;
            left = 1 + int(random.bounded(4));
        }
        --left;
        // Date order runs newest first, from `rows` minutes after the start down to one; otherwise
        // time rises with the row. Widening before multiplying avoids int overflow from row 35792
        // on.
        const qint64 internal = chronological ? start + qint64(rows - i) * 60000 : start + qint64(i) * 60000;
        const bool attachment = random.bounded(5) == 0;
        QJsonArray attachments;
        if (attachment) {
            attachments.append(QJsonObject{{"attachment_id", QStringLiteral("att-%1").arg(i)},
                                           {"filename", "report.pdf"},
                                           {"mime_type", "application/pdf"},
                                           {"size", 48213}});
        }
        // The condition on internal_date groups as (chronological || i % 2), so only even rows of
        // the board-ordered form carry it as a string: row 0 sends "1704067200000", row 1 the
        // number 1704067260000.
        out.append(QJsonObject{
            {"id", QStringLiteral("5f2c7e1a-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"provider_message_id", QStringLiteral("<msg-%1@mail.example.com>").arg(i)},
            {"thread_id", QStringLiteral("thread-%1").arg(thread)},
            {"subject", QStringLiteral("Quarterly numbers, part %1").arg(thread)},
            {"snippet", snippet},
            {"from_email", QStringLiteral("colleague%1@example.com").arg(i % 50)},
            {"from_name", QStringLiteral("Colleague %1").arg(i % 50)},
            {"to_emails", QJsonArray{"someone@example.com"}},
            {"cc_emails", QJsonArray{}},
            {"bcc_emails", QJsonArray{}},
            {"date", QDateTime::fromMSecsSinceEpoch(internal, Qt::UTC).toString(Qt::ISODate)},
            {"internal_date", chronological || i % 2 ? QJsonValue(internal) : QJsonValue(QString::number(internal))},
            {"labels", QJsonArray{"INBOX", "CATEGORY_PERSONAL"}},
            {"is_read_server", bool(i % 3)},
            {"is_read_internal", bool(i % 3)},
            {"is_starred", false},
            {"is_inbox", true},
            {"is_draft", i % 97 == 0},
            {"is_sent", false},
            {"created_internal", false},
            {"in_reply_to", QJsonValue()},
            {"has_attachments", attachment},
            {"attachment_count", attachment ? 1 : 0},
            {"attachments", attachments},
            {"synced_at", "2024-06-01T12:00:00+00:00"},
            {"board_id", "9b1d3c52-0000-4000-8000-000000000001"},
            {"board_position", i * 1000},
            {"user_id", "someone@example.com"},
            {"provider", "google"},
            {"send_status", QJsonValue()},
            {"send_error", QJsonValue()},
            {"send_attempted_at", QJsonValue()},
        });
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace tarvexa::bench
