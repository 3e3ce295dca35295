/*
 * Declares the BoardAccess implementation that is backed by a BoardPage. Its only member is the
 * reference to the page, so nothing is cached and each read gives the page's state at the time of
 * the call. The signals are inherited from BoardAccess; none are added here.
 */
#pragma once

#include "board/board_access.h"

namespace tarvexa {

// Only references and pointers to these two are used here, so their headers are needed in the
// source file alone.
class BoardColumn;
class BoardPage;

// The board page's side of the panel seam: reads come from the page's parts, each intent is
// carried out on them with the redraw it needs, and the parts' signals are passed on.
class PageBoardAccess : public BoardAccess
{
    Q_OBJECT
public:
    // The page is kept by reference and has to outlive this object; `parent` decides ownership
    // separately.
    explicit PageBoardAccess(BoardPage &page, QObject *parent = nullptr);

    AppServices *app() const override;
    std::shared_ptr<BoardData> data() const override;
    PanelState *panels() const override;
    QString userId() const override;
    QString agentLanguage() const override;
    QString timezone() const override;

    QList<data::Board> boards() const override;
    QVariantMap boardColors() const override;
    QList<data::Tag> allTags() const override;
    const CardContext &cardContext() const override;
    // This and the two column lookups return nullopt for something the page does not hold, so test
    // the result before using it.
    std::optional<data::Email> findEmail(const QString &emailId) const override;
    std::optional<data::Board> column(const QString &boardId) const override;
    std::optional<data::Board> columnBySlug(const QString &slug) const override;
    QList<data::Board> allColumns() const override;
    QList<data::Board> shownColumns() const override;
    qreal shownColumnsWidth() const override;
    QList<data::Email> columnEmails(const QString &boardId) const override;
    QStringList columnEmailIds(const QString &boardId) const override;
    int pendingSuggestionCount() const override;

    void markEmailRead(const QString &emailId) override;
    void mergeTags(const QHash<QString, QList<data::Tag>> &tags) override;
    void addEmailTag(const QString &emailId, const data::Tag &tag) override;
    void removeEmailTag(const QString &emailId, const QString &tagId) override;
    void removeCards(const QSet<QString> &emailIds) override;
    void removeDraft(const QString &draftId, const QString &threadId) override;
    // Both show functions do nothing to the cards when the column does not exist, and neither
    // creates it; setSharedColumns() is what makes missing shared columns.
    void showColumnPage(const QString &boardId, const QList<data::Email> &emails, bool hasMore) override;
    void showSharedColumn(const QString &boardId, const QList<data::Email> &emails,
                          const QHash<QString, QString> &owners) override;
    void setSharedColumns(const QList<data::Board> &columns) override;
    void removeColumnCards(const QString &boardId, const QSet<QString> &emailIds) override;
    bool recentlyMoved(const QString &emailId) const override;
    bool cardHeld() const override;
    void handleSharedMoves(SharedMove move) override;
    // The id is taken by value and moved into the task, which may outlive the caller's string.
    QCoro::Task<bool> trashThread(QString emailId) override;
    QCoro::Task<bool> completeThread(QString emailId) override;
    void closeSystemColumns() override;
    QCoro::Task<void> showOnlySystemColumn(QString slug) override;
    void setSuggestionMarks(bool on, const QStringList &emailIds, const QStringList &threadIds,
                            const QColor &color) override;
    bool scrollToCard(const QString &columnSlug, const QString &emailId) override;
    void refreshBoardLayouts() override;
    void setResultsColumnActive(bool active) override;

private:
    // To be called once per column, since a second call would connect the signals again and report
    // each change twice.
    void watch(BoardColumn *column);

    BoardPage &m_page;
};

} // namespace tarvexa
