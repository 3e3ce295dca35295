#include "settings/boards/board_rules.h"

#include <QHash>
#include <QRegularExpression>

namespace tarvexa::board_rules {

namespace {

const QString kPreProcess = QStringLiteral("pre-process");
const QString kSharedPrefix = QStringLiteral("shared-");

// Slugs the board page gives a meaning of its own.
bool isReserved(const QString &slug)
{
    static const QSet<QString> system{QStringLiteral("new"),   QStringLiteral("inbox"),    QStringLiteral("spam"),
                                      QStringLiteral("trash"), QStringLiteral("drafts"),   QStringLiteral("complete"),
                                      QStringLiteral("sent"),  QStringLiteral("pre-process")};
    return system.contains(slug) || slug.startsWith(kSharedPrefix) || slug == QLatin1String("shared");
}

} // namespace

bool isCustom(const data::Board &board)
{
    return board.displayOrder > 0;
}

bool isListedSystem(const data::Board &board)
{
    return board.displayOrder <= 0 && board.slug != kPreProcess;
}

qint64 freeDisplayOrder(const QList<data::Board> &boards)
{
    QSet<qint64> used;
    for (const data::Board &board : boards) {
        if (isCustom(board))
            used.insert(board.displayOrder);
    }
    qint64 order = 1;
    while (used.contains(order))
        ++order;
    return order;
}

QString slugFor(const QString &name, const QSet<QString> &taken)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression other(QStringLiteral("[^a-z0-9-]"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString slug = name.trimmed().toLower();
    slug.replace(space, QStringLiteral("-"));
    slug.remove(other);
    slug.replace(dashes, QStringLiteral("-"));
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    // A name of other scripts or signs only keeps no character: the board still needs an identity.
    if (slug.isEmpty())
        slug = QStringLiteral("board");
    // "Inbox" or "Shared Support" as a custom board must not become the system or shared column.
    if (isReserved(slug))
        slug = QStringLiteral("my-") + slug;
    QString candidate = slug;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = slug + QLatin1Char('-') + QString::number(n);
    return candidate;
}

std::optional<data::Board> inboxBoard(const QList<data::Board> &boards)
{
    for (const data::Board &board : boards) {
        if (board.slug == QLatin1String("inbox"))
            return board;
    }
    for (const data::Board &board : boards) {
        if (board.displayOrder == 0)
            return board;
    }
    return std::nullopt;
}

QString systemDescription(const data::Board &board)
{
    // Every system board sits at order 0, so a board's own purpose is looked at before the
    // order: otherwise Spam and Trash would read as the inbox.
    static const QHash<QString, QString> purposes{
        {QStringLiteral("spam"), QStringLiteral("Spam and unwanted emails")},
        {QStringLiteral("trash"), QStringLiteral("Deleted emails")},
        {QStringLiteral("complete"), QStringLiteral("Completed/archived emails")},
        {QStringLiteral("drafts"), QStringLiteral("Your draft emails")},
        {QStringLiteral("sent"), QStringLiteral("Sent emails")},
    };
    if (const auto found = purposes.constFind(board.slug); found != purposes.cend())
        return *found;
    if (board.slug == QLatin1String("inbox") || board.displayOrder == 0)
        return QStringLiteral("Default inbox for new emails");
    return board.description;
}

} // namespace tarvexa::board_rules
