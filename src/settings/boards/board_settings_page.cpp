/*
 * Loads the user's boards from the table, hands them to the view as custom and system lists, and
 * carries out the changes asked for through the two forms and the confirmation. enter() comes
 * first: it reads the user id that create() needs, then starts loadBoards() and the shared
 * section's load. create(), saveEdit(), move() and remove() write to the table and change m_boards
 * only once the write went through, so the lists need no second fetch. A failed write is logged
 * and ends in fail().
 */
#include "settings/boards/board_settings_page.h"

#include "i18n/message_catalog.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/data/board_table.h"
#include "settings/boards/board_rules.h"
#include "settings/boards/custom_board_form.h"
#include "settings/boards/custom_board_writes.h"
#include "settings/boards/pending_confirmation.h"
#include "settings/boards/shared_board_section.h"
#include "settings/settings_data.h"
#include "settings/settings_log.h"

#include <QJsonObject>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace tarvexa {

namespace {

QVariantMap boardEntry(const data::Board &board, const QString &name, const QString &description)
{
    return QVariantMap{{QStringLiteral("id"), board.id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("slug"), board.slug},
                       {QStringLiteral("color"), board.color},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("displayOrder"), board.displayOrder}};
}

// A default QJsonValue is null, so an empty description is written as null rather than as an empty
// string.
QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The sort is stable, so boards with the same order keep their places: A, B and C with orders 2, 1
// and 2 become B, A, C.
void sortByOrder(QList<data::Board> &boards)
{
    std::stable_sort(boards.begin(), boards.end(),
                     [](const data::Board &a, const data::Board &b) { return a.displayOrder < b.displayOrder; });
}

} // namespace

// The shared section is given a reference to the confirmation, which therefore has to exist first.
// Members are built in the header's order, so m_confirmation must stay declared above m_shared.
BoardSettingsPage::BoardSettingsPage(QObject *parent)
    : QObject(parent)
    , m_confirmation(new PendingConfirmation(this))
    , m_createForm(new CustomBoardForm(this))
    , m_editForm(new CustomBoardForm(this))
    , m_shared(new SharedBoardSection(*m_confirmation, this))
{
    connect(m_shared, &SharedBoardSection::failed, this, &BoardSettingsPage::fail);
}

BoardSettingsPage::~BoardSettingsPage() = default;

void BoardSettingsPage::setApp(AppServices *app)
{
    if (app == m_app)
        return;
    // The old catalog is let go before m_app changes; otherwise its language changes would still
    // refresh this page.
    if (m_app && m_app->catalog)
        disconnect(m_app->catalog, nullptr, this, nullptr);
    m_app = app;
    // Without an auth client there is no data: loadBoards() and remove() then report a failure,
    // while create(), saveEdit() and move() just return.
    m_data = app && app->auth ? std::make_shared<SettingsData>(*app->auth) : nullptr;
    if (app && app->catalog)
        connect(app->catalog, &MessageCatalog::localeChanged, this, &BoardSettingsPage::boardsChanged);
    Q_EMIT appChanged();
}

QString BoardSettingsPage::text(const char *key) const
{
    // With no catalog the key itself is shown, so summary() gives "boards.boardsDesc (0
    // boards.customBoardsUsed)" for an empty page.
    return m_app && m_app->catalog ? m_app->catalog->t(QLatin1String(key)) : QString::fromLatin1(key);
}

QVariantList BoardSettingsPage::customBoards() const
{
    QVariantList list;
    for (const data::Board &board : m_boards) {
        if (board_rules::isCustom(board))
            list.append(boardEntry(board, board.name, board.description));
    }
    return list;
}

QVariantList BoardSettingsPage::systemBoards() const
{
    QVariantList list;
    for (const data::Board &board : m_boards) {
        if (!board_rules::isListedSystem(board))
            continue;
        // The board with the slug "new" gets a translated name; the others show their stored one.
        const QString name = board.slug == QLatin1String("new") ? text("boards.new") : board.name;
        list.append(boardEntry(board, name, board_rules::systemDescription(board)));
    }
    return list;
}

QString BoardSettingsPage::summary() const
{
    const qsizetype custom = std::count_if(m_boards.cbegin(), m_boards.cend(), &board_rules::isCustom);
    return text("boards.boardsDesc") + QStringLiteral(" (") + QString::number(custom) + QLatin1Char(' ')
           + text("boards.customBoardsUsed") + QLatin1Char(')');
}

void BoardSettingsPage::fail(const QString &text)
{
    // The text stays until another failure replaces it or loadBoards() clears it.
    m_error = text;
    Q_EMIT stateChanged();
}

// Finds a board only if it is a custom one, so startEdit() and askRemove() do nothing for a system
// board or an unknown id. The pointer leads into m_boards and holds only until that list changes,
// so it must not be kept across a co_await.
const data::Board *BoardSettingsPage::customBoard(const QString &boardId) const
{
    for (const data::Board &board : m_boards) {
        if (board.id == boardId && board_rules::isCustom(board))
            return &board;
    }
    return nullptr;
}

// The page may be deleted while a request is under way, so the guarded pointer is checked after
// the wait, before a member is touched; the coroutines below do the same. A failed status read
// ends here, with neither the boards nor the shared section loaded.
QCoro::Task<void> BoardSettingsPage::enter()
{
    QPointer<BoardSettingsPage> self(this);
    QPointer<AppServices> app = m_app;
    QString userId;
    try {
        if (!app || !app->backend)
            throw std::runtime_error("not connected");
        const AuthStatus status = co_await AccountApi(*app->backend).status();
        userId = status.userId;
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to initialize:" << error.what();
        if (self)
            fail(QStringLiteral("Failed to load"));
        co_return;
    }
    if (!self)
        co_return;
    m_userId = userId;
    Q_EMIT stateChanged();
    // Both start before either is awaited: they are independent reads.
    auto boardsRead = loadBoards();
    auto sharedRead = m_shared->load(app, userId);
    co_await std::move(boardsRead);
    co_await std::move(sharedRead);
}

QCoro::Task<void> BoardSettingsPage::loadBoards()
{
    QPointer<BoardSettingsPage> self(this);
    // Local copies, because setApp() may replace both members while the fetch is waiting.
    std::shared_ptr<SettingsData> data = m_data;
    QPointer<AppServices> app = m_app;
    m_loading = true;
    m_error.clear();
    Q_EMIT stateChanged();
    QList<data::Board> boards;
    bool failed = false;
    try {
        if (!data || !app || !app->auth)
            throw std::runtime_error("not connected");
        data::BoardTable table(data->tables, *app->auth);
        boards = co_await table.fetchBoards(true);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to load boards" << error.what();
        // Only noted here, so that loading is switched off in one place for both outcomes.
        failed = true;
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failed) {
        fail(QStringLiteral("Failed to load boards"));
        co_return;
    }
    m_boards = boards;
    sortByOrder(m_boards);
    Q_EMIT stateChanged();
    Q_EMIT boardsChanged();
}

void BoardSettingsPage::openCreate()
{
    m_createForm->open();
}

void BoardSettingsPage::cancelCreate()
{
    m_createForm->close();
}

QCoro::Task<void> BoardSettingsPage::create()
{
    // The user id is empty until enter() has read it, so no row is written without an owner.
    if (!m_createForm->canSubmit() || !m_data || m_userId.isEmpty())
        co_return;
    QPointer<BoardSettingsPage> self(this);
    QSet<QString> taken;
    for (const data::Board &board : std::as_const(m_boards))
        taken.insert(board.slug);
    const QString name = m_createForm->trimmedName();
    const QJsonObject row{{QStringLiteral("name"), name},
                          {QStringLiteral("slug"), board_rules::slugFor(name, taken)},
                          {QStringLiteral("color"), m_createForm->color()},
                          {QStringLiteral("description"), orNull(m_createForm->trimmedDescription())},
                          {QStringLiteral("user_id"), m_userId},
                          {QStringLiteral("display_order"), board_rules::freeDisplayOrder(m_boards)},
                          {QStringLiteral("is_default"), false},
                          {QStringLiteral("is_preprocessing"), false},
                          {QStringLiteral("is_hidden"), false}};
    data::Board stored;
    try {
        stored = co_await custom_board_writes::insert(m_data, row);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to create board:" << error.what();
        if (self)
            fail(QStringLiteral("Failed to create board"));
        co_return;
    }
    if (!self)
        co_return;
    // The stored row is added, not the one sent, which has no id.
    m_boards.append(stored);
    sortByOrder(m_boards);
    Q_EMIT boardsChanged();
    // Reached only after a successful insert, so a failed one leaves the draft in the form for
    // another try.
    m_createForm->reset();
}

void BoardSettingsPage::startEdit(const QString &boardId)
{
    if (const data::Board *board = customBoard(boardId))
        m_editForm->edit(*board);
}

void BoardSettingsPage::cancelEdit()
{
    m_editForm->close();
}

QCoro::Task<void> BoardSettingsPage::saveEdit()
{
    // The id and the drafts are copied before the write: the form may be closed or changed
    // meanwhile, and the loop below must apply what was sent.
    const QString boardId = m_editForm->boardId();
    if (boardId.isEmpty() || !m_editForm->canSubmit() || !m_data)
        co_return;
    QPointer<BoardSettingsPage> self(this);
    const QString name = m_editForm->trimmedName();
    const QString color = m_editForm->color();
    const QString description = m_editForm->trimmedDescription();
    const QJsonObject changes{{QStringLiteral("name"), name},
                              {QStringLiteral("color"), color},
                              {QStringLiteral("description"), orNull(description)}};
    try {
        co_await custom_board_writes::update(m_data, boardId, changes);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to update board:" << error.what();
        if (self)
            fail(QStringLiteral("Failed to update board"));
        co_return;
    }
    if (!self)
        co_return;
    for (data::Board &board : m_boards) {
        if (board.id == boardId) {
            board.name = name;
            board.color = color;
            board.description = description;
        }
    }
    Q_EMIT boardsChanged();
    // Another board may have been opened for editing during the write; its form is left alone.
    if (m_editForm->boardId() == boardId)
        m_editForm->close();
}

// Swaps the display orders of two neighbours among the custom boards, so system boards between
// them are stepped over. With custom boards at orders 3 and 7 and a system board at 5, moving the
// first down gives it 7 and its neighbour 3. The id is taken by value because the coroutine can
// outlive the caller's string.
QCoro::Task<void> BoardSettingsPage::move(QString boardId, int step)
{
    QList<data::Board> custom;
    for (const data::Board &board : std::as_const(m_boards)) {
        if (board_rules::isCustom(board))
            custom.append(board);
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < custom.size(); ++i) {
        if (custom[i].id == boardId)
            at = i;
    }
    // An unknown id leaves the index at -1, and a step of +1 then gives 0, which can be a valid
    // index; that is why the index is checked on its own. Moving the first board up or the last
    // one down ends here too.
    const qsizetype other = at + step;
    if (at < 0 || other < 0 || other >= custom.size() || !m_data)
        co_return;
    QPointer<BoardSettingsPage> self(this);
    const data::Board moving = custom[at];
    const data::Board neighbour = custom[other];
    const QJsonObject movingChange{{QStringLiteral("display_order"), neighbour.displayOrder}};
    const QJsonObject neighbourChange{{QStringLiteral("display_order"), moving.displayOrder}};
    try {
        co_await custom_board_writes::update(m_data, moving.id, movingChange);
        co_await custom_board_writes::update(m_data, neighbour.id, neighbourChange);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to update board:" << error.what();
        if (self)
            fail(QStringLiteral("Failed to update board"));
        co_return;
    }
    if (!self)
        co_return;
    for (data::Board &board : m_boards) {
        if (board.id == moving.id)
            board.displayOrder = neighbour.displayOrder;
        else if (board.id == neighbour.id)
            board.displayOrder = moving.displayOrder;
    }
    sortByOrder(m_boards);
    Q_EMIT boardsChanged();
}

void BoardSettingsPage::askRemove(const QString &boardId)
{
    if (!customBoard(boardId))
        return;
    // The question may be answered long after this call, so the action holds its own copy of the
    // id and a guarded pointer to the page.
    QPointer<BoardSettingsPage> self(this);
    m_confirmation->ask(QStringLiteral("Are you sure you want to delete this board? Emails will be moved to Inbox."),
                        [self, boardId] {
                            if (self)
                                self->remove(boardId);
                        });
}

QCoro::Task<void> BoardSettingsPage::remove(QString boardId)
{
    QPointer<BoardSettingsPage> self(this);
    const auto inbox = board_rules::inboxBoard(m_boards);
    try {
        // A missing inbox takes the same path as a failed write: the board stays and the message
        // is shown.
        if (!inbox || !m_data)
            throw std::runtime_error("no inbox board to move the mail to");
        co_await custom_board_writes::removeMovingMail(m_data, boardId, inbox->id);
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to delete board:" << error.what();
        if (self)
            fail(QStringLiteral("Failed to delete board"));
        co_return;
    }
    if (!self)
        co_return;
    m_boards.erase(std::remove_if(m_boards.begin(), m_boards.end(),
                                  [&boardId](const data::Board &board) { return board.id == boardId; }),
                   m_boards.end());
    Q_EMIT boardsChanged();
    if (m_editForm->boardId() == boardId)
        m_editForm->close();
}

} // namespace tarvexa
