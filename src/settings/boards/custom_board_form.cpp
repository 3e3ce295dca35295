/*
 * Keeps the drafts of a custom board; the setters signal only a real change, while edit() and
 * reset() fill the fields together and signal once.
 */
#include "settings/boards/custom_board_form.h"

#include "controls/settings_color_palette.h"

namespace tarvexa {

void CustomBoardForm::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void CustomBoardForm::setColor(const QString &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void CustomBoardForm::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT changed();
}

void CustomBoardForm::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // With the id gone, saveEdit() finds no board to write to.
    if (!open)
        m_boardId.clear();
    Q_EMIT openChanged();
}

void CustomBoardForm::edit(const data::Board &board)
{
    m_name = board.name;
    m_color = board.color.isEmpty() ? SettingsColorPalette::defaultColor() : board.color;
    m_description = board.description;
    m_boardId = board.id;
    // Set directly, because setOpen(true) returns early on an open form and openChanged must also
    // announce the new board id.
    m_open = true;
    Q_EMIT changed();
    Q_EMIT openChanged();
}

void CustomBoardForm::reset()
{
    m_name.clear();
    m_description.clear();
    m_color = SettingsColorPalette::defaultColor();
    Q_EMIT changed();
    setOpen(false);
}

} // namespace tarvexa
