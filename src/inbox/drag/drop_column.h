#pragma once

#include "inbox/drag/drag_geometry.h"

namespace tarvexa {

// A column's card area as the drag sees it: where it stands in the window and how far it is
// scrolled. The view's grid provides it; tests provide their own.
class DropColumn
{
public:
    virtual ~DropColumn() = default;
    virtual drag_geometry::ColumnArea dropArea() const = 0;
    // Lays the cards out again at once (after the column's width changed).
    virtual void relayout() {}
};

} // namespace tarvexa
