#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvexa {

// Which of the board's panels are open: the open e-mail (the detail pane), the new-message
// form, the chat, the filter and search, the autopilot activity. The board owns one and hands
// it to every panel, so a panel opens and closes itself here without knowing the page, and
// the page lays its columns out around whatever is open.
class PanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(QString openedEmailId READ openedEmailId NOTIFY openedEmailChanged)
    Q_PROPERTY(QString openedEmailBoardId READ openedEmailBoardId NOTIFY openedEmailChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailChanged)
    Q_PROPERTY(bool composingNew READ composingNew NOTIFY changed)
    Q_PROPERTY(bool composingDraft READ composingDraft NOTIFY changed)
    Q_PROPERTY(bool chatOpen READ chatOpen NOTIFY changed)
    Q_PROPERTY(bool chatMinimized READ chatMinimized NOTIFY changed)
    Q_PROPERTY(bool autoGreet READ autoGreet NOTIFY changed)
    Q_PROPERTY(bool filterOpen READ filterOpen NOTIFY changed)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY changed)
    Q_PROPERTY(bool activityOpen READ activityOpen NOTIFY changed)
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    // Where the board has room for the chat: "column" at the row's end, "fixed" over its right
    // edge, "sheet" over the window's bottom half; with its left edge and width in the board's
    // body for the first two.
    Q_PROPERTY(QString chatPlacement READ chatPlacement NOTIFY chatPlaceChanged)
    Q_PROPERTY(qreal chatX READ chatX NOTIFY chatPlaceChanged)
    Q_PROPERTY(qreal chatWidth READ chatWidth NOTIFY chatPlaceChanged)
public:
    explicit PanelState(QObject *parent = nullptr);

    QString openedEmailId() const { return m_openedEmailId; }
    QString openedEmailBoardId() const { return m_openedEmailBoardId; }
    // The detail pane shows: an open e-mail or the new-message form.
    bool detailOpen() const { return !m_openedEmailId.isEmpty() || m_composingNew; }
    bool composingNew() const { return m_composingNew; }
    // The new-message form holds a stored draft: the pane sits beside Drafts, not New.
    bool composingDraft() const { return m_composingNew && m_composingDraft; }
    bool chatOpen() const { return m_chatOpen; }
    bool chatMinimized() const { return m_chatMinimized; }
    bool autoGreet() const { return m_autoGreet; }
    bool filterOpen() const { return m_filterOpen; }
    bool searchActive() const { return m_searchActive; }
    bool activityOpen() const { return m_activityOpen; }
    bool backVisible() const;
    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    QString chatPlacement() const { return m_chatPlacement; }
    qreal chatX() const { return m_chatX; }
    qreal chatWidth() const { return m_chatWidth; }
    // The board lays the chat out with its columns.
    void setChatPlace(const QString &placement, qreal x, qreal width);
    // The chat as a sheet can be minimised; beside the board it only closes.
    bool chatAsSheet() const { return m_narrow || m_chatPlacement == QLatin1String("sheet"); }

    Q_INVOKABLE void openEmail(const QString &emailId, const QString &boardId);
    Q_INVOKABLE void closeEmail();
    // The header's compose button: the compose panel answers newEmailRequested().
    Q_INVOKABLE void startNewEmail();
    // The compose panel shows its stand-alone form (a new message or a stored draft).
    void showNewEmailForm(bool draft);
    Q_INVOKABLE void closeCompose();

    // The controllers of the panels, made by the page from the registry's factories: a
    // panel's view finds its controller here, so what it shows outlives the view itself.
    void addController(const QString &name, QObject *controller);
    Q_INVOKABLE QObject *controller(const QString &name) const;
    // The header's chat button: in the narrow layout a minimised chat is brought back first.
    Q_INVOKABLE void toggleChat();
    Q_INVOKABLE void closeChat();
    Q_INVOKABLE void minimizeChat();
    Q_INVOKABLE void greetSent();
    Q_INVOKABLE void toggleFilter();
    Q_INVOKABLE void setSearchActive(bool active);
    Q_INVOKABLE void toggleActivity();
    Q_INVOKABLE void closeActivity();
    // Back (the narrow header's button, Escape, the mouse's back button): closes the topmost
    // of filter, open e-mail or new-message form, and search. False when nothing was open.
    Q_INVOKABLE bool goBack();
    // Who closes the detail pane on Back: the viewer first asks about an answer being written.
    // Without one, Back closes it at once.
    void setDetailCloser(std::function<void()> closer) { m_detailCloser = std::move(closer); }

Q_SIGNALS:
    void changed();
    void openedEmailChanged();
    // The detail pane opened or closed; columns change width around it.
    void detailChanged();
    // The chat opened or closed; columns change width around it.
    void chatChanged();
    void newEmailRequested();
    void chatPlaceChanged();

private:
    void setComposingNew(bool composing, bool draft = false);

    QString m_openedEmailId;
    QString m_openedEmailBoardId;
    bool m_composingNew = false;
    bool m_composingDraft = false;
    QHash<QString, QPointer<QObject>> m_controllers;
    std::function<void()> m_detailCloser;
    bool m_chatOpen = false;
    bool m_chatMinimized = false;
    bool m_autoGreet = false;
    bool m_filterOpen = false;
    bool m_searchActive = false;
    bool m_activityOpen = false;
    bool m_narrow = false;
    QString m_chatPlacement = QStringLiteral("column");
    qreal m_chatX = 0;
    qreal m_chatWidth = 0;
};

} // namespace tarvexa
