#pragma once

#include "services/data/board.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The drafts of one custom-board form (create, or the inline edit of one board). Closing it
// keeps what was typed; only a finished write resets it.
class CustomBoardForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board settings page")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString boardId READ boardId NOTIFY openChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
public:
    using QObject::QObject;

    bool isOpen() const { return m_open; }
    QString boardId() const { return m_boardId; }
    QString name() const { return m_name; }
    QString color() const { return m_color; }
    QString description() const { return m_description; }
    // Nothing is written for a blank name.
    bool canSubmit() const { return !m_name.trimmed().isEmpty(); }

    void setName(const QString &name);
    void setColor(const QString &color);
    void setDescription(const QString &description);

    void open() { setOpen(true); }
    void close() { setOpen(false); }
    // The inline form of a board: its values, or the default colour when it has none.
    void edit(const data::Board &board);
    // Empty name and description, the default colour, closed.
    void reset();

    QString trimmedName() const { return m_name.trimmed(); }
    QString trimmedDescription() const { return m_description.trimmed(); }

Q_SIGNALS:
    void openChanged();
    void changed();

private:
    void setOpen(bool open);

    bool m_open = false;
    QString m_boardId;
    QString m_name;
    QString m_color = QStringLiteral("#3B82F6");
    QString m_description;
};

} // namespace tarvexa
