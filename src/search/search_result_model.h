#pragma once

#include "i18n/display_formats.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// One hit of a search, as the backend answered it.
struct SearchResult
{
    QString id;
    QString boardId;
    QString threadId;
    QString subject;
    QString snippet;
    QString fromEmail;
    QString fromName;
    QString date;
    bool read = false;
    bool hasAttachments = false;
    bool isShared = false;
    QString owner;
    QVariantList tags;   // {id, name, color} of each tag

    static SearchResult fromJson(const QJsonObject &row);
};

// The results column's cards, in the order the backend ranked them.
class SearchResultModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the search session")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        EmailIdRole = Qt::UserRole + 1,
        SenderRole,
        OwnerRole,
        UnreadRole,
        TagsRole,
        DateTextRole,
        HasAttachmentsRole,
        SubjectRole,
        SnippetRole,
    };

    explicit SearchResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(QList<SearchResult> results);
    const QList<SearchResult> &results() const { return m_results; }
    const SearchResult *find(const QString &emailId) const;
    // The card loses its unread dot (opening an e-mail reads it).
    void markRead(const QString &emailId);
    // How dates read and what an e-mail without subject or sender shows.
    void setConventions(const DisplayConventions &conventions, const QString &noSubject, const QString &unknownSender);

Q_SIGNALS:
    void countChanged();

private:
    QList<SearchResult> m_results;
    DisplayConventions m_conventions;
    QString m_noSubject = QStringLiteral("(No subject)");
    QString m_unknownSender = QStringLiteral("Unknown");
};

} // namespace tarvexa
