#pragma once

#include "inbox/visible_columns.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BoardContents;
class BoardLoader;
class PanelState;

// The five on-demand columns (Spam, Trash, Drafts on the left, Complete and Sent on the right):
// at most one shows in the wide layout, each is read the first time it shows, and hiding the
// column of the open e-mail closes the e-mail.
class SystemColumns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board page")
    Q_PROPERTY(bool showSpam READ showSpam NOTIFY togglesChanged)
    Q_PROPERTY(bool showTrash READ showTrash NOTIFY togglesChanged)
    Q_PROPERTY(bool showDrafts READ showDrafts NOTIFY togglesChanged)
    Q_PROPERTY(bool showComplete READ showComplete NOTIFY togglesChanged)
    Q_PROPERTY(bool showSent READ showSent NOTIFY togglesChanged)
public:
    SystemColumns(BoardContents &contents, BoardLoader &loader, PanelState &panels, QObject *parent = nullptr);

    const SystemToggles &toggles() const { return m_toggles; }
    bool showSpam() const { return m_toggles.spam; }
    bool showTrash() const { return m_toggles.trash; }
    bool showDrafts() const { return m_toggles.drafts; }
    bool showComplete() const { return m_toggles.complete; }
    bool showSent() const { return m_toggles.sent; }
    bool anyShown() const;
    bool shown(const QString &slug) const;

    Q_INVOKABLE void toggle(const QString &slug);
    QCoro::Task<void> toggleTask(QString slug);
    Q_INVOKABLE void closeAll();
    // A stored draft opens: its column shows alone, whatever e-mail is open stays open.
    QCoro::Task<void> showOnly(QString slug);
    // The narrow layout's tab of a system column was chosen: its cards are read the first time.
    QCoro::Task<void> ensureLoaded(QString slug);

Q_SIGNALS:
    void togglesChanged();
    // A column was shown; the row scrolls it into view on that side ("left" or "right").
    void scrollWanted(const QString &slug, const QString &side);

private:
    void set(const QString &slug, bool shown);
    // The open e-mail sits in one of the given system columns.
    bool holdsOpenEmail(const QStringList &slugs) const;

    BoardContents &m_contents;
    BoardLoader &m_loader;
    PanelState &m_panels;
    SystemToggles m_toggles;
};

} // namespace tarvexa
