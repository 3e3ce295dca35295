/*
 * Reads the user's tags when the page is entered and then updates m_tags by hand after each
 * successful write, without reading the table again. enter() has to come first: it finds the user
 * id that new rows carry and fills the list in which edits and removals look up their tag. The
 * public methods check the state and start a coroutine, whose result comes back through the change
 * signals. Each coroutine holds its own share of the table client and a guarded pointer to the
 * page, since both may be replaced or destroyed while a request runs.
 */
#include "settings/tags/tag_settings_page.h"

#include "controls/settings_color_palette.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/data/tag_table.h"
#include "services/auth/auth_client.h"
#include "settings/settings_data.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcTagSettings, "tarvexa.settings.tags")

namespace tarvexa {

namespace {

// A description left empty is stored as null, not as an empty text.
QJsonValue descriptionValue(const QString &text)
{
    // Trimming comes first, so a text of nothing but spaces becomes null too, and " Work " is
    // stored as "Work".
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QVariantMap entry(const data::Tag &tag)
{
    // The colour is converted for display only here; startEdit() takes the stored colour from the
    // tag itself, so a display value does not get written back.
    return {{QStringLiteral("id"), tag.id},
            {QStringLiteral("name"), tag.name},
            {QStringLiteral("color"), SettingsColorPalette::displayColor(tag.color)},
            {QStringLiteral("description"), tag.description}};
}

} // namespace

TagSettingsPage::TagSettingsPage(QObject *parent)
    : QObject(parent), m_formColor(SettingsColorPalette::defaultColor())
{
}

TagSettingsPage::~TagSettingsPage() = default;

void TagSettingsPage::setApp(AppServices *app)
{
    if (app == m_app)
        return;
    m_app = app;
    // Each app gets a new client. Requests already running keep the old one alive through their
    // own shared pointer. Without an auth client this is null, and the reads and writes then fail
    // with "not connected".
    m_data = app && app->auth ? std::make_shared<SettingsData>(*app->auth) : nullptr;
    Q_EMIT appChanged();
}

QVariantList TagSettingsPage::customTags() const
{
    QVariantList list;
    for (const data::Tag &tag : m_tags) {
        if (!tag.isSystemTag)
            list.append(entry(tag));
    }
    return list;
}

QVariantList TagSettingsPage::systemTags() const
{
    QVariantList list;
    for (const data::Tag &tag : m_tags) {
        if (tag.isSystemTag)
            list.append(entry(tag));
    }
    return list;
}

void TagSettingsPage::setFormName(const QString &name)
{
    if (name == m_formName)
        return;
    m_formName = name;
    Q_EMIT formChanged();
}

void TagSettingsPage::setFormColor(const QString &color)
{
    if (color == m_formColor)
        return;
    m_formColor = color;
    Q_EMIT formChanged();
}

void TagSettingsPage::setFormDescription(const QString &description)
{
    if (description == m_formDescription)
        return;
    m_formDescription = description;
    Q_EMIT formChanged();
}

void TagSettingsPage::setEditName(const QString &name)
{
    if (name == m_editName)
        return;
    m_editName = name;
    Q_EMIT editChanged();
}

void TagSettingsPage::setEditColor(const QString &color)
{
    if (color == m_editColor)
        return;
    m_editColor = color;
    Q_EMIT editChanged();
}

void TagSettingsPage::setEditDescription(const QString &description)
{
    if (description == m_editDescription)
        return;
    m_editDescription = description;
    Q_EMIT editChanged();
}

void TagSettingsPage::enter()
{
    load();
}

// Reads in two steps, first the user and then that user's tags, and reports a failure of either
// with its own text. Every call takes a new generation number and goes on after an await only
// while that number is current. If a second call starts while the first one waits, m_generation
// goes from 1 to 2 and the late answer of the first is dropped, its error included.
QCoro::Task<void> TagSettingsPage::load()
{
    // These copies are made before the first await, because afterwards the page, its app or its
    // data may have changed or gone.
    QPointer<TagSettingsPage> self(this);
    QPointer<AppServices> app = m_app;
    std::shared_ptr<SettingsData> data = m_data;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    Q_EMIT listChanged();

    QString userId;
    try {
        // Throwing here sends a missing connection down the same path as a failed request.
        if (!app || !app->backend || !data)
            throw std::runtime_error("not connected");
        AccountApi account(*app->backend);
        const AuthStatus status = co_await account.status();
        userId = status.userId;
        if (userId.isEmpty())
            throw std::runtime_error("no user");
    } catch (const std::exception &error) {
        // The pointer is tested before the generation, which lives in the page. An outdated read
        // leaves m_loading alone, as the newer read is still using it.
        if (!self || generation != self->m_generation)
            co_return;
        qCWarning(lcTagSettings) << "Failed to initialize:" << error.what();
        self->m_loading = false;
        self->fail(QStringLiteral("Failed to load"));
        co_return;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // insertTag() writes this id as the owner of a new row.
    self->m_userId = userId;

    QList<data::Tag> tags;
    try {
        data::TagTable table(data->tables);
        tags = co_await table.fetchTags(userId);
    } catch (const std::exception &error) {
        if (!self || generation != self->m_generation)
            co_return;
        qCWarning(lcTagSettings) << error.what();
        self->m_loading = false;
        self->fail(QStringLiteral("Failed to load tags"));
        co_return;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // The list is replaced in one go after the read succeeded; a failed read leaves the earlier
    // tags in m_tags.
    self->m_tags = std::move(tags);
    self->m_loading = false;
    Q_EMIT self->listChanged();
}

// Sets only the text and leaves m_tags as it is. The text stays until load() clears it on the next
// entry.
void TagSettingsPage::fail(const QString &text)
{
    m_error = text;
    Q_EMIT listChanged();
}

void TagSettingsPage::openForm()
{
    if (m_formOpen)
        return;
    m_formOpen = true;
    Q_EMIT formChanged();
}

void TagSettingsPage::cancelForm()
{
    if (!m_formOpen)
        return;
    m_formOpen = false;
    Q_EMIT formChanged();
}

// Used after a tag was created. Unlike cancelForm() it also drops the typed values and goes back
// to the default colour.
void TagSettingsPage::resetForm()
{
    m_formName.clear();
    m_formDescription.clear();
    m_formColor = SettingsColorPalette::defaultColor();
    m_formOpen = false;
    Q_EMIT formChanged();
}

void TagSettingsPage::create()
{
    // Checked here as well as in the view, so that a second click during a write or a name of only
    // spaces sends nothing.
    if (!canCreate())
        return;
    insertTag(m_formName.trimmed(), m_formColor, descriptionValue(m_formDescription));
}

// The arguments are taken by value because the coroutine outlives the call in create(), whose
// temporaries are gone by the time the answer arrives.
QCoro::Task<void> TagSettingsPage::insertTag(QString name, QString color, QJsonValue description)
{
    QPointer<TagSettingsPage> self(this);
    std::shared_ptr<SettingsData> data = m_data;
    // Shared with updateTag(): while either write runs, both canCreate() and canSave() are false.
    // Removals do not use the flag.
    m_busy = true;
    Q_EMIT formChanged();
    QJsonObject row{{QStringLiteral("name"), name},
                    {QStringLiteral("color"), color},
                    {QStringLiteral("description"), description},
                    {QStringLiteral("user_id"), m_userId}};
    QJsonArray inserted;
    QString failure;
    try {
        if (!data)
            throw std::runtime_error("not connected");
        data::TableQuery target(QStringLiteral("tags"));
        inserted = co_await data->tables.insert(std::move(target), row);
        // The new list entry is built from the returned row, which brings the id, so an answer
        // without a row has to count as a failure.
        if (inserted.isEmpty())
            throw std::runtime_error("no row came back");
    } catch (const std::exception &error) {
        // The text is carried out of the handler so that success and failure share the check on
        // the page and the final signal below.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (!failure.isEmpty()) {
        qCWarning(lcTagSettings) << "Failed to create tag:" << failure;
        // The form stays open with its values, and this signal lets the view see that creating is
        // possible again.
        Q_EMIT self->formChanged();
        self->fail(QStringLiteral("Failed to create tag"));
    } else {
        // Last until the page is entered again, which reads the list in name order.
        self->m_tags.append(data::Tag::fromJson(inserted.at(0).toObject()));
        self->resetForm();
        Q_EMIT self->listChanged();
    }
    Q_EMIT self->writeFinished();
}

bool TagSettingsPage::isSystem(const QString &tagId) const
{
    for (const data::Tag &tag : m_tags) {
        if (tag.id == tagId)
            return tag.isSystemTag;
    }
    return true;   // unknown ids are not the user's to change
}

void TagSettingsPage::startEdit(const QString &tagId)
{
    // isSystem() is also true for an unknown id, so the loop below runs only for a custom tag that
    // is in the list.
    if (isSystem(tagId))
        return;
    for (const data::Tag &tag : m_tags) {
        if (tag.id == tagId) {
            m_editingId = tag.id;
            m_editName = tag.name;
            // A tag stored without a colour starts with the default one, which is then written
            // when the edit is saved.
            m_editColor = tag.color.isEmpty() ? SettingsColorPalette::defaultColor() : tag.color;
            m_editDescription = tag.description;
            Q_EMIT editChanged();
            return;
        }
    }
}

void TagSettingsPage::cancelEdit()
{
    if (m_editingId.isEmpty())
        return;
    // Only the id is cleared, as it alone marks an open edit. The other fields keep old values
    // until startEdit() fills them again.
    m_editingId.clear();
    Q_EMIT editChanged();
}

void TagSettingsPage::saveEdit()
{
    // canSave() knows nothing of the id, so an edit that is not open has to be caught separately.
    if (m_editingId.isEmpty() || !canSave())
        return;
    updateTag(m_editingId, m_editName.trimmed(), m_editColor, descriptionValue(m_editDescription));
}

QCoro::Task<void> TagSettingsPage::updateTag(QString tagId, QString name, QString color, QJsonValue description)
{
    QPointer<TagSettingsPage> self(this);
    std::shared_ptr<SettingsData> data = m_data;
    m_busy = true;
    Q_EMIT editChanged();
    QJsonObject changes{{QStringLiteral("name"), name},
                        {QStringLiteral("color"), color},
                        {QStringLiteral("description"), description}};
    QString failure;
    try {
        if (!data)
            throw std::runtime_error("not connected");
        data::TableQuery filters(QStringLiteral("tags"));
        filters.eq(QStringLiteral("id"), tagId);
        co_await data->tables.update(std::move(filters), changes);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (!failure.isEmpty()) {
        qCWarning(lcTagSettings) << "Failed to update tag:" << failure;
        // m_editingId is kept on failure, so the edit stays open with what was typed.
        Q_EMIT self->editChanged();
        self->fail(QStringLiteral("Failed to update tag"));
    } else {
        // The entry is changed in place and keeps its position, even when the new name would sort
        // elsewhere.
        for (data::Tag &tag : self->m_tags) {
            if (tag.id == tagId) {
                tag.name = name;
                tag.color = color;
                // A null description turns into an empty string here, the reverse of
                // descriptionValue().
                tag.description = description.toString();
            }
        }
        self->m_editingId.clear();
        Q_EMIT self->editChanged();
        Q_EMIT self->listChanged();
    }
    Q_EMIT self->writeFinished();
}

void TagSettingsPage::requestRemove(const QString &tagId)
{
    // System tags and unknown ids are refused here, before a question is shown; confirmRemove()
    // does not test again.
    if (isSystem(tagId) || m_pendingRemovalId == tagId)
        return;
    // One removal can wait at a time, so asking for another tag replaces the earlier request.
    m_pendingRemovalId = tagId;
    Q_EMIT removalChanged();
}

void TagSettingsPage::cancelRemove()
{
    if (m_pendingRemovalId.isEmpty())
        return;
    m_pendingRemovalId.clear();
    Q_EMIT removalChanged();
}

void TagSettingsPage::confirmRemove()
{
    // Copied before the member is cleared. Clearing comes before the delete starts, so a second
    // confirmation finds an empty id and does nothing.
    const QString tagId = m_pendingRemovalId;
    if (tagId.isEmpty())
        return;
    m_pendingRemovalId.clear();
    Q_EMIT removalChanged();
    deleteTag(tagId);
}

QCoro::Task<void> TagSettingsPage::deleteTag(QString tagId)
{
    QPointer<TagSettingsPage> self(this);
    std::shared_ptr<SettingsData> data = m_data;
    QString failure;
    try {
        if (!data)
            throw std::runtime_error("not connected");
        data::TableQuery filters(QStringLiteral("tags"));
        filters.eq(QStringLiteral("id"), tagId);
        // The links to e-mails go with the row, by the database's own rule.
        co_await data->tables.remove(std::move(filters));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qCWarning(lcTagSettings) << "Failed to delete tag:" << failure;
        self->fail(QStringLiteral("Failed to delete tag"));
    } else {
        // The entry leaves the list only after the table has accepted the removal.
        self->m_tags.removeIf([&](const data::Tag &tag) { return tag.id == tagId; });
        // An edit of the deleted tag is closed, as it would otherwise save to a row that no longer
        // exists.
        if (self->m_editingId == tagId) {
            self->m_editingId.clear();
            Q_EMIT self->editChanged();
        }
        Q_EMIT self->listChanged();
    }
    Q_EMIT self->writeFinished();
}

} // namespace tarvexa
