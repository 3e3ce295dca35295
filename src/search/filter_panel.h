#pragma once

#include "services/data/tag.h"

#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

namespace tarvexa {

// The filter panel's rules: the tag picker, the sender suggestions while typing, the chips and
// what Enter, Escape, Backspace, Search and Clear do. The view binds to it and makes one call
// per key or press; the search itself is the session's (searchRequested).
class FilterPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the search session")
    Q_PROPERTY(QVariantList selectedTags READ selectedTags NOTIFY tagsChanged)
    Q_PROPERTY(QStringList selectedTagIds READ selectedTagIds NOTIFY tagsChanged)
    Q_PROPERTY(QString tagSearchText READ tagSearchText NOTIFY tagsChanged)
    Q_PROPERTY(QVariantList tagOptions READ tagOptions NOTIFY tagsChanged)
    Q_PROPERTY(bool tagListShown READ tagListShown NOTIFY tagsChanged)
    Q_PROPERTY(QString tagPlaceholderKey READ tagPlaceholderKey NOTIFY tagsChanged)
    Q_PROPERTY(QStringList selectedSenders READ selectedSenders NOTIFY sendersChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY freeTextChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(QString freeTextPlaceholderKey READ freeTextPlaceholderKey NOTIFY sendersChanged)
    Q_PROPERTY(bool hasFilters READ hasFilters NOTIFY filtersChanged)
public:
    using TagReader = std::function<QCoro::Task<QList<data::Tag>>()>;
    // The `senders` of GET /emails/senders for a typed text.
    using SenderReader = std::function<QCoro::Task<QJsonArray>(QString)>;

    static constexpr int kSuggestionDelayMs = 200;
    static constexpr int kSuggestionLimit = 5;

    FilterPanel(TagReader tags, SenderReader senders, QObject *parent = nullptr);

    QVariantList selectedTags() const;
    QStringList selectedTagIds() const { return m_selectedTags; }
    QString tagSearchText() const { return m_tagSearch; }
    QVariantList tagOptions() const;
    bool tagListShown() const { return m_tagListOpen && !tagOptions().isEmpty(); }
    QString tagPlaceholderKey() const;
    QStringList selectedSenders() const { return m_selectedSenders; }
    QString freeText() const { return m_freeText; }
    QVariantList suggestions() const { return m_suggestions; }
    bool suggestionsShown() const { return m_suggestionsOpen && !m_suggestions.isEmpty(); }
    QString freeTextPlaceholderKey() const;
    bool hasFilters() const;
    const QList<data::Tag> &allTags() const { return m_allTags; }
    // A suggestion request is waiting for its delay or for its answer.
    bool suggestionPending() const { return m_suggestionTimer.isActive(); }

    // The tag list is read at creation and again at each opening, so a tag made on the tags
    // page meanwhile is offered.
    Q_INVOKABLE void readTags();
    // The page's active lists flow back into the chips.
    void setActive(const QStringList &tagIds, const QStringList &senders);

    // Tag field.
    Q_INVOKABLE void setTagSearchText(const QString &text);
    Q_INVOKABLE void openTagList();
    Q_INVOKABLE void chooseTag(const QString &tagId);
    Q_INVOKABLE void removeTag(const QString &tagId);
    Q_INVOKABLE void tagBackspace();
    Q_INVOKABLE void tagEscape();
    Q_INVOKABLE void pressOutsideTags();

    // Free-text field.
    Q_INVOKABLE void setFreeText(const QString &text);
    Q_INVOKABLE void freeTextFocused();
    Q_INVOKABLE void chooseSender(const QString &address);
    Q_INVOKABLE void removeSender(const QString &address);
    Q_INVOKABLE void freeTextEscape();
    Q_INVOKABLE void pressOutsideSuggestions();
    // A press in the panel: outside the suggestions it hides them, outside the tag area it
    // closes the tag list.
    Q_INVOKABLE void pressed(bool inSuggestions, bool inTagArea);

    // Enter in the field and the Search button.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void tagsChanged();
    void sendersChanged();
    void freeTextChanged();
    void suggestionsChanged();
    void filtersChanged();
    void searchRequested(const QStringList &tags, const QStringList &senders, const QString &freeText);
    void closeRequested();
    void cleared();
    // Where the keyboard goes after a pick.
    void tagFieldFocusWanted();
    void freeTextFocusWanted();

private:
    QCoro::Task<void> fetchTags();
    QCoro::Task<void> fetchSuggestions(QString text);
    void setSuggestions(const QVariantList &suggestions, bool open);
    void dropSuggestions();

    TagReader m_readTags;
    SenderReader m_readSenders;
    QList<data::Tag> m_allTags;
    QStringList m_selectedTags;
    QString m_tagSearch;
    bool m_tagListOpen = false;
    QStringList m_selectedSenders;
    QString m_freeText;
    QVariantList m_suggestions;
    bool m_suggestionsOpen = false;
    QTimer m_suggestionTimer;
    // Each sender request and tag read is numbered; only the newest one's answer is used.
    quint64 m_senderRequest = 0;
    quint64 m_tagRead = 0;
};

} // namespace tarvexa
