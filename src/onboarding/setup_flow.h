#pragma once

#include "onboarding/setup_step.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroFwd>

Q_MOC_INCLUDE("onboarding/onboarding_form.h")
Q_MOC_INCLUDE("onboarding/review_list_model.h")
Q_MOC_INCLUDE("onboarding/review_thread_model.h")

namespace tarvexa {

class BoardAccess;
class OnboardingForm;
class ReviewListModel;
class ReviewThreadModel;

// The first run of a new account, shown by the board instead of its columns: the preferences
// form (with the mail server first for password accounts), the first fetch's progress, the
// review of the newest conversations and the tagging of those the user marked. Each step is
// recorded by the backend, so the status answer decides where a restarted program resumes.
class SetupFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board page")
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(tarvexa::OnboardingForm *form READ form NOTIFY modeChanged)
    Q_PROPERTY(bool fetchComplete READ fetchComplete NOTIFY fetchChanged)
    Q_PROPERTY(qint64 fetchTotal READ fetchTotal NOTIFY fetchChanged)
    Q_PROPERTY(qint64 fetchProgress READ fetchProgress NOTIFY fetchChanged)
    Q_PROPERTY(qreal fetchFraction READ fetchFraction NOTIFY fetchChanged)
    // "{progress} / {total} emails ({p}%)" in the interface language, empty while the total is 0.
    Q_PROPERTY(QString fetchText READ fetchText NOTIFY fetchChanged)
    Q_PROPERTY(qint64 tagTotal READ tagTotal NOTIFY tagChanged)
    Q_PROPERTY(qint64 tagProgress READ tagProgress NOTIFY tagChanged)
    Q_PROPERTY(qreal tagFraction READ tagFraction NOTIFY tagChanged)
    Q_PROPERTY(QString tagText READ tagText NOTIFY tagChanged)
    Q_PROPERTY(bool fetchPolling READ fetchPolling NOTIFY pollingChanged)
    Q_PROPERTY(bool tagPolling READ tagPolling NOTIFY pollingChanged)
    Q_PROPERTY(tarvexa::ReviewListModel *reviewList READ reviewList CONSTANT)
    Q_PROPERTY(tarvexa::ReviewThreadModel *reviewThread READ reviewThread CONSTANT)
    Q_PROPERTY(bool hasReviewSelection READ hasReviewSelection NOTIFY reviewSelectionChanged)
    Q_PROPERTY(bool reviewThreadLoading READ reviewThreadLoading NOTIFY reviewSelectionChanged)
    Q_PROPERTY(int markedCount READ markedCount NOTIFY marksChanged)
    Q_PROPERTY(QString markedText READ markedText NOTIFY marksChanged)
    Q_PROPERTY(QString conversationsText READ conversationsText NOTIFY reviewListChanged)
    Q_PROPERTY(QString userTimeFormat READ userTimeFormat WRITE setUserTimeFormat NOTIFY userTimeFormatChanged)
public:
    enum class Mode { None, Form, Syncing, Reviewing, Processing };
    Q_ENUM(Mode)

    static constexpr int kFetchPollMs = 2000;
    static constexpr int kTagPollMs = 1500;

    explicit SetupFlow(BoardAccess &board, QObject *parent = nullptr);
    ~SetupFlow() override;

    Mode mode() const { return m_mode; }
    OnboardingForm *form() const;
    bool fetchComplete() const { return m_fetchComplete; }
    qint64 fetchTotal() const { return m_fetchTotal; }
    qint64 fetchProgress() const { return m_fetchProgress; }
    qreal fetchFraction() const;
    QString fetchText() const;
    qint64 tagTotal() const { return m_tagTotal; }
    qint64 tagProgress() const { return m_tagProgress; }
    qreal tagFraction() const;
    QString tagText() const;
    bool fetchPolling() const { return m_fetchPoll.isActive(); }
    bool tagPolling() const { return m_tagPoll.isActive(); }
    ReviewListModel *reviewList() const { return m_reviewList; }
    ReviewThreadModel *reviewThread() const { return m_reviewThread; }
    bool hasReviewSelection() const { return !m_selectionId.isEmpty(); }
    bool reviewThreadLoading() const { return m_threadLoading; }
    int markedCount() const { return int(m_marked.size()); }
    QString markedText() const;
    QString conversationsText() const;
    QSet<QString> marked() const { return m_marked; }
    QString userTimeFormat() const { return m_timeFormat; }
    void setUserTimeFormat(const QString &format);
    // Test timings; the program keeps the defaults.
    void setPollIntervals(int fetchMs, int tagMs);

    // The board shows the flow: the backend's status decides the step.
    Q_INVOKABLE void start();
    // A status answer: decides the step (also what start() does with the one it reads).
    void setAuthStatus(const QJsonObject &status);
    // Reads the loaded columns again for the review list.
    Q_INVOKABLE void rebuildReview();
    Q_INVOKABLE void toggleGroup(int row);
    Q_INVOKABLE void showConversation(int row);
    Q_INVOKABLE void continueToInbox();

Q_SIGNALS:
    void modeChanged();
    void fetchChanged();
    void tagChanged();
    void pollingChanged();
    void reviewListChanged();
    void reviewSelectionChanged();
    void marksChanged();
    void userTimeFormatChanged();
    // Nothing is left to do: the board loads normally.
    void setupCompleted();
    // The review needs the columns (with the complete column's newest cards).
    void boardsForReviewWanted();

private:
    QCoro::Task<void> readStatus();
    QCoro::Task<void> pollFetch();
    QCoro::Task<void> pollTagging();
    QCoro::Task<void> loadConversation(QString emailId, QString threadId);
    QCoro::Task<void> finishReview(QStringList markedIds);
    void setMode(Mode mode);
    void showForm();
    void startSyncing();
    void startReviewing();
    void complete();
    void stopPolls();
    void applyFetchNumbers(const QJsonObject &status);

    BoardAccess &m_board;
    Mode m_mode = Mode::None;
    QPointer<OnboardingForm> m_form;
    bool m_fetchComplete = true;
    qint64 m_fetchTotal = 0;
    qint64 m_fetchProgress = 0;
    qint64 m_tagTotal = 0;
    qint64 m_tagProgress = 0;
    QTimer m_fetchPoll;
    quint64 m_fetchReadsStarted = 0;
    quint64 m_fetchReadApplied = 0;
    QTimer m_tagPoll;
    QTimer m_reviewRebuild;
    ReviewListModel *m_reviewList;
    ReviewThreadModel *m_reviewThread;
    QSet<QString> m_marked;
    QString m_selectionId;
    bool m_threadLoading = false;
    quint64 m_threadRequest = 0;
    QString m_timeFormat = QStringLiteral("24h");
};

} // namespace tarvexa
