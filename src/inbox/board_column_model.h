#pragma once

#include "inbox/keyed_rows.h"
#include "services/data/email.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarvexa {

struct CardContext;

// The cards of one column, in display order, one row per conversation. Every new list is
// applied as row moves so that the column's delegates and scroll position survive a refresh.
class BoardColumnModel : public KeyedRows<data::Email>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Everything a card draws. Texts are ready to show (fallbacks applied, the date formatted
    // in the user's clock format); the decoration roles follow the page's card context.
    enum Role {
        EmailIdRole = Qt::UserRole + 1,
        ThreadKeyRole,        // thread id, or the e-mail id when it has none
        SenderRole,           // from_name, else from_email, else the context's unknownSender
        FromEmailRole,
        SubjectRole,          // subject, else the context's noSubject
        SnippetRole,          // may be empty
        DateRole,             // the raw ISO date
        DateTextRole,         // formatEmailDate of the date in the user's clock format
        HasAttachmentsRole,
        UnreadRole,           // is_read_internal false
        IsDraftRole,
        RepliedRole,          // the thread holds a message written here or sent
        HasDraftRole,         // the thread holds a draft
        ThreadCountRole,      // messages of the thread, 0 when unknown
        TagsRole,             // list of {name, color}
        OwnerRole,            // owner address in a shared column, else empty
        OpenedRole,           // this card's e-mail is open in the viewer
        MarkedRole,           // marked by a suggestion
    };
    Q_ENUM(Role)

    explicit BoardColumnModel(const CardContext *context, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    void setEmails(QList<data::Email> emails);
    void appendEmails(const QList<data::Email> &emails);
    void removeEmails(const QSet<QString> &ids);
    QStringList emailIds() const;
    // The page changed something every card reads (tags, thread information, marks, …).
    void contextChanged();
    // Called for every card whose thread size a view reads (every card a view makes does): what
    // cards show beside their e-mail is read for the cards that are shown.
    void setCardShown(std::function<void(const QString &emailId, const QString &threadId)> shown)
    {
        m_cardShown = std::move(shown);
    }
    int rowOf(const QString &emailId) const;
    // The viewer read the e-mail: its card turns read without a new list being read.
    void markRead(const QString &emailId);

    // A card held in a drag changes place without a new list being read.
    void moveEmail(int from, int to);
    std::optional<data::Email> takeEmail(const QString &emailId);
    void insertEmail(int at, const data::Email &email);

Q_SIGNALS:
    void countChanged();

protected:
    QString rowKey(const data::Email &row) const override { return row.id; }
    bool rowChanged(const data::Email &before, const data::Email &after) const override;

private:
    void afterChange(int before);

    const CardContext *m_context;
    std::function<void(const QString &, const QString &)> m_cardShown;
};

} // namespace tarvexa
