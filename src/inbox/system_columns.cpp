/*
 * Switches the system columns on and off and has BoardLoader read their boards. The state is one
 * SystemToggles value, and togglesChanged follows each change to it. toggleTask() loads a board
 * before showing its column, while showOnly() shows the column first and loads afterwards.
 * toggleTask() and closeAll() close the open e-mail when its board is among those they hide.
 */
#include "inbox/system_columns.h"

#include "board/column_kind.h"
#include "core/logging.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_contents.h"
#include "inbox/board_loader.h"

#include <QPointer>

namespace tarvexa {

namespace {

const QStringList kSystemSlugs{column_kind::kSpam, column_kind::kTrash, column_kind::kDrafts,
                               column_kind::kComplete, column_kind::kSent};

} // namespace

SystemColumns::SystemColumns(BoardContents &contents, BoardLoader &loader, PanelState &panels, QObject *parent)
    : QObject(parent)
    , m_contents(contents)
    , m_loader(loader)
    , m_panels(panels)
{
}

bool SystemColumns::anyShown() const
{
    return m_toggles.spam || m_toggles.trash || m_toggles.drafts || m_toggles.complete || m_toggles.sent;
}

bool SystemColumns::shown(const QString &slug) const
{
    if (slug == column_kind::kSpam)
        return m_toggles.spam;
    if (slug == column_kind::kTrash)
        return m_toggles.trash;
    if (slug == column_kind::kDrafts)
        return m_toggles.drafts;
    if (slug == column_kind::kComplete)
        return m_toggles.complete;
    if (slug == column_kind::kSent)
        return m_toggles.sent;
    return false;
}

// An unknown slug changes nothing. No signal goes out from here, so the caller emits
// togglesChanged once its whole change is made.
void SystemColumns::set(const QString &slug, bool shown)
{
    if (slug == column_kind::kSpam)
        m_toggles.spam = shown;
    else if (slug == column_kind::kTrash)
        m_toggles.trash = shown;
    else if (slug == column_kind::kDrafts)
        m_toggles.drafts = shown;
    else if (slug == column_kind::kComplete)
        m_toggles.complete = shown;
    else if (slug == column_kind::kSent)
        m_toggles.sent = shown;
}

bool SystemColumns::holdsOpenEmail(const QStringList &slugs) const
{
    if (m_panels.openedEmailId().isEmpty())
        return false;
    for (const QString &slug : slugs) {
        // There may be no column for a slug, so the pointer is tested before use.
        const BoardColumn *column = m_contents.columnBySlug(slug);
        if (column && column->boardId() == m_panels.openedEmailBoardId())
            return true;
    }
    return false;
}

void SystemColumns::toggle(const QString &slug)
{
    toggleTask(slug);
}

// The slug is taken by value because it is used again after the await, when a caller's reference
// could be gone.
QCoro::Task<void> SystemColumns::toggleTask(QString slug)
{
    QPointer<SystemColumns> self(this);
    if (!column_kind::isSystem(slug))
        co_return;
    if (shown(slug)) {
        if (holdsOpenEmail({slug}))
            m_panels.closeEmail();
        set(slug, false);
        Q_EMIT togglesChanged();
        co_return;
    }
    // With Trash showing and Spam toggled, Trash goes at once and Spam appears only after its
    // load; if that load fails, no system column shows.
    closeAll();
    try {
        co_await m_loader.loadSystemBoard(slug);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load system board:" << slug << error.what();
        co_return;
    }
    if (!self)
        co_return;
    set(slug, true);
    Q_EMIT togglesChanged();
    Q_EMIT scrollWanted(slug, column_kind::side(slug));
}

QCoro::Task<void> SystemColumns::showOnly(QString slug)
{
    if (!column_kind::isSystem(slug))
        co_return;
    // Reset directly, since closeAll() would also close an open e-mail.
    m_toggles = {};
    set(slug, true);
    Q_EMIT togglesChanged();
    Q_EMIT scrollWanted(slug, column_kind::side(slug));
    // A failed load is only logged, so the column stays on.
    co_await ensureLoaded(slug);
}

QCoro::Task<void> SystemColumns::ensureLoaded(QString slug)
{
    try {
        co_await m_loader.loadSystemBoard(slug);
    } catch (const std::exception &error) {
        qCWarning(lcInbox) << "Failed to load system board:" << slug << error.what();
    }
}

void SystemColumns::closeAll()
{
    if (holdsOpenEmail(kSystemSlugs))
        m_panels.closeEmail();
    m_toggles = {};
    Q_EMIT togglesChanged();
}

} // namespace tarvexa
