#pragma once

#include "search/filter_panel.h"
#include "search/search_result_model.h"
#include "services/backend/email_records.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

class BoardAccess;
class PanelState;

// A board's search: runs what the filter panel asks for, holds the results the results column
// shows, and opens a result beside its column. One per board page (the panel registry's
// "search" controller), so the panel's text and the results outlive their views.
class SearchSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board page")
    Q_PROPERTY(tarvexa::FilterPanel *filter READ filter CONSTANT)
    Q_PROPERTY(tarvexa::SearchResultModel *results READ results CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // What a failed search says: the backend's reason, else "Search failed".
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(bool openedFromSearch READ openedFromSearch NOTIFY stateChanged)
    Q_PROPERTY(QStringList activeTags READ activeTags NOTIFY stateChanged)
    Q_PROPERTY(QStringList activeSenders READ activeSenders NOTIFY stateChanged)
public:
    // POST /emails/search with these criteria; its answer.
    using SearchRunner = std::function<QCoro::Task<QJsonValue>(EmailSearch)>;

    static constexpr double kThreshold = 0.5;
    static constexpr int kLimit = 50;

    explicit SearchSession(BoardAccess &board, QObject *parent = nullptr);
    // Tests give the session their own ends to the services.
    SearchSession(BoardAccess &board, FilterPanel::TagReader tags, FilterPanel::SenderReader senders,
                  SearchRunner search, QObject *parent = nullptr);

    FilterPanel *filter() const { return m_filter; }
    SearchResultModel *results() const { return m_results; }
    bool searching() const { return m_searching; }
    bool failed() const { return m_failed; }
    QString failureText() const { return m_failureText; }
    bool openedFromSearch() const { return m_openedFromSearch; }
    QStringList activeTags() const { return m_activeTags; }
    QStringList activeSenders() const { return m_activeSenders; }

    Q_INVOKABLE void runSearch(const QStringList &tags, const QStringList &senders, const QString &freeText);
    Q_INVOKABLE void clearSearch();
    // The last search again (the failed state's button).
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openSearchResult(const QString &emailId);
    // The panel's close: the filter closes and the search ends.
    Q_INVOKABLE void closeFilter();
    // Ctrl+F and "/": the filter opens and its field takes the keyboard.
    Q_INVOKABLE void focusSearch();
    // Down from the search field: the keyboard goes on to the results.
    Q_INVOKABLE void focusResults();

Q_SIGNALS:
    void stateChanged();
    void searchFocusWanted();
    void resultsFocusWanted();

private:
    QCoro::Task<void> search(EmailSearch criteria);
    void followPanels();
    void followOpenedEmail();
    void endSearch();
    void updateConventions();

    BoardAccess &m_board;
    QPointer<PanelState> m_panels;
    FilterPanel *m_filter = nullptr;
    SearchResultModel *m_results = nullptr;
    SearchRunner m_runSearch;
    bool m_searching = false;
    bool m_failed = false;
    QString m_failureText;
    bool m_active = false;
    bool m_openedFromSearch = false;
    bool m_filterWasOpen = false;
    bool m_steering = false;   // the session itself is changing the panel state
    QString m_openedEmailId;
    QStringList m_activeTags;
    QStringList m_activeSenders;
    QString m_lastFreeText;
    // Each search is numbered; only the newest one's answer sets the results.
    quint64 m_request = 0;
};

} // namespace tarvexa
