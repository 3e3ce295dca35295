#pragma once

#include "i18n/display_formats.h"
#include "onboarding/review_groups.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The review screen's list: one card per conversation, drawn marked when any of its e-mails
// is marked and "Viewing" while it is the one in the detail pane.
class ReviewListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the setup flow")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, UnreadRole, SenderRole, CountRole, DateTextRole, SubjectRole,
                SnippetRole, MarkedRole, ViewingRole };

    explicit ReviewListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGroups(QList<onboarding::ReviewGroup> groups);
    const QList<onboarding::ReviewGroup> &groups() const { return m_groups; }
    const onboarding::ReviewGroup *group(int row) const;
    void setMarked(const QSet<QString> *marked);
    void setViewing(const QString &threadId, const QString &emailId);
    // Zone, clock and language of the dates shown.
    void setDisplay(const DisplayConventions &display);
    // What a conversation without sender or subject shows, in the interface language.
    void setFallbacks(const QString &unknownSender, const QString &noSubject);
    // Marks or the viewed conversation changed: every card redraws those two roles.
    void redrawMarks();

Q_SIGNALS:
    void countChanged();

private:
    QList<onboarding::ReviewGroup> m_groups;
    const QSet<QString> *m_marked = nullptr;
    QString m_viewingThread;
    QString m_viewingEmail;
    DisplayConventions m_display;
    QString m_unknownSender = QStringLiteral("Unknown");
    QString m_noSubject = QStringLiteral("(No subject)");
};

} // namespace tarvexa
