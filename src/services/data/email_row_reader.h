#pragma once

#include "services/data/email.h"

#include <functional>
#include <optional>

namespace tarvexa::data {

// Where one row of an answer sits in its bytes.
struct RowSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

using RowSink = std::function<void(Email &&row, RowSpan span)>;

// Reads `emails` rows straight from an answer's bytes into records, without building the
// whole document first: a board's column of thousands of rows is megabytes of text, and its
// document costs several times that in fresh memory. Each row goes to `onRow` as it is read.
// The records equal Email::fromJson's, except that `raw` holds only the columns Email does
// not name.
//
// `json` is an array of row objects. With `keysOnly` only the columns that
// order and group a column are read (id, thread, dates, position, draft). False when the
// bytes are anything but that shape read cleanly (rows handed over by then stand): the caller
// reads them as a document then, which names the fault.
bool readEmailRows(const char *json, qsizetype size, bool keysOnly, const RowSink &onRow);

// One row object, read whole; nullopt when the bytes are anything else.
std::optional<Email> readEmailRow(const char *json, qsizetype size);

} // namespace tarvexa::data
