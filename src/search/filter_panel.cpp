/*
 * Keeps the state of a search filter: chosen tag ids, chosen sender addresses, the free text and
 * whether the tag list and the sender suggestions are open. Edits update the members and emit a
 * signal; the tag, sender and free-text signals are passed on to filtersChanged, and submit hands
 * out the whole selection through searchRequested. Typing restarts a timer, and its timeout asks
 * the sender reader given to the constructor for suggestions. Tag and sender reads are coroutines
 * with a request number, so an answer that arrives after a newer request, or after the panel is
 * gone, is dropped.
 */
#include "search/filter_panel.h"

#include "search/search_log.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

namespace tarvexa {

namespace {

QVariantMap tagEntry(const data::Tag &tag)
{
    return {{QStringLiteral("id"), tag.id}, {QStringLiteral("name"), tag.name}, {QStringLiteral("color"), tag.color}};
}

bool hasBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

FilterPanel::FilterPanel(TagReader tags, SenderReader senders, QObject *parent)
    : QObject(parent), m_readTags(std::move(tags)), m_readSenders(std::move(senders))
{
    m_suggestionTimer.setSingleShot(true);
    // A coarse timer may fire 5% early; the wait is a promise to the person typing.
    m_suggestionTimer.setTimerType(Qt::PreciseTimer);
    m_suggestionTimer.setInterval(kSuggestionDelayMs);
    // The text is read when the timer fires, not when it was started, so the request carries what
    // the field holds by then.
    connect(&m_suggestionTimer, &QTimer::timeout, this, [this] { fetchSuggestions(m_freeText.trimmed()); });
    // tagsChanged also reports the tag list opening, closing or being searched, so filtersChanged
    // fires for those too, not only for a changed selection.
    connect(this, &FilterPanel::tagsChanged, this, &FilterPanel::filtersChanged);
    connect(this, &FilterPanel::sendersChanged, this, &FilterPanel::filtersChanged);
    connect(this, &FilterPanel::freeTextChanged, this, &FilterPanel::filtersChanged);
    readTags();
}

QVariantList FilterPanel::selectedTags() const
{
    // A selected id whose tag is unknown shows no chip.
    QVariantList chips;
    // Going through the selected ids first keeps the chips in the order they were chosen, not the
    // order of the tag list.
    for (const QString &id : m_selectedTags) {
        for (const data::Tag &tag : m_allTags) {
            if (tag.id == id) {
                chips.append(tagEntry(tag));
                break;
            }
        }
    }
    return chips;
}

QVariantList FilterPanel::tagOptions() const
{
    QVariantList options;
    for (const data::Tag &tag : m_allTags) {
        // An empty search text is contained in every name, so all tags not yet selected are
        // offered until something is typed.
        if (!m_selectedTags.contains(tag.id) && tag.name.contains(m_tagSearch, Qt::CaseInsensitive))
            options.append(tagEntry(tag));
    }
    return options;
}

QString FilterPanel::tagPlaceholderKey() const
{
    return m_selectedTags.isEmpty() ? QStringLiteral("filter.searchTags") : QStringLiteral("filter.addMoreTags");
}

QString FilterPanel::freeTextPlaceholderKey() const
{
    return m_selectedSenders.isEmpty() ? QStringLiteral("filter.searchPlaceholder")
                                       : QStringLiteral("filter.addMoreOrSearch");
}

bool FilterPanel::hasFilters() const
{
    // Free text made of blanks only does not count as a filter.
    return !m_selectedTags.isEmpty() || !m_selectedSenders.isEmpty() || !m_freeText.trimmed().isEmpty();
}

void FilterPanel::readTags()
{
    fetchTags();
}

QCoro::Task<void> FilterPanel::fetchTags()
{
    QPointer<FilterPanel> self(this);
    const quint64 read = ++m_tagRead;
    QList<data::Tag> tags;
    try {
        tags = co_await m_readTags();
    } catch (const std::exception &error) {
        if (self)
            qCWarning(lcSearch) << "Failed to load tags:" << error.what();
        co_return;
    }
    // The number moves on with each read, so only the newest one may replace the list. A failed
    // read returns above and keeps the tags already held.
    if (!self || read != self->m_tagRead)
        co_return;
    self->m_allTags = std::move(tags);
    Q_EMIT self->tagsChanged();
}

void FilterPanel::setActive(const QStringList &tagIds, const QStringList &senders)
{
    // Comparing first keeps an unchanged selection silent, so a caller that answers filtersChanged
    // by passing the same lists back causes no loop.
    if (tagIds != m_selectedTags) {
        m_selectedTags = tagIds;
        Q_EMIT tagsChanged();
    }
    if (senders != m_selectedSenders) {
        m_selectedSenders = senders;
        Q_EMIT sendersChanged();
    }
}

void FilterPanel::setTagSearchText(const QString &text)
{
    // The same text still goes through while the list is closed, because typing has to open it.
    if (text == m_tagSearch && m_tagListOpen)
        return;
    m_tagSearch = text;
    m_tagListOpen = true;
    Q_EMIT tagsChanged();
}

void FilterPanel::openTagList()
{
    if (m_tagListOpen)
        return;
    m_tagListOpen = true;
    Q_EMIT tagsChanged();
}

void FilterPanel::chooseTag(const QString &tagId)
{
    // A tag already chosen is not added twice, but the search is still cleared, the list closed
    // and the focus asked for.
    if (!m_selectedTags.contains(tagId))
        m_selectedTags.append(tagId);
    m_tagSearch.clear();
    m_tagListOpen = false;
    Q_EMIT tagsChanged();
    Q_EMIT tagFieldFocusWanted();
}

void FilterPanel::removeTag(const QString &tagId)
{
    if (m_selectedTags.removeAll(tagId) > 0)
        Q_EMIT tagsChanged();
}

void FilterPanel::tagBackspace()
{
    // Backspace takes the last chip only when the search field is empty; otherwise the key belongs
    // to the text.
    if (!m_tagSearch.isEmpty() || m_selectedTags.isEmpty())
        return;
    m_selectedTags.removeLast();
    Q_EMIT tagsChanged();
}

void FilterPanel::tagEscape()
{
    pressOutsideTags();
}

void FilterPanel::pressOutsideTags()
{
    if (!m_tagListOpen)
        return;
    m_tagListOpen = false;
    Q_EMIT tagsChanged();
}

void FilterPanel::setFreeText(const QString &text)
{
    if (text != m_freeText) {
        m_freeText = text;
        Q_EMIT freeTextChanged();
    }
    const QString trimmed = text.trimmed();
    // Each call starts the wait afresh, so only a pause in typing leads to a request: with "an"
    // followed quickly by "ann", only "ann" is asked for.
    m_suggestionTimer.stop();
    if (trimmed.isEmpty() || hasBlank(trimmed)) {
        // Text with a blank is always free text: nothing to suggest, and an answer still on
        // its way for an earlier word must not bring the list back.
        ++m_senderRequest;
        dropSuggestions();
        return;
    }
    m_suggestionTimer.start();
}

// The text is taken by value, as the coroutine goes on using it after the timer's temporary string
// is gone.
QCoro::Task<void> FilterPanel::fetchSuggestions(QString text)
{
    QPointer<FilterPanel> self(this);
    const quint64 request = ++m_senderRequest;
    QVariantList entries;
    try {
        const QJsonArray senders = co_await m_readSenders(text);
        for (const QJsonValue &value : senders) {
            const QJsonObject sender = value.toObject();
            const QString email = sender.value(QLatin1String("email")).toString();
            const QString name = sender.value(QLatin1String("name")).toString();
            // Senders without an address are passed over and do not count towards
            // kSuggestionLimit.
            if (email.isEmpty())
                continue;
            entries.append(QVariantMap{{QStringLiteral("email"), email},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("count"), sender.value(QLatin1String("count")).toInteger()}});
            if (entries.size() == kSuggestionLimit)
                break;
        }
    } catch (const std::exception &error) {
        // The failure of an outdated request is ignored, so it cannot close the list that belongs
        // to a newer one.
        if (!self || request != self->m_senderRequest)
            co_return;
        qCWarning(lcSearch) << "Failed to fetch senders:" << error.what();
        self->dropSuggestions();
        co_return;
    }
    // An answer for a word typed over since is not shown: the newest request's answer is.
    if (!self || request != self->m_senderRequest)
        co_return;
    // An answer without usable senders closes the list rather than showing it empty.
    self->setSuggestions(entries, !entries.isEmpty());
}

void FilterPanel::setSuggestions(const QVariantList &suggestions, bool open)
{
    if (suggestions == m_suggestions && open == m_suggestionsOpen)
        return;
    m_suggestions = suggestions;
    m_suggestionsOpen = open;
    Q_EMIT suggestionsChanged();
}

void FilterPanel::dropSuggestions()
{
    setSuggestions({}, false);
}

void FilterPanel::freeTextFocused()
{
    // Reopens the suggestions still held from the last answer without asking for them again.
    if (!m_suggestions.isEmpty() && !m_suggestionsOpen) {
        m_suggestionsOpen = true;
        Q_EMIT suggestionsChanged();
    }
}

void FilterPanel::chooseSender(const QString &address)
{
    if (!m_selectedSenders.contains(address)) {
        m_selectedSenders.append(address);
        Q_EMIT sendersChanged();
    }
    // The text is cleared directly below, not through setFreeText, so the waiting timer and any
    // request under way have to be cancelled here. Otherwise a late answer could reopen the list
    // for a word that is gone.
    m_suggestionTimer.stop();
    ++m_senderRequest;
    if (!m_freeText.isEmpty()) {
        m_freeText.clear();
        Q_EMIT freeTextChanged();
    }
    dropSuggestions();
    Q_EMIT freeTextFocusWanted();
}

void FilterPanel::removeSender(const QString &address)
{
    if (m_selectedSenders.removeAll(address) > 0)
        Q_EMIT sendersChanged();
}

void FilterPanel::freeTextEscape()
{
    pressOutsideSuggestions();
    // With nothing entered, a single press closes the suggestions and asks for the panel to close.
    // The text is not trimmed here, so even a lone blank keeps the panel open.
    if (m_freeText.isEmpty() && m_selectedSenders.isEmpty() && m_selectedTags.isEmpty())
        Q_EMIT closeRequested();
}

void FilterPanel::pressOutsideSuggestions()
{
    if (!m_suggestionsOpen)
        return;
    m_suggestionsOpen = false;
    Q_EMIT suggestionsChanged();
}

void FilterPanel::pressed(bool inSuggestions, bool inTagArea)
{
    // A press outside both areas closes both lists; a press inside one closes only the other.
    if (!inSuggestions)
        pressOutsideSuggestions();
    if (!inTagArea)
        pressOutsideTags();
}

void FilterPanel::submit()
{
    pressOutsideSuggestions();
    // The search gets the trimmed text, while the field keeps what was typed.
    Q_EMIT searchRequested(m_selectedTags, m_selectedSenders, m_freeText.trimmed());
}

void FilterPanel::clear()
{
    if (!hasFilters())
        return;
    m_suggestionTimer.stop();
    // Outdates a suggestion request still under way, whose answer would otherwise fill the list
    // again after the clearing.
    ++m_senderRequest;
    m_freeText.clear();
    m_selectedTags.clear();
    m_selectedSenders.clear();
    m_tagSearch.clear();
    m_tagListOpen = false;
    // The signals come only after all the members are reset, so a listener to the first one
    // already sees an empty filter.
    Q_EMIT freeTextChanged();
    Q_EMIT tagsChanged();
    Q_EMIT sendersChanged();
    dropSuggestions();
    Q_EMIT cleared();
}

} // namespace tarvexa
