#pragma once

#include "compose/compose_form_data.h"

#include <QAbstractListModel>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

namespace compose {

// The local files behind `urls`, in order; what is not an existing local file is left out.
QList<LocalFile> localFiles(const QList<QUrl> &urls);

} // namespace compose

// The files picked or dropped from the user's disk.
class AttachedFiles : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the compose form")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // The size goes out as the count of bytes; views write it as the catalog's formats do.
    enum Role { NameRole = Qt::UserRole + 1, SizeRole, MediaTypeRole, PathRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_files.size()); }
    const QList<compose::LocalFile> &files() const { return m_files; }
    void append(const QList<compose::LocalFile> &files);
    void remove(int index);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<compose::LocalFile> m_files;
};

// Attachments of stored messages carried along by reference (forward, reopened draft).
class AttachedRefs : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the compose form")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,   // the file name, as the local files' role is named
        SizeRole,                      // in bytes
        MimeTypeRole,
        ProviderMessageIdRole,
        AttachmentIdRole,
        FilenameRole,                  // the same, under its stored name
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // An attachment reference from its stored form (provider_message_id, attachment_id,
    // filename, mime_type, size); size may come as a number or as text.
    static compose::AttachmentRef fromVariant(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_refs.size()); }
    const QList<compose::AttachmentRef> &refs() const { return m_refs; }
    void setRefs(const QList<compose::AttachmentRef> &refs);
    void remove(int index);

Q_SIGNALS:
    void countChanged();

private:
    QList<compose::AttachmentRef> m_refs;
};

} // namespace tarvexa
