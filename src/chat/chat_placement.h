#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Where the chat sits beside the board: at the row's end after the last column ("column"),
// over the board's right edge when more columns are shown than leave it room ("fixed"), or as
// the narrow layout's bottom sheet ("sheet").
class ChatPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat panel")
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    // How wide the board's columns are together: the "column" placement follows the last one.
    Q_PROPERTY(qreal columnsWidth READ columnsWidth NOTIFY changed)
public:
    // Beside more columns than this the chat goes over the board's edge.
    static constexpr int kColumnsBesideChat = 4;

    using QObject::QObject;

    QString kind() const { return m_kind; }
    qreal columnsWidth() const { return m_columnsWidth; }

    // The board's layout now: whether it is narrow, how many columns it shows and how wide
    // they are together.
    void follow(bool narrow, qsizetype columnCount, qreal columnsWidth);

Q_SIGNALS:
    void changed();

private:
    QString m_kind = QStringLiteral("column");
    qreal m_columnsWidth = 0;
};

} // namespace tarvexa
