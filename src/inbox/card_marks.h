#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class BoardContents;

// Suggestion marking on the board: while it is on, the suggestion's cards stand out in the
// target column's colour, the other columns are disabled and a click marks or unmarks a card.
// The suggestions panel owns the selection; this only shows it and passes the clicks on.
class CardMarks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(bool markingMode READ markingMode NOTIFY markingChanged)
    Q_PROPERTY(QColor levitateColor READ levitateColor NOTIFY markingChanged)
public:
    explicit CardMarks(BoardContents &contents, QObject *parent = nullptr);

    bool markingMode() const;
    QColor levitateColor() const { return m_levitateColor; }

    // A click on a card in marking mode.
    Q_INVOKABLE void toggle(const QString &emailId);
    Q_INVOKABLE void setMarked(bool markingMode, const QStringList &emailIds, const QStringList &threadIds,
                               const QColor &color = QColor());

Q_SIGNALS:
    void markingChanged();
    void toggleRequested(const QString &emailId);

private:
    BoardContents &m_contents;
    QColor m_levitateColor;
};

} // namespace tarvexa
