#pragma once

#include "inbox/board_operations.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("frame/app_services.h")
Q_MOC_INCLUDE("frame/panel_state.h")
Q_MOC_INCLUDE("inbox/board_startup.h")
Q_MOC_INCLUDE("inbox/board_loader.h")
Q_MOC_INCLUDE("inbox/board_column_list.h")
Q_MOC_INCLUDE("inbox/board_column.h")
Q_MOC_INCLUDE("inbox/card_actions.h")
Q_MOC_INCLUDE("inbox/card_marks.h")
Q_MOC_INCLUDE("inbox/pending_suggestions.h")
Q_MOC_INCLUDE("inbox/system_columns.h")
Q_MOC_INCLUDE("inbox/drag/board_drag.h")
Q_MOC_INCLUDE("inbox/move_picker.h")

namespace tarvexa {

class AppServices;
class BoardAccess;
class BoardColumnList;
class BoardContents;
class BoardDrag;
class BoardLoader;
class BoardStartup;
class CardActions;
class CardMarks;
class MovePicker;
class PanelState;
class PendingSuggestions;
class PositionSaves;
class SystemColumns;
struct BoardData;
struct BoardLayout;
struct CardContext;

// The inbox board on route "/": it puts the board's parts together (start-up, loading, system
// columns, card actions, marks, the panel state the panels plug into), keeps the visible
// columns and their widths, hands dragging and the move picker the board operations, and gives
// the panels their access to the board.
class BoardPage : public QObject, public BoardOperations
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BoardController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(tarvexa::BoardStartup *startup READ startup CONSTANT)
    Q_PROPERTY(tarvexa::BoardLoader *loader READ loader CONSTANT)
    Q_PROPERTY(tarvexa::SystemColumns *systemColumns READ systemColumns CONSTANT)
    Q_PROPERTY(tarvexa::CardActions *actions READ actions CONSTANT)
    Q_PROPERTY(tarvexa::CardMarks *marks READ marks CONSTANT)
    Q_PROPERTY(tarvexa::PanelState *panels READ panels CONSTANT)
    Q_PROPERTY(tarvexa::PendingSuggestions *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(tarvexa::BoardDrag *drag READ drag CONSTANT)
    Q_PROPERTY(tarvexa::MovePicker *movePicker READ movePicker CONSTANT)
    Q_PROPERTY(PageState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasBoards READ hasBoards NOTIFY boardsChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(QString userTimeFormat READ userTimeFormat NOTIFY stateChanged)
    Q_PROPERTY(tarvexa::BoardColumnList *columns READ columns CONSTANT)
    Q_PROPERTY(QVariantMap boardColors READ boardColors NOTIFY boardsChanged)
    Q_PROPERTY(int draftsCount READ draftsCount NOTIFY draftsCountChanged)
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY narrowChanged)
    Q_PROPERTY(int mobileTabIndex READ mobileTabIndex WRITE setMobileTabIndex NOTIFY mobileTabIndexChanged)
    Q_PROPERTY(qreal rowWidth READ rowWidth WRITE setRowWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal detailWidth READ detailWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowRightPadding READ rowRightPadding NOTIFY layoutChanged)
    // The search results column before the first column; 0 while no search is active.
    Q_PROPERTY(qreal resultsColumnWidth READ resultsColumnWidth NOTIFY layoutChanged)
public:
    // The shown columns follow the boards, the system toggles and the layout.
    void rebuildColumns();
    // The page body, checked in this order.
    enum class PageState { Checking, Unreachable, Setup, Loading, Failed, Ready };
    Q_ENUM(PageState)

    explicit BoardPage(QObject *parent = nullptr);
    ~BoardPage() override;

    AppServices *app() const;
    void setApp(AppServices *app);
    BoardStartup *startup() const { return m_startup; }
    BoardLoader *loader() const { return m_loader; }
    SystemColumns *systemColumns() const { return m_systemColumns; }
    CardActions *actions() const { return m_actions; }
    CardMarks *marks() const { return m_marks; }
    PanelState *panels() const { return m_panels; }
    PendingSuggestions *suggestions() const { return m_suggestions; }
    BoardDrag *drag() const { return m_drag; }
    MovePicker *movePicker() const { return m_movePicker; }
    BoardContents &contents() const { return *m_contents; }
    std::shared_ptr<BoardData> data() const { return m_data; }
    QList<BoardColumn *> shownColumns() const;
    PositionSaves *positionSaves() const { return m_positionSaves; }
    // What the panels may read and do on the board.
    BoardAccess &access() const { return *m_access; }
    PageState state() const;
    bool hasBoards() const;
    QString userId() const;
    QString userTimeFormat() const;
    BoardColumnList *columns() const { return m_columns; }
    QVariantMap boardColors() const;
    int draftsCount() const;
    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    int mobileTabIndex() const { return m_mobileTabIndex; }
    void setMobileTabIndex(int index);
    qreal rowWidth() const { return m_rowWidth; }
    void setRowWidth(qreal width);
    qreal detailWidth() const { return m_detailWidth; }
    qreal rowRightPadding() const { return m_rowRightPadding; }
    qreal resultsColumnWidth() const { return m_resultsColumnWidth; }
    void setResultsColumnActive(bool active);
    const CardContext &cardContext() const;

    // BoardOperations
    const QList<data::Board> &boards() const override;
    Q_INVOKABLE tarvexa::BoardColumn *column(const QString &boardId) const override;
    bool dragsAllowed() const override;
    void openCard(const QString &emailId, const QString &boardId) override;
    QCoro::Task<QStringList> moveThreadToBoard(QString emailId, QString boardId) override;
    QCoro::Task<QStringList> moveThroughShare(QString emailId, QString fromBoardId, QString toBoardId) override;
    QCoro::Task<void> saveBoardPositions(QString boardId) override;
    void holdRefresh() override;
    void releaseRefresh() override;

    BoardColumn *columnBySlug(const QString &slug) const;

    // Runs the start-up; the columns load once it reports the setup complete.
    Q_INVOKABLE void start();
    // Live refresh: the notification row changed.
    Q_INVOKABLE void refreshBoards();
    // The window gained focus or became visible; the pending suggestions are counted after the
    // refresh or alongside it.
    Q_INVOKABLE void refreshFromWindow(bool recountAfterRefresh);
    // Asks the view to scroll the column into view, aligned at its start ("left") or end.
    Q_INVOKABLE void scrollBoardIntoView(const QString &slug, const QString &side);
    // Column widths change over the layout animation; grids re-measure along with it.
    Q_INVOKABLE void refreshBoardLayouts();
    // The column's grid follows its cards again after they changed outside a drag.
    Q_INVOKABLE void resyncBoardGrid(const QString &boardId);
    // Onboarding's two answers.
    Q_INVOKABLE void setupComplete();
    Q_INVOKABLE void loadBoardsForReview();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE QString formatEmailDate(const QString &text, bool withTime = false) const;
    // Where the keyboard goes from the column at `from` in `direction` (-1 left, 1 right): the
    // nearest shown column with cards the user can reach (none folded away or disabled), or
    // in the narrow layout the neighbouring tab; -1 when there is none.
    Q_INVOKABLE int neighbourColumn(int from, int direction) const;

Q_SIGNALS:
    void appChanged();
    void stateChanged();
    void boardsChanged();
    void draftsCountChanged();
    void narrowChanged();
    void mobileTabIndexChanged();
    void layoutChanged();
    // The view scrolls the row to this column on the next frame.
    void scrollRequested(int index, const QString &side);

private:
    void onStartupPhase();
    void relayout();
    void placeChat(const BoardLayout &layout);
    void onPanelsChanged();
    void resyncGridsLater();
    void makePanelControllers();
    void readAhead();
    // Card dates follow the catalog's zone, clock and language, and are drawn again on a change.
    void followDisplayFormats();

    QPointer<AppServices> m_app;
    BoardContents *m_contents;
    PanelState *m_panels;
    PendingSuggestions *m_suggestions;
    BoardStartup *m_startup;
    BoardLoader *m_loader;
    SystemColumns *m_systemColumns;
    CardActions *m_actions;
    CardMarks *m_marks;
    std::shared_ptr<BoardData> m_data;
    BoardColumnList *m_columns;
    BoardDrag *m_drag;
    MovePicker *m_movePicker;
    BoardAccess *m_access;
    PositionSaves *m_positionSaves;
    QList<QObject *> m_panelControllers;
    bool m_setupActive = false;
    bool m_signedIn = false;
    bool m_narrow = false;
    bool m_initialTabChosen = false;
    int m_mobileTabIndex = 0;
    qreal m_rowWidth = 0;
    qreal m_detailWidth = 0;
    qreal m_rowRightPadding = 0;
    qreal m_resultsColumnWidth = 0;
    bool m_resultsActive = false;
    bool m_resultsLaidOut = false;
};

} // namespace tarvexa
