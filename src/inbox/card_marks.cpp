/*
 * Writes the marking state into the context that the cards share and announces it, keeping only
 * the highlight colour itself; a click on a card is passed on as a signal and changes no mark
 * here.
 */
#include "inbox/card_marks.h"

#include "inbox/board_contents.h"

#include <QTimer>

namespace tarvexa {

namespace {

const QColor kDefaultLevitateColor(QStringLiteral("#f44336"));

} // namespace

CardMarks::CardMarks(BoardContents &contents, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
    , m_levitateColor(kDefaultLevitateColor)
{
}

bool CardMarks::markingMode() const
{
    return m_contents.context().markingMode;
}

void CardMarks::toggle(const QString &emailId)
{
    if (markingMode())
        Q_EMIT toggleRequested(emailId);
}

void CardMarks::setMarked(bool markingMode, const QStringList &emailIds, const QStringList &threadIds,
                          const QColor &color)
{
    CardContext &context = m_contents.editContext();
    // The flag and both sets are replaced, not merged, so empty lists clear the earlier marks.
    context.markingMode = markingMode;
    context.markedEmailIds = QSet<QString>(emailIds.cbegin(), emailIds.cend());
    context.markedThreadIds = QSet<QString>(threadIds.cbegin(), threadIds.cend());
    // An omitted colour arrives as an invalid QColor and takes this fallback too.
    m_levitateColor = color.isValid() ? color : kDefaultLevitateColor;
    Q_EMIT markingChanged();
    // The cards settle into their raised place before the off-screen counts are taken.
    QTimer::singleShot(50, &m_contents, &BoardContents::contextChanged);
    m_contents.marksChanged();
}

} // namespace tarvexa
