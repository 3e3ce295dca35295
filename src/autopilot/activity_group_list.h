#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The feed's entries as the panel lists them: first the unreviewed groups ("new"), then the
// first twenty reviewed ones ("reviewed"), each in the order the backend gave them, with what
// its entry shows worked out here (status icon, chips, relative time).
class ActivityGroupList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the autopilot feed")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int newCount READ newCount NOTIFY countChanged)
public:
    static constexpr int kReviewedShown = 20;

    enum Role {
        SuggestionIdRole = Qt::UserRole + 1,
        EmailIdRole,
        SubjectRole,
        SenderRole,
        ReasoningRole,
        StatusIconRole, // "success", "error", "running", "skipped"
        ChipsRole,      // [{text, failed}]
        TimeRole,
        SectionRole,    // "new" or "reviewed"
    };

    explicit ActivityGroupList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The groups of one tab ("actions" or "skipped"), replacing what was listed.
    void setGroups(const QJsonArray &groups, const QString &tab, const QDateTime &now = QDateTime::currentDateTimeUtc());
    void clear();
    // Marks reviewed locally: one group, or every loaded one.
    void markReviewed(const QString &suggestionId);
    void markAllReviewed();

    const QJsonArray &groups() const { return m_groups; }
    bool hasUnreviewed() const { return newCount() > 0; }
    int newCount() const;
    Q_INVOKABLE QVariantMap get(int row) const { return m_rows.value(row); }

Q_SIGNALS:
    void countChanged();

private:
    void rebuild();
    QVariantMap entry(const QJsonObject &group, bool reviewed) const;

    QJsonArray m_groups;
    QString m_tab = QStringLiteral("actions");
    QDateTime m_now;
    QList<QVariantMap> m_rows;
};

} // namespace tarvexa
