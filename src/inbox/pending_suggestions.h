#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa {

struct BoardData;

// How many suggestions wait for the user's answer: read with the board, again whenever the
// notification row says suggestions changed, and on window focus and visibility.
class PendingSuggestions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit PendingSuggestions(QObject *parent = nullptr);

    void setUser(std::shared_ptr<BoardData> data, QString userId);
    int count() const { return m_count; }

    Q_INVOKABLE void recount();
    QCoro::Task<void> recountTask();
    // A suggestion focused in an earlier run has no panel showing it any more: the user's
    // focus and its action buttons are cleared when the board starts.
    QCoro::Task<void> clearStaleFocus();

Q_SIGNALS:
    void countChanged();

private:
    std::shared_ptr<BoardData> m_data;
    QString m_userId;
    int m_count = 0;
    // Answers are applied in the order the reads were started, so a slow early read never
    // overwrites a later count.
    quint64 m_started = 0;
    quint64 m_applied = 0;
};

} // namespace tarvexa
