/*
 * Keeps the drafts of a shared board, fills them from the board's JSON in edit(), and turns them
 * back into JSON in createBody() and updateBody(). Setters go through assign(), while edit() and
 * reset() write the fields directly and signal once for all of them. A board id marks an edit, an
 * empty one a new board, and closing clears it.
 */
#include "settings/boards/shared_board_form.h"

#include "controls/settings_color_palette.h"

#include <QJsonArray>

namespace tarvexa {

// Comparing first means that a view writing the same value back causes no signal, and so no
// further round of updates.
template <typename T> void SharedBoardForm::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

bool SharedBoardForm::canSubmit() const
{
    // Editing keeps the board's team; creating needs one.
    return !m_name.trimmed().isEmpty() && (!m_boardId.isEmpty() || !m_teamId.isEmpty());
}

void SharedBoardForm::setTeamId(const QString &teamId) { assign(m_teamId, teamId); }
void SharedBoardForm::setName(const QString &name) { assign(m_name, name); }
void SharedBoardForm::setColor(const QString &color) { assign(m_color, color); }
void SharedBoardForm::setDescription(const QString &description) { assign(m_description, description); }

void SharedBoardForm::setAccessType(const QString &accessType)
{
    // Other values are ignored without a signal, and the earlier choice stays.
    if (accessType == QLatin1String("team") || accessType == QLatin1String("members"))
        assign(m_accessType, accessType);
}

void SharedBoardForm::setPermission(const QString &permission)
{
    if (permission == QLatin1String("read") || permission == QLatin1String("write"))
        assign(m_permission, permission);
}

void SharedBoardForm::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (!open)
        m_boardId.clear();
    Q_EMIT openChanged();
}

void SharedBoardForm::edit(const QJsonObject &board)
{
    m_boardId = board.value(QLatin1String("id")).toString();
    m_teamId = board.value(QLatin1String("team_id")).toString();
    m_name = board.value(QLatin1String("name")).toString();
    const QString color = board.value(QLatin1String("color")).toString();
    m_color = color.isEmpty() ? SettingsColorPalette::defaultColor() : color;
    m_description = board.value(QLatin1String("description")).toString();
    // The fallback is used when the key is missing or not a string: null gives "team", but an
    // empty string is kept as it is.
    m_accessType = board.value(QLatin1String("access_type")).toString(QStringLiteral("team"));
    m_permission = board.value(QLatin1String("permission")).toString(QStringLiteral("write"));
    // Set directly, because setOpen(true) returns early on an open form and openChanged also
    // announces the new board id.
    m_open = true;
    Q_EMIT changed();
    Q_EMIT openChanged();
}

void SharedBoardForm::reset()
{
    m_name.clear();
    m_description.clear();
    m_color = SettingsColorPalette::defaultColor();
    m_accessType = QStringLiteral("team");
    m_permission = QStringLiteral("write");
    Q_EMIT changed();
    setOpen(false);
}

QJsonObject SharedBoardForm::createBody() const
{
    QJsonObject body{{QStringLiteral("team_id"), m_teamId},
                     {QStringLiteral("name"), m_name.trimmed()},
                     {QStringLiteral("color"), m_color},
                     {QStringLiteral("access_type"), m_accessType},
                     {QStringLiteral("permission"), m_permission}};
    // Trimmed before the check, so a description of three spaces counts as empty.
    const QString description = m_description.trimmed();
    if (!description.isEmpty())
        body.insert(QStringLiteral("description"), description);
    if (m_accessType == QLatin1String("members"))
        body.insert(QStringLiteral("member_user_ids"), QJsonArray());
    return body;
}

// The team is not sent, since an edit leaves the board in its team.
QJsonObject SharedBoardForm::updateBody() const
{
    return QJsonObject{{QStringLiteral("name"), m_name.trimmed()},
                       {QStringLiteral("color"), m_color},
                       {QStringLiteral("description"), m_description.trimmed()},
                       {QStringLiteral("access_type"), m_accessType},
                       {QStringLiteral("permission"), m_permission}};
}

} // namespace tarvexa
