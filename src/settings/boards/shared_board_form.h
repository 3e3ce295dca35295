#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The drafts of one shared-board form (create, or the inline edit of one board) and the
// bodies it sends. Closing it keeps what was typed; only a finished write resets it.
class SharedBoardForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board settings page")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString boardId READ boardId NOTIFY openChanged)
    Q_PROPERTY(QString teamId READ teamId WRITE setTeamId NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QString accessType READ accessType WRITE setAccessType NOTIFY changed)
    Q_PROPERTY(QString permission READ permission WRITE setPermission NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    // Writing lets members send as each other: the form says so while it is chosen.
    Q_PROPERTY(bool warnsOfWriting READ warnsOfWriting NOTIFY changed)
public:
    using QObject::QObject;

    bool isOpen() const { return m_open; }
    QString boardId() const { return m_boardId; }
    QString teamId() const { return m_teamId; }
    QString name() const { return m_name; }
    QString color() const { return m_color; }
    QString description() const { return m_description; }
    QString accessType() const { return m_accessType; }
    QString permission() const { return m_permission; }
    bool canSubmit() const;
    bool warnsOfWriting() const { return m_permission == QLatin1String("write"); }

    void setTeamId(const QString &teamId);
    void setName(const QString &name);
    void setColor(const QString &color);
    void setDescription(const QString &description);
    void setAccessType(const QString &accessType);
    void setPermission(const QString &permission);

    void open() { setOpen(true); }
    void close() { setOpen(false); }
    // The inline form of a board as the backend returned it.
    void edit(const QJsonObject &board);
    // Empty name and description, the default colour, the whole team, writing; closed. The
    // team stays chosen.
    void reset();

    // POST /shared-boards: an empty description is left out, and a board for chosen members
    // starts with none (they are added in its member panel).
    QJsonObject createBody() const;
    // PATCH /shared-boards/{id}: every field, an empty description too, so that it can be cleared.
    QJsonObject updateBody() const;

Q_SIGNALS:
    void openChanged();
    void changed();

private:
    void setOpen(bool open);
    template <typename T> void assign(T &field, const T &value);

    bool m_open = false;
    QString m_boardId;
    QString m_teamId;
    QString m_name;
    QString m_color = QStringLiteral("#3B82F6");
    QString m_description;
    QString m_accessType = QStringLiteral("team");
    QString m_permission = QStringLiteral("write");
};

} // namespace tarvexa
