#pragma once

#include "i18n/display_formats.h"
#include "services/data/email.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The review's detail pane: the conversation newest first without drafts, each body by the
// display rules, collapsed unless expanded or alone, and marked when its e-mail is marked.
class ReviewThreadModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the setup flow")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, SenderRole, PositionRole, DateTextRole, ToTextRole, IsHtmlRole,
                HtmlRole, TextRole, ExpandedRole, CanExpandRole, EmptyRole, MarkedRole };

    static constexpr int kCollapsedLines = 30;

    explicit ReviewThreadModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The conversation as read, drafts included (they are left out here).
    void setThread(const QList<data::Email> &thread);
    void clear();
    void setMarked(const QSet<QString> *marked);
    // Zone, clock and language of the dates shown.
    void setDisplay(const DisplayConventions &display);
    void redrawMarks();
    Q_INVOKABLE void toggleExpanded(const QString &emailId);

Q_SIGNALS:
    void countChanged();

private:
    QList<data::Email> m_shown;
    QSet<QString> m_expanded;
    const QSet<QString> *m_marked = nullptr;
    DisplayConventions m_display;
};

} // namespace tarvexa
