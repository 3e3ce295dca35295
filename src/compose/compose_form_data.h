#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvexa::compose {

// A file from the user's disk, attached to the message being written.
struct LocalFile
{
    QString name;
    qint64 size = 0;      // bytes
    QString mediaType;
    QString path;

    bool operator==(const LocalFile &) const = default;
};

// An attachment of a stored message that travels on with a forward or a draft without being
// downloaded: the provider fetches it by these ids when the message is sent.
struct AttachmentRef
{
    QString providerMessageId;
    QString attachmentId;
    QString filename;
    QString mimeType;
    qint64 size = 0;

    bool operator==(const AttachmentRef &) const = default;
};

// What the form holds when it is sent or saved.
struct ComposeFormData
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString bodyText;   // line breaks kept, markup dropped, agent instructions included
    QList<LocalFile> files;
    QList<AttachmentRef> refs;
};

} // namespace tarvexa::compose
