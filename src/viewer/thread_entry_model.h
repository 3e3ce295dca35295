#pragma once

#include "i18n/display_formats.h"
#include "services/data/email.h"
#include "services/data/tag.h"

#include <QAbstractListModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The messages of the open conversation as the viewer lists them: newest first, drafts left
// out but counted in the positions, each with its body as the display rules give it, its
// tags, its attachments and the autopilot actions that sit above the message they acted on.
class ThreadEntryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the open conversation")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SenderRole,
        AutopilotRole,
        PositionRole,       // "(i/n)" when the thread holds more than one message, else empty
        OwnerRole,          // owner on a shared board, else empty
        DateTextRole,
        ToTextRole,
        IsHtmlRole,
        HtmlRole,           // the wrapped document for the isolated view
        TextRole,           // the text body, cut to 30 lines while collapsed, to its first part always
        ExpandedRole,
        CanExpandRole,
        EmptyRole,          // nothing to show at all
        AttachmentsRole,    // list of {attachmentId, filename, size}
        TagsRole,           // list of {id, name, color}
        CurrentRole,        // the open e-mail itself
        ExecutionsRole,     // list of execution records shown after this entry
        ReadRole,
        PlainTextRole,      // an HTML body as text, for when no mail view can show it
        TextCutRole,        // expanded, yet only the first part of a long text body is shown
    };
    Q_ENUM(Role)

    static constexpr int kCollapsedLines = 30;

    explicit ThreadEntryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The whole conversation, drafts included, newest first.
    void setThread(const QList<data::Email> &thread, const QString &openedId);
    void clear();
    void setTags(const QHash<QString, QList<data::Tag>> &tags);
    void setOwners(const QHash<QString, QString> &owners);
    void setExecutions(const QList<QJsonObject> &executions);
    // Zone, clock and language of the dates shown.
    void setDisplay(const DisplayConventions &display);
    void markRead(const QString &emailId);
    Q_INVOKABLE void toggleExpanded(const QString &emailId);
    // A long text body shown whole, in the isolated view.
    Q_INVOKABLE void showWholeText(const QString &emailId);
    bool expanded(const QString &emailId) const;

Q_SIGNALS:
    void countChanged();

private:
    void redraw(const QList<int> &roles);

    QList<data::Email> m_shown;
    int m_total = 0;
    QString m_openedId;
    QSet<QString> m_expanded;
    QHash<QString, QString> m_wholeTexts;  // id to the preformatted document of the whole text
    QHash<QString, QList<data::Tag>> m_tags;
    QHash<QString, QString> m_owners;
    QList<QJsonObject> m_executions;
    DisplayConventions m_display;
};

} // namespace tarvexa
