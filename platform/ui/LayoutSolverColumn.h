#pragma once

// A column's common step, inlined into each merge that calls it (LayoutSolverTableau.cpp and
// LayoutSolverSimplex.cpp). It lives here, not in one of them, because an inline function is
// emitted only where it is used: defined in one file, the other's call had nothing to link to in a
// build without unity batches.

#include "platform/ui/LayoutSolver.h"

namespace ui {

// A merge adds and drops column entries for most terms it writes: the common steps are inlined
// into it, down to the vectors' own (a build of many files in one unit may call those out of
// line), and the rare ones (a column outgrowing its buffer, or shedding its stale entries) are not.
[[gnu::always_inline]] inline void LayoutSolver::addToColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    if (column.rows.size() == column.rows.capacity()) [[unlikely]] {
        growColumn(symbol, basic);
        return;
    }
    column.rows.push_back(basic);
    ++column.live;
}

} // namespace ui
