#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"
#include "services/data/board.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

Q_MOC_INCLUDE("settings/boards/custom_board_form.h")
Q_MOC_INCLUDE("settings/boards/pending_confirmation.h")
Q_MOC_INCLUDE("settings/boards/shared_board_section.h")

namespace tarvexa {

class CustomBoardForm;
class PendingConfirmation;
class SharedBoardSection;
struct SettingsData;

// The board settings page: the user's custom boards (made, edited and removed in the table),
// the shared boards of their teams and the system boards, which it only lists.
class BoardSettingsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BoardSettingsController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Set, it takes the place of every section until the page is entered again.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(QVariantList customBoards READ customBoards NOTIFY boardsChanged)
    Q_PROPERTY(QVariantList systemBoards READ systemBoards NOTIFY boardsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY boardsChanged)
    Q_PROPERTY(tarvexa::CustomBoardForm *createForm READ createForm CONSTANT)
    Q_PROPERTY(tarvexa::CustomBoardForm *editForm READ editForm CONSTANT)
    Q_PROPERTY(tarvexa::SharedBoardSection *shared READ shared CONSTANT)
    Q_PROPERTY(tarvexa::PendingConfirmation *confirmation READ confirmation CONSTANT)
public:
    explicit BoardSettingsPage(QObject *parent = nullptr);
    ~BoardSettingsPage() override;

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QString userId() const { return m_userId; }
    const QList<data::Board> &boards() const { return m_boards; }
    QVariantList customBoards() const;
    QVariantList systemBoards() const;
    // "Manage your email boards (2 custom boards used)".
    QString summary() const;
    CustomBoardForm *createForm() const { return m_createForm; }
    CustomBoardForm *editForm() const { return m_editForm; }
    SharedBoardSection *shared() const { return m_shared; }
    PendingConfirmation *confirmation() const { return m_confirmation; }

    // The session's user, then the boards beside the teams and shared boards.
    QCoro::Task<void> enter();
    QCoro::Task<void> create();
    QCoro::Task<void> saveEdit();
    QCoro::Task<void> remove(QString boardId);
    // The custom board trades places with its neighbour before (-1) or after (+1) it.
    QCoro::Task<void> move(QString boardId, int step);

    Q_INVOKABLE void load() { enter(); }
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void submitCreate() { create(); }
    Q_INVOKABLE void startEdit(const QString &boardId);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void submitEdit() { saveEdit(); }
    Q_INVOKABLE void moveUp(const QString &boardId) { move(boardId, -1); }
    Q_INVOKABLE void moveDown(const QString &boardId) { move(boardId, 1); }
    // Asks first; on consent the board's mail moves to the inbox board and the board goes.
    Q_INVOKABLE void askRemove(const QString &boardId);

Q_SIGNALS:
    void appChanged();
    void stateChanged();
    void boardsChanged();

private:
    QCoro::Task<void> loadBoards();
    void fail(const QString &text);
    const data::Board *customBoard(const QString &boardId) const;
    QString text(const char *key) const;

    QPointer<AppServices> m_app;
    std::shared_ptr<SettingsData> m_data;
    bool m_loading = false;
    QString m_error;
    QString m_userId;
    QList<data::Board> m_boards;
    PendingConfirmation *m_confirmation;
    CustomBoardForm *m_createForm;
    CustomBoardForm *m_editForm;
    SharedBoardSection *m_shared;
};

} // namespace tarvexa
