/*
 * Turns picked URLs into file records and holds the compose form's attachments in two flat list
 * models, one for local files and one for references to stored messages. Changes to the rows are
 * bracketed by the begin and end calls of QAbstractItemModel, which attached views need to stay in
 * step, and countChanged follows once the list is consistent. Roles map straight to fields of the
 * record in that row.
 */
#include "compose/compose_attachments.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace tarvexa {

namespace compose {

QList<LocalFile> localFiles(const QList<QUrl> &urls)
{
    QList<LocalFile> files;
    const QMimeDatabase mimes;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // Follows symbolic links, so a link to a file is accepted; folders and missing paths are
        // skipped.
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile())
            continue;
        files << LocalFile{info.fileName(), info.size(), mimes.mimeTypeForFile(info).name(),
                           info.absoluteFilePath()};
    }
    return files;
}

} // namespace compose

int AttachedFiles::rowCount(const QModelIndex &parent) const
{
    // A flat list has children only under the invalid root index; a row reports none.
    return parent.isValid() ? 0 : count();
}

QVariant AttachedFiles::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and foreign indexes before at(), which requires a valid
    // position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const compose::LocalFile &file = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return file.name;
    case SizeRole:
        return file.size;
    case MediaTypeRole:
        return file.mediaType;
    case PathRole:
        return file.path;
    default:
        return {};
    }
}

QHash<int, QByteArray> AttachedFiles::roleNames() const
{
    return {{NameRole, "name"}, {SizeRole, "size"}, {MediaTypeRole, "mediaType"}, {PathRole, "path"}};
}

void AttachedFiles::append(const QList<compose::LocalFile> &files)
{
    if (files.isEmpty())
        return;
    // The last row is inclusive: with 2 files held and 3 added, the new rows are 2 to 4. An empty
    // list would give a last row before the first, hence the early return.
    beginInsertRows({}, count(), count() + int(files.size()) - 1);
    m_files << files;
    endInsertRows();
    Q_EMIT countChanged();
}

void AttachedFiles::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_files.removeAt(index);
    endRemoveRows();
    Q_EMIT countChanged();
}

void AttachedFiles::clear()
{
    if (m_files.isEmpty())
        return;
    beginResetModel();
    m_files.clear();
    endResetModel();
    Q_EMIT countChanged();
}

// Missing keys, or a value that is not a map, give empty strings and a size of 0. toLongLong also
// reads numeric text, so "2048" becomes 2048, while text that is no number becomes 0.
compose::AttachmentRef AttachedRefs::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return {map.value(QStringLiteral("provider_message_id")).toString(),
            map.value(QStringLiteral("attachment_id")).toString(),
            map.value(QStringLiteral("filename")).toString(),
            map.value(QStringLiteral("mime_type")).toString(),
            map.value(QStringLiteral("size")).toLongLong()};
}

int AttachedRefs::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AttachedRefs::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const compose::AttachmentRef &ref = m_refs.at(index.row());
    switch (role) {
    // The three roles share one value, so a delegate can ask for the name as it does with local
    // files or by the stored key.
    case Qt::DisplayRole:
    case NameRole:
    case FilenameRole:
        return ref.filename;
    case SizeRole:
        return ref.size;
    case MimeTypeRole:
        return ref.mimeType;
    case ProviderMessageIdRole:
        return ref.providerMessageId;
    case AttachmentIdRole:
        return ref.attachmentId;
    default:
        return {};
    }
}

QHash<int, QByteArray> AttachedRefs::roleNames() const
{
    return {{NameRole, "name"}, {SizeRole, "size"}, {MimeTypeRole, "mimeType"}, {ProviderMessageIdRole, "providerMessageId"},
            {AttachmentIdRole, "attachmentId"}, {FilenameRole, "filename"}};
}

// Replaces the whole list as a reset, so views drop their per-row state, and countChanged goes out
// even when the count stays the same.
void AttachedRefs::setRefs(const QList<compose::AttachmentRef> &refs)
{
    beginResetModel();
    m_refs = refs;
    endResetModel();
    Q_EMIT countChanged();
}

void AttachedRefs::remove(int index)
{
    // An index outside the list is ignored, so a late or repeated removal from a view does nothing
    // once the row is past the end.
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    m_refs.removeAt(index);
    endRemoveRows();
    Q_EMIT countChanged();
}

} // namespace tarvexa
