#pragma once

#include "frame/app_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The member panel of one shared board for chosen members: its list, and for those who
// manage the board the address being typed, adding and removing.
class SharedBoardMembers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board settings page")
    Q_PROPERTY(QString boardId READ boardId NOTIFY openChanged)
    Q_PROPERTY(QStringList members READ members NOTIFY membersChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY openChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY emailChanged)
public:
    explicit SharedBoardMembers(QObject *parent = nullptr) : QObject(parent) {}

    void setServices(AppServices *app, QString userId);

    QString boardId() const { return m_boardId; }
    QStringList members() const { return m_members; }
    bool canManage() const { return m_canManage; }
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool canAdd() const { return m_canManage && !m_email.trimmed().isEmpty(); }
    // Nobody removes themselves here, and only managers remove anyone.
    Q_INVOKABLE bool canRemove(const QString &member) const;

    // The board's panel opens once its members are read; pressed again it closes and forgets
    // them, and another board's panel takes its place.
    QCoro::Task<void> toggle(QString boardId, bool canManage);
    QCoro::Task<void> add();
    QCoro::Task<void> remove(QString member);
    Q_INVOKABLE void addTyped() { add(); }
    Q_INVOKABLE void removeMember(const QString &member) { remove(member); }
    void close();

Q_SIGNALS:
    void openChanged();
    void membersChanged();
    void emailChanged();
    // A change the backend refused, in the page's words.
    void failed(const QString &text);

private:
    QCoro::Task<QStringList> read(QString boardId);

    QPointer<AppServices> m_app;
    QString m_userId;
    QString m_boardId;
    QStringList m_members;
    bool m_canManage = false;
    QString m_email;
    // The newest toggle wins over a slower read of another board.
    quint64 m_readTurn = 0;
};

} // namespace tarvexa
