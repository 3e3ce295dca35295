#pragma once

#include "services/data/board.h"

#include <QJsonObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

namespace tarvexa {

struct SettingsData;

// The board settings' writes to the `boards` table.
namespace custom_board_writes {

// Inserts the row and reads it back as stored.
QCoro::Task<data::Board> insert(std::shared_ptr<SettingsData> data, QJsonObject row);
QCoro::Task<void> update(std::shared_ptr<SettingsData> data, QString boardId, QJsonObject changes);
// The board's mail moves to `inboxId` first; the board goes only when that move went through,
// so no e-mail is left pointing at a board that is gone.
QCoro::Task<void> removeMovingMail(std::shared_ptr<SettingsData> data, QString boardId, QString inboxId);

} // namespace custom_board_writes
} // namespace tarvexa
