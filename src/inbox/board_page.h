#pragma once

#include "inbox/card_context.h"
#include "inbox/visible_columns.h"
#include "services/data/board.h"
#include "services/data/email.h"
#include "services/data/tag.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

Q_MOC_INCLUDE("frame/app_services.h")
Q_MOC_INCLUDE("inbox/board_startup.h")
Q_MOC_INCLUDE("inbox/board_column_list.h")
Q_MOC_INCLUDE("inbox/board_column.h")
Q_MOC_INCLUDE("inbox/drag/board_drag.h")
Q_MOC_INCLUDE("inbox/move_picker.h")

namespace tarvexa {

class AppServices;
class BoardColumn;
class BoardColumnList;
class BoardDrag;
class BoardStartup;
class MovePicker;
class PositionSaves;
struct BoardData;

// The inbox board on route "/": which columns exist and show, their cards and paging, the
// header's toggles and the page state. Views bind to it; other panels call its operations.
class BoardPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BoardController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(tarvexa::BoardStartup *startup READ startup CONSTANT)
    Q_PROPERTY(PageState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool loadingBoards READ loadingBoards NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool setupActive READ setupActive NOTIFY stateChanged)
    Q_PROPERTY(bool hasBoards READ hasBoards NOTIFY boardsChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(QString userTimeFormat READ userTimeFormat NOTIFY stateChanged)
    Q_PROPERTY(tarvexa::BoardColumnList *columns READ columns CONSTANT)
    Q_PROPERTY(QVariantMap boardColors READ boardColors NOTIFY boardsChanged)
    Q_PROPERTY(bool showSpam READ showSpam NOTIFY togglesChanged)
    Q_PROPERTY(bool showTrash READ showTrash NOTIFY togglesChanged)
    Q_PROPERTY(bool showDrafts READ showDrafts NOTIFY togglesChanged)
    Q_PROPERTY(bool showComplete READ showComplete NOTIFY togglesChanged)
    Q_PROPERTY(bool showSent READ showSent NOTIFY togglesChanged)
    Q_PROPERTY(int draftsCount READ draftsCount NOTIFY draftsCountChanged)
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY narrowChanged)
    Q_PROPERTY(int mobileTabIndex READ mobileTabIndex WRITE setMobileTabIndex NOTIFY mobileTabIndexChanged)
    Q_PROPERTY(qreal rowWidth READ rowWidth WRITE setRowWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal detailWidth READ detailWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowRightPadding READ rowRightPadding NOTIFY layoutChanged)
    Q_PROPERTY(bool chatOpen READ chatOpen NOTIFY panelsChanged)
    Q_PROPERTY(bool chatMinimized READ chatMinimized NOTIFY panelsChanged)
    Q_PROPERTY(bool autoGreet READ autoGreet NOTIFY panelsChanged)
    Q_PROPERTY(bool filterOpen READ filterOpen NOTIFY panelsChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY panelsChanged)
    Q_PROPERTY(bool activityOpen READ activityOpen NOTIFY panelsChanged)
    Q_PROPERTY(bool composingNew READ composingNew NOTIFY panelsChanged)
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY panelsChanged)
    Q_PROPERTY(int pendingSuggestionCount READ pendingSuggestionCount NOTIFY pendingSuggestionCountChanged)
    Q_PROPERTY(QString openedEmailId READ openedEmailId NOTIFY openedEmailChanged)
    Q_PROPERTY(QString openedEmailBoardId READ openedEmailBoardId NOTIFY openedEmailChanged)
    Q_PROPERTY(bool markingMode READ markingMode NOTIFY markingChanged)
    Q_PROPERTY(QColor levitateColor READ levitateColor NOTIFY markingChanged)
    Q_PROPERTY(tarvexa::BoardDrag *drag READ drag CONSTANT)
    Q_PROPERTY(tarvexa::MovePicker *movePicker READ movePicker CONSTANT)
public:
    // The page body, checked in this order.
    enum class PageState { Checking, Setup, Loading, Failed, Ready };
    Q_ENUM(PageState)

    explicit BoardPage(QObject *parent = nullptr);
    ~BoardPage() override;

    AppServices *app() const;
    void setApp(AppServices *app);
    BoardStartup *startup() const { return m_startup; }
    PageState state() const;
    bool loadingBoards() const { return m_loadingBoards; }
    QString loadError() const { return m_loadError; }
    bool setupActive() const { return m_setupActive; }
    bool hasBoards() const { return !m_boards.isEmpty(); }
    QString userId() const;
    QString userTimeFormat() const { return m_context.timeFormat; }
    BoardColumnList *columns() const { return m_columns; }
    QVariantMap boardColors() const { return m_boardColors; }
    bool showSpam() const { return m_toggles.spam; }
    bool showTrash() const { return m_toggles.trash; }
    bool showDrafts() const { return m_toggles.drafts; }
    bool showComplete() const { return m_toggles.complete; }
    bool showSent() const { return m_toggles.sent; }
    int draftsCount() const;
    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    int mobileTabIndex() const { return m_mobileTabIndex; }
    void setMobileTabIndex(int index);
    qreal rowWidth() const { return m_rowWidth; }
    void setRowWidth(qreal width);
    qreal detailWidth() const { return m_detailWidth; }
    qreal rowRightPadding() const { return m_rowRightPadding; }
    bool chatOpen() const { return m_chatOpen; }
    bool chatMinimized() const { return m_chatMinimized; }
    bool autoGreet() const { return m_autoGreet; }
    bool filterOpen() const { return m_filterOpen; }
    bool searchActive() const { return m_searchActive; }
    bool activityOpen() const { return m_activityOpen; }
    bool composingNew() const { return m_composingNew; }
    bool backVisible() const;
    int pendingSuggestionCount() const { return m_pendingSuggestionCount; }
    QString openedEmailId() const { return m_context.openedEmailId; }
    QString openedEmailBoardId() const { return m_openedEmailBoardId; }
    bool markingMode() const { return m_context.markingMode; }
    QColor levitateColor() const { return m_levitateColor; }
    BoardDrag *drag() const { return m_drag; }
    MovePicker *movePicker() const { return m_movePicker; }

    // Every board as last read, hidden ones included, then the shared columns.
    const QList<data::Board> &boards() const { return m_boards; }
    // The column of a board, or none.
    Q_INVOKABLE tarvexa::BoardColumn *column(const QString &boardId) const;
    BoardColumn *columnBySlug(const QString &slug) const;
    const CardContext &cardContext() const { return m_context; }
    QList<data::Tag> allTags() const { return m_allTags; }

    // Runs the start-up; the columns load once it reports the setup complete.
    Q_INVOKABLE void start();
    Q_INVOKABLE void loadBoards(bool forReview = false);
    QCoro::Task<void> loadBoardsTask(bool forReview);
    // The first read of a system column; nothing when it is loaded or absent. Fails with the
    // read's failure, so that the toggle can leave the column hidden.
    QCoro::Task<void> loadSystemBoard(QString slug);
    Q_INVOKABLE void toggleSystemBoard(const QString &slug);
    QCoro::Task<void> toggleSystemBoardTask(QString slug);
    Q_INVOKABLE void closeSystemBoards();
    // Asks the view to scroll the column into view, aligned at its start ("left") or end.
    Q_INVOKABLE void scrollBoardIntoView(const QString &slug, const QString &side);
    Q_INVOKABLE void loadMoreEmails(const QString &boardId);
    QCoro::Task<void> loadMoreEmailsTask(QString boardId);
    // Re-reads the first page of every loaded own column. Calls while one runs (or while a
    // drag holds refreshes) become one more refresh afterwards.
    Q_INVOKABLE void refreshBoards();
    QCoro::Task<void> refreshBoardsTask();
    bool refreshing() const { return m_refreshing; }

    // While held (a card is being dragged or its drop stored), refreshes wait and one runs
    // when the last hold ends, so a re-read never pulls a card from under the pointer.
    void holdRefresh();
    void releaseRefresh();

    // Every message of the e-mail's thread to the board at position 0; the ids moved.
    QCoro::Task<QStringList> moveThreadToBoard(QString emailId, QString boardId);
    // Stores the column's order as sparse positions, 100 ms after the last request.
    Q_INVOKABLE void saveBoardPositions(const QString &boardId);
    QCoro::Task<void> saveBoardPositionsTask(QString boardId);
    // Column widths change over the layout animation; grids re-measure along with it.
    Q_INVOKABLE void refreshBoardLayouts();
    // The column's grid follows its cards again after they changed outside a drag.
    Q_INVOKABLE void resyncBoardGrid(const QString &boardId);

    // Card quick actions.
    Q_INVOKABLE void trashFromCard(const QString &emailId);
    QCoro::Task<void> trashFromCardTask(QString emailId);
    Q_INVOKABLE void completeFromCard(const QString &emailId);
    QCoro::Task<void> completeFromCardTask(QString emailId);

    // Onboarding's two answers.
    Q_INVOKABLE void setupComplete();
    Q_INVOKABLE void loadBoardsForReview();

    // The open e-mail; the viewer reads and replaces these.
    Q_INVOKABLE void openEmail(const QString &emailId, const QString &boardId);
    Q_INVOKABLE void closeEmail();

    // Header actions; the panels they open read these flags.
    Q_INVOKABLE void toggleChat();
    Q_INVOKABLE void toggleFilter();
    Q_INVOKABLE void toggleActivity();
    Q_INVOKABLE void startNewEmail();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void greetSent();

    // Suggestion marking: which cards stand out and in which colour.
    // A click on a card in marking mode; the suggestion panel owns the selection.
    Q_INVOKABLE void toggleMarkedCard(const QString &emailId);
    Q_INVOKABLE void setMarkedCards(bool markingMode, const QStringList &emailIds,
                                    const QStringList &threadIds, const QColor &color = QColor());

    Q_INVOKABLE QString formatEmailDate(const QString &text, bool withTime = false) const;

Q_SIGNALS:
    void appChanged();
    void stateChanged();
    void boardsChanged();
    void togglesChanged();
    void draftsCountChanged();
    void narrowChanged();
    void mobileTabIndexChanged();
    void layoutChanged();
    void panelsChanged();
    void pendingSuggestionCountChanged();
    void openedEmailChanged();
    void markingChanged();
    // Tags or thread information changed; cards redraw their decorations.
    void cardContextChanged();
    // One step of the page's load, in the order it runs: "boards", "columns", "tags",
    // "allTags", "shared", "subscribe", "draftThreads", "threadMeta", "suggestions",
    // "autopilot". Lets the panels that hang off the load follow it.
    void loadStep(const QString &step);
    // The change-notification channel should be opened now (it belongs to live refresh).
    void notificationsWanted();
    // The view scrolls the row to this column on the next frame.
    void scrollRequested(int index, const QString &side);
    void newEmailRequested();
    void markToggleRequested(const QString &emailId);

private:
    void onStartupPhase();
    QCoro::Task<void> clearStaleFocus(QString userId);
    void rebuildColumns();
    void relayout();
    void setLoading(bool loading);
    void setToggle(const QString &slug, bool shown);
    bool toggled(const QString &slug) const;
    BoardColumn *ensureColumn(const data::Board &board);
    const data::Email *findEmail(const QString &emailId) const;
    void removeEverywhere(const QSet<QString> &ids);
    // On the next frame, after the lists were drawn, every grid follows its column again.
    void resyncGridsLater();
    void mergeTags(const QHash<QString, QList<data::Tag>> &tags);
    void contextChanged();
    QCoro::Task<void> loadDraftThreads();
    QCoro::Task<void> loadThreadMeta();
    QCoro::Task<void> loadSuggestionCount();
    QStringList loadedEmailIds() const;

    QPointer<AppServices> m_app;
    BoardStartup *m_startup;
    std::shared_ptr<BoardData> m_data;
    BoardColumnList *m_columns;
    QHash<QString, BoardColumn *> m_columnById;
    QList<data::Board> m_boards;
    QList<data::Tag> m_allTags;
    QVariantMap m_boardColors;
    CardContext m_context;
    SystemToggles m_toggles;
    bool m_setupActive = false;
    bool m_loadingBoards = false;
    QString m_loadError;
    bool m_refreshing = false;
    int m_refreshHolds = 0;
    bool m_refreshWanted = false;
    BoardDrag *m_drag;
    MovePicker *m_movePicker;
    PositionSaves *m_positionSaves;
    bool m_narrow = false;
    bool m_initialTabChosen = false;
    int m_mobileTabIndex = 0;
    qreal m_rowWidth = 0;
    qreal m_detailWidth = 0;
    qreal m_rowRightPadding = 0;
    bool m_chatOpen = false;
    bool m_chatMinimized = false;
    bool m_autoGreet = false;
    bool m_filterOpen = false;
    bool m_searchActive = false;
    bool m_activityOpen = false;
    bool m_composingNew = false;
    int m_pendingSuggestionCount = 0;
    QString m_openedEmailBoardId;
    QColor m_levitateColor = QColor(QStringLiteral("#f44336"));
};

} // namespace tarvexa
