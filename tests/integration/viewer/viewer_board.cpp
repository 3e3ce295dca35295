/*
 * Sets up a signed-in sandbox user with a loaded board page and gives viewer tests short ways to
 * reach it. The constructor registers the conversation controller, signs the user in and then
 * starts the page; the accessors go through that page's panels, so what they return belongs to the
 * current page and must be fetched again after restartPage(). Set-up failures end the run with
 * qFatal, while open() and the fault helpers report through their return value.
 */
#include "viewer_board.h"

#include "board/column_kind.h"
#include "fixtures/sandbox_instance.h"
#include "frame/panel_state.h"
#include "inbox/board_column.h"
#include "inbox/board_column_model.h"
#include "inbox/board_contents.h"
#include "inbox/board_page.h"
#include "viewer/open_conversation.h"

#include <QJsonArray>
#include <QTest>

namespace tarvexa::testing {

ViewerBoard::ViewerBoard(SandboxInstance &sandbox, const QString &seed)
    : services(std::make_unique<BoardServices>(sandbox))
{
    registry.addController(QStringLiteral("conversation"),
                           [](BoardAccess &board) -> QObject * { return new OpenConversation(board); });
    services->app.panels = &registry;
    QString error;
    if (!services->createSignedInUser(sandbox, seed, &error))
        qFatal("cannot create user: %s", qPrintable(error));
    restartPage();
}

void ViewerBoard::restartPage()
{
    // The old page is destroyed before the new one is built; assigning alone would construct the
    // second while the first still existed.
    page.reset();
    page = std::make_unique<BoardPage>();
    page->setApp(&services->app);
    page->start();
    if (!QTest::qWaitFor([&] { return page->state() == BoardPage::PageState::Ready; }, 30000))
        qFatal("the board did not load");
    // The user's tags arrive after the columns.
    if (!QTest::qWaitFor([&] { return !page->contents().allTags().isEmpty(); }, 10000))
        qFatal("the user's tags did not arrive");
}

// Defined here because the header only forward-declares BoardPage, and unique_ptr needs the full
// type to delete it. Members go in reverse order of declaration, so the page is destroyed before
// the services and registry it uses.
ViewerBoard::~ViewerBoard() = default;

OpenConversation &ViewerBoard::conversation() const
{
    return *qobject_cast<OpenConversation *>(page->panels()->controller(QStringLiteral("conversation")));
}

ComposeSession &ViewerBoard::compose() const
{
    return *conversation().compose();
}

QJsonArray ViewerBoard::rows(const QString &column, const QString &value)
{
    return services->emailRows(column, value, QStringLiteral("*"));
}

QJsonObject ViewerBoard::row(const QString &column, const QString &value)
{
    QJsonObject newest;
    for (const QJsonValue &found : rows(column, value)) {
        const QJsonObject candidate = found.toObject();
        // The first row is taken as it is, and later ones replace it only with a strictly greater
        // date: for dates 5, 9, 9 the second row is returned. With no rows the result is an empty
        // object.
        if (newest.isEmpty() || candidate.value(QStringLiteral("internal_date")).toDouble()
                                    > newest.value(QStringLiteral("internal_date")).toDouble())
            newest = candidate;
    }
    return newest;
}

const data::Email *ViewerBoard::cardOfNew(const QString &except) const
{
    const BoardColumn *column = page->columnBySlug(column_kind::kNew);
    for (const data::Email &email : column->cards()->rows()) {
        if (!email.threadId.isEmpty() && !email.fromEmail.isEmpty() && email.id != except && email.threadId != except)
            return &email;
    }
    return nullptr;
}

bool ViewerBoard::open(const QString &emailId, const QString &boardId)
{
    page->panels()->openEmail(emailId, boardId);
    return QTest::qWaitFor([&] {
        return conversation().emailId() == emailId && !conversation().loadingThread();
    }, 15000);
}

bool ViewerBoard::holdNextAnswer(SandboxInstance &sandbox, const QString &method, const QString &path)
{
    const QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("method"), method},
                            {QStringLiteral("delay_ms"), 2000}, {QStringLiteral("times"), 1}};
    return sandbox.addFault(fault) > 0;
}

bool ViewerBoard::answerHeld(SandboxInstance &sandbox)
{
    // A fault for one request leaves the list when that request hits it.
    return sandbox.request("GET", QStringLiteral("/__sandbox/faults")).value(QStringLiteral("faults")).toArray().isEmpty();
}

} // namespace tarvexa::testing
