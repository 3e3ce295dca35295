/*
 * Holds the conversions the mail code shares: previews, times and ids for e-mail rows, checked
 * reading of JSON fields, and the handling of attached files. The readers return plain values or
 * throw a MailError that carries the HTTP status. Files pass through three steps: filesFromJson
 * decodes them, describeFiles gives them ids, and storeFiles writes them under those ids. The last
 * two depend on the files keeping their order in between.
 */
#include "mail/mail_rows.h"

#include "core/http_util.h"
#include "core/sandbox_database.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace tarvexa::sandbox::mail {

namespace {

// The length the mail sync keeps for card previews.
constexpr qsizetype kSnippetLength = 140;

// A rough text version for previews, not a parser. The order matters: hidden blocks go first, then
// tags, then entities, so that an escaped "&lt;b&gt;" in the text is not taken for a tag.
QString htmlText(const QString &html)
{
    // The back reference makes a block end at the closing tag of the same name, and the dot must
    // match line breaks because style sheets and scripts span lines.
    static const QRegularExpression hidden(QStringLiteral("<(style|script|head)[^>]*>.*?</\\1>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html;
    // A tag becomes a space so that words do not run together: "<p>a</p><p>b</p>" ends as "a b"
    // once snippet() collapses the white space.
    text.remove(hidden).replace(tag, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Last, so that "&amp;lt;" gives the text "&lt;" and is not decoded twice into "<".
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

QString snippet(const QString &bodyText, const QString &bodyHtml)
{
    // A text body of white space only counts as none.
    const QString flat = (bodyText.trimmed().isEmpty() ? htmlText(bodyHtml) : bodyText).simplified();
    // The dots are part of the limit: 141 characters become 137 and "...", while exactly 140 stay
    // as they are.
    return flat.length() > kSnippetLength ? flat.left(kSnippetLength - 3) + QStringLiteral("...") : flat;
}

QString isoTime(qint64 ms)
{
    // UTC gives the trailing "Z": 0 becomes "1970-01-01T00:00:00.000Z".
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString hexId()
{
    return http::randomToken(16, u"0123456789abcdef");
}

QString textField(const QJsonObject &body, const QString &key, bool required)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            throw MailError(422, QStringLiteral("Field required: %1").arg(key));
        return {};
    }
    if (!value.isString())
        throw MailError(422, QStringLiteral("%1 must be a string").arg(key));
    // Trimmed only for the test. The value is returned with its white space, so callers trim where
    // it matters.
    if (required && value.toString().trimmed().isEmpty())
        throw MailError(422, QStringLiteral("%1 must not be empty").arg(key));
    return value.toString();
}

QStringList textList(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw MailError(422, QStringLiteral("%1 must be a list of strings").arg(key));
    QStringList out;
    // One item of another type refuses the whole list; empty strings are accepted.
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            throw MailError(422, QStringLiteral("%1 must be a list of strings").arg(key));
        out.append(item.toString());
    }
    return out;
}

QStringList addressList(const QStringList &values, const QString &key)
{
    // Enough of RFC 5321 to refuse what a mail server would: one "@", a dot in the domain, no space.
    static const QRegularExpression address(
        QStringLiteral("^[^@\\s<>(),;:\"]+@[^@\\s<>(),;:\"]+\\.[^@\\s<>(),;:\"]+$"));
    QStringList out;
    for (const QString &value : values) {
        const QString a = value.trimmed().toLower();
        if (!address.match(a).hasMatch())
            throw MailError(422, QStringLiteral("%1: not a valid e-mail address: %2").arg(key, value));
        out.append(a);
    }
    return out;
}

QList<MailFile> filesFromJson(const QJsonValue &value, const QString &key)
{
    if (value.isUndefined() || value.isNull())
        return {};
    const QString shape =
        QStringLiteral("%1 must be a list of {\"filename\", \"mime_type\", \"content_base64\"}").arg(key);
    if (!value.isArray())
        throw MailError(400, shape);
    QList<MailFile> files;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue name = o.value(QStringLiteral("filename"));
        const QJsonValue type = o.value(QStringLiteral("mime_type"));
        const QJsonValue data = o.value(QStringLiteral("content_base64"));
        // An entry that is no object gave an empty one above, so the lookups did no harm and it is
        // refused here. A missing mime_type is allowed but a null one is not; empty content is a
        // valid, empty file.
        if (!item.isObject() || !name.isString() || name.toString().trimmed().isEmpty() || !data.isString()
            || !(type.isString() || type.isUndefined()))
            throw MailError(400, shape);
        // By default Qt skips characters outside the alphabet; this option makes them an error, so
        // damaged content is not stored silently.
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw MailError(
                400, QStringLiteral("%1: content_base64 of %2 is not base64").arg(key, name.toString()));
        // The default type applies when mime_type was absent.
        files.append({name.toString(), type.toString(QStringLiteral("application/octet-stream")), *decoded});
    }
    return files;
}

// The result runs parallel to the input: ids.at(i) and column.at(i) belong to files.at(i). Each
// call makes new ids, so one result must serve both the row and storeFiles.
FileList describeFiles(const QList<MailFile> &files)
{
    FileList list;
    for (const MailFile &f : files) {
        list.ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
        list.column.append(QJsonObject{{QStringLiteral("attachment_id"), list.ids.last()},
                                       {QStringLiteral("filename"), f.filename},
                                       {QStringLiteral("mime_type"), f.mimeType},
                                       {QStringLiteral("size"), f.content.size()}});
    }
    return list;
}

void storeFiles(SandboxDatabase &db, const QString &emailId, const QString &userId,
                const QList<MailFile> &files, const FileList &list)
{
    // Written raw: the table is not exposed, so nobody listens for its rows, and a change record
    // would copy every file as base64.
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Needs the same files in the same order as describeFiles got, as ids are matched by
        // position and a shorter list would be read out of range.
        const MailFile &f = files.at(i);
        db.exec(
            QStringLiteral(
                "INSERT INTO email_attachments (id, email_id, user_id, filename, mime_type, size, content) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {list.ids.at(i), emailId, userId, f.filename, f.mimeType, qlonglong(f.content.size()),
             f.content});
    }
}

} // namespace tarvexa::sandbox::mail
