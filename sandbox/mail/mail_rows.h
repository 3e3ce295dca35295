#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tarvexa::sandbox {

class SandboxDatabase;

// A request the mail endpoints refuse, with the HTTP status and the `detail` text to answer.
struct MailError : std::runtime_error
{
    MailError(int status, const QString &detail)
        : std::runtime_error(detail.toStdString())
        , status(status)
    {
    }
    QString detail() const { return QString::fromStdString(what()); }
    int status;
};

// One file of a message, as stored in email_attachments.
struct MailFile
{
    QString filename;
    QString mimeType;
    QByteArray content;
};

namespace mail {

// The card preview: the text body, or the HTML body's text when there is none, white space
// collapsed, at most 140 characters.
QString snippet(const QString &bodyText, const QString &bodyHtml);
QString isoTime(qint64 ms);
// A provider-style message or thread id: 16 random hex digits.
QString hexId();

// Text of a JSON field: absent or null gives empty (or 422 when required), another type 422.
QString textField(const QJsonObject &body, const QString &key, bool required = false);
// A list of strings; absent or null gives an empty list, anything else 422.
QStringList textList(const QJsonObject &body, const QString &key);
// Lower-cased, trimmed addresses; 422 names the first that is not one.
QStringList addressList(const QStringList &values, const QString &key);

// Files given as [{"filename", "mime_type", "content_base64"}]; 400 for a malformed entry.
QList<MailFile> filesFromJson(const QJsonValue &value, const QString &key);

// Ids for the files and the `attachments` list column describing them.
struct FileList
{
    QStringList ids;
    QJsonArray column;
};
FileList describeFiles(const QList<MailFile> &files);
// Writes the files of an e-mail (its row must exist) under the ids of `list`.
void storeFiles(SandboxDatabase &db, const QString &emailId, const QString &userId,
                const QList<MailFile> &files, const FileList &list);

} // namespace mail
} // namespace tarvexa::sandbox
