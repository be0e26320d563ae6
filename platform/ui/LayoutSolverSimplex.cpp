// The simplex: the primal walk to the optimum of an objective, and the dual simplex that restores
// the rows a moved constant, a suggested value or a new relation left negative, from an optimal
// tableau.

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

void LayoutSolver::ensureOptimal()
{
    if (m_optimal)
        return;
    optimize(m_objective);
    m_optimal = true;
}

bool LayoutSolver::optimize(Objective& objective)
{
    // The entering symbol is the one that improves the objective most per unit (far fewer
    // pivots than the lowest-numbered one); after a run of pivots that leave the objective where
    // it was, Bland's rule (lowest symbol first) takes over until it moves, which keeps the
    // simplex from cycling.
    constexpr int stallLimit = 32;
    int stalled = 0;
    double last = objective.constant;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (objective.negative.empty())
            return true;
        Symbol entering = *objective.negative.begin();
        if (stalled < stallLimit) {
            double steepest = 0;
            for (Symbol candidate : objective.negative) {
                double c = objectiveCoefficient(objective, candidate);
                if (c < steepest) {
                    steepest = c;
                    entering = candidate;
                }
            }
        }
        if (isFolded(entering))
            unfold(entering);
        double best = std::numeric_limits<double>::max();
        Symbol leaving = noSymbol;
        for (Symbol basic : column(entering)) {
            if (!isRestricted(basic))
                continue;
            const Row& row = m_rows[static_cast<size_t>(m_rowOf[basic])].row;
            double c = row.coefficientFor(ranks(), entering);
            if (c >= 0)
                continue;
            double ratio = -row.constant / c;
            if (ratio < best || (ratio == best && basic < leaving)) {
                best = ratio;
                leaving = basic;
            }
        }
        if (leaving == noSymbol)
            return false; // Unbounded: cannot happen with non-negative weights.
        pivot(leaving, entering);
        if (objective.constant < last - epsilon * (1 + std::fabs(last))) {
            last = objective.constant;
            stalled = 0;
        } else {
            ++stalled;
        }
    }
    return false;
}

// Of the symbols that tie for the least ratio, the one fewest rows hold: a pivot rewrites
// every row that holds its entering symbol, and the errors of a grid's container are in all
// of them where a view's own are in its row's few.
LayoutSolver::Symbol LayoutSolver::dualEntering(const Row& row) const
{
    Symbol entering = noSymbol;
    Symbol enteringHeld = noSymbol; // the symbol the rows hold it by (a folded wish's plus for its minus)
    double best = std::numeric_limits<double>::max();
    for (const auto& [held, c] : byId(row)) {
        // A folded pair held as c·plus enters as minus where c is negative (minus's coefficient −c).
        const bool minus = c < 0 && isFolded(held);
        const Symbol symbol = minus ? m_folded[held] : held;
        const double coefficient = minus ? -c : c;
        if (coefficient > 0 && kindOf(symbol) != Kind::Dummy) {
            double ratio = objectiveCoefficient(m_objective, symbol) / coefficient;
            double tolerance = 1e-12 * (1 + std::fabs(ratio));
            bool tie = entering != noSymbol && std::fabs(ratio - best) <= tolerance;
            if ((!tie && ratio < best) || (tie && m_columns[held].live < m_columns[enteringHeld].live)) {
                best = std::min(best, ratio);
                entering = symbol;
                enteringHeld = held;
            }
        }
    }
    return entering;
}

// The entering symbol for a wish's error that went negative while a wish joined, when its row holds
// the wish's other error: that one, the wish missing the other way, as the view pressed past it
// does. The dual ratio test keeps every reduced cost non-negative instead, and where a grid's
// columns are aligned, the symbols it found at the least ratio were the width errors of the row
// every left is written through, at a ratio of zero: each pressed view handed the press on to the
// next column of that row, a pivot over every row that holds that error, until the press met the
// view's own other error after the cheap columns had all been tried (the aligned grid of 500 views
// reversed: 255 pivots, 234 of them at a ratio of zero, each rewriting about 80 rows). Taken at
// once, the flip rewrites the few rows that hold the other error; the reduced costs it leaves
// negative are the primal walk's that follows every new relation (addWeighted()), which narrows
// the columns where the optimum has them. An error that entered so flips back only as the dual
// ratio test says, so that the walk ends.
LayoutSolver::Symbol LayoutSolver::ownPartner(Symbol leaving, const Row& row) const
{
    const Symbol partner = leaving < m_partner.size() ? m_partner[leaving] : noSymbol;
    if (partner == noSymbol || (partner & flipped) || isBasic(partner))
        return noSymbol;
    return row.coefficientFor(ranks(), partner) > 0 ? partner : noSymbol;
}

// A required relation that does not hold yet, solved for the symbol the dual ratio test picked
// (`subject`), has left rows negative: the dual simplex restores them. A row it cannot restore
// (negative, and nothing that may enter it) proves the relation contradicts the required ones:
// the pivots are taken back, latest first, and the relation's row, solved for its marker,
// writes the subject back into every row it was written into and leaves. Its pivots make no
// stand-ins, which a refusal would leave behind.
bool LayoutSolver::tryDual(Symbol subject, Symbol marker, Symbol along)
{
    const bool adding = m_adding;
    m_adding = false;
    std::vector<std::pair<Symbol, Symbol>> pivots;
    bool feasible = dualOptimize(&pivots, subject, along);
    // The marker of a required equality the others imply is basic at zero, and the relation
    // may have moved it either way.
    if (feasible && m_basicDummies > 0) {
        for (const auto& slot : m_rows) {
            if (slot.basic != noSymbol && kindOf(slot.basic) == Kind::Dummy
                && std::fabs(slot.row.constant) > 1e-6) {
                feasible = false;
                break;
            }
        }
    }
    if (!feasible) {
        const bool deferring = m_deferExternal;
        m_deferExternal = false;
        settleDeferred();
        m_infeasible.clear();
        for (auto it = pivots.rbegin(); it != pivots.rend(); ++it)
            pivot(it->second, it->first);
        // The rows the relation's row was written into may hold its markers through a stand-in.
        expandStandIns(marker);
        pivot(subject, marker);
        takeRow(marker);
        m_infeasible.clear();
        m_deferExternal = deferring;
    }
    m_adding = adding;
    return feasible;
}

// `taken`, when given, records the pivots, and the first row nothing can restore ends the walk.
//
// With `along`, the rows went negative as a new relation joined, solved for `subject`: they leave
// in the order its constant, moved from where the relation holds at zero to its own, would have
// made them negative, as a move made a row at a time would meet them (the walk of the parametric
// simplex: a pivot where the optimum changes its basis). The relation's row, c + a·along + … = 0,
// solved for the subject holds along with −a/s and the constant −c/s: the move is along moved by
// c/a. A row holding along with the coefficient r fell by r·shift and reached zero at the fraction
// 1 − constant / (r·shift) of the move; a row negative for another reason comes first, and of
// equals the latest listed. Taking the latest listed first instead, a wish joined after the views
// it presses (a container's width held after a grid's rows) left every row it pressed negative at
// once, and the walk pressed one view past its least size after another and gave each back: twice
// the pivots. A row's fraction changes only when a pivot merges into it, which lists it again if
// it is still negative: the heap keeps every listing and passes over one whose fraction is not its
// row's any more. Any negative row may leave, so the order changes the walk, not where it can end.
bool LayoutSolver::dualOptimize(std::vector<std::pair<Symbol, Symbol>>* taken, Symbol subject, Symbol along)
{
    double shift = 0;
    if (along != noSymbol && m_infeasible.size() > 1) {
        const Row& row = rowFor(subject);
        if (const double a = row.coefficientFor(ranks(), along); a != 0)
            shift = row.constant / a;
    }
    const bool ordered = shift != 0;
    const bool joining = along != noSymbol && !taken;
    auto fraction = [&](Symbol basic, const Row& row) {
        const double rate = isBasic(along) ? (basic == along ? -1.0 : 0.0) : row.coefficientFor(ranks(), along);
        const double fall = rate * shift;
        return fall < 0 ? 1.0 - row.constant / fall : -std::numeric_limits<double>::infinity();
    };
    auto later = [](const Crossing& a, const Crossing& b) {
        return a.fraction != b.fraction ? a.fraction > b.fraction : a.order < b.order;
    };
    std::vector<Crossing>& heap = m_crossings;
    heap.clear();
    uint32_t order = 0;
    auto list = [&] {
        for (Symbol basic : m_infeasible) {
            if (isBasic(basic) && rowFor(basic).constant < 0) {
                heap.push_back({ fraction(basic, rowFor(basic)), order++, basic });
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
        m_infeasible.clear();
    };
    if (ordered)
        list();
    for (;;) {
        Symbol leaving = noSymbol;
        double listedAt = 0;
        if (ordered) {
            if (heap.empty())
                break;
            std::pop_heap(heap.begin(), heap.end(), later);
            leaving = heap.back().basic;
            listedAt = heap.back().fraction;
            heap.pop_back();
        } else {
            if (m_infeasible.empty())
                break;
            leaving = m_infeasible.back();
            m_infeasible.pop_back();
        }
        if (!isBasic(leaving))
            continue;
        Row& row = rowFor(leaving);
        if (row.constant > -epsilon) {
            // Rounding left it a hair below zero: a pivot for it would move nothing but
            // could pick a symbol every row holds (a container's edit).
            row.constant = std::max(row.constant, 0.0);
            continue;
        }
        if (ordered && fraction(leaving, row) != listedAt)
            continue;
        Symbol entering = joining ? ownPartner(leaving, row) : noSymbol;
        if (entering != noSymbol) {
            m_partner[entering] |= flipped;
            m_flipped.push_back(entering);
        } else {
            entering = dualEntering(row);
        }
        if (entering == noSymbol) {
            if (taken)
                return false;
            continue; // Cannot be made feasible by this row; the next suggestion may.
        }
        pivot(leaving, entering);
        if (taken)
            taken->push_back({ leaving, entering });
        if (ordered)
            list();
    }
    if (!m_flipped.empty()) [[unlikely]] {
        for (Symbol symbol : m_flipped)
            m_partner[symbol] &= ~flipped;
        m_flipped.clear();
    }
    return true;
}

// A wish's errors, both non-basic after its row is solved for another symbol, folded: the row
// holds c·plus − c·minus, and every row it is written into will hold the two alike, so `plus`
// stands for the pair and `minus` leaves the row. A list's tops are each the sum of the heights
// above, each height in its wish's errors; a grid's right edges hold the errors of every gap and
// width along their chain: rows of half the terms, merged by every pivot.
void LayoutSolver::fold(Row& row, const Tag& tag)
{
    if (tag.other == noSymbol || kindOf(tag.marker) != Kind::Error || kindOf(tag.other) != Kind::Error)
        return;
    const double plus = row.coefficientFor(ranks(), tag.marker);
    if (plus == 0 || row.coefficientFor(ranks(), tag.other) != -plus)
        return;
    row.remove(ranks(), tag.other);
    m_folded[tag.marker] = tag.other;
    m_folded[tag.other] = tag.marker | foldedMinus;
}

// The folded pair `error` belongs to written out: each row that holds plus takes minus beside it
// (and `extra`, a row not in the tableau yet), before either enters the basis or the wish goes.
void LayoutSolver::unfold(Symbol error, Row* extra)
{
    Symbol plus = error;
    Symbol minus = m_folded[error];
    if (minus & foldedMinus) {
        plus = minus & ~foldedMinus;
        minus = error;
    }
    m_folded[plus] = noSymbol;
    m_folded[minus] = noSymbol;
    // Where a moved edit raised plus (promote()), minus joins it at the rows' end: at its own id
    // it would sit among the rows' own terms, and every merge that changes it copy those after it.
    if (m_rank[plus] >= promotedRank && m_rank[minus] < promotedRank && m_promotions != UINT32_MAX - promotedRank)
        m_rank[minus] = promotedRank + m_promotions++;
    size_t fromEnd = 0;
    for (Symbol basic : column(plus)) {
        Row& row = rowFor(basic);
        row.insert(ranks(), minus, -row.coefficientFor(ranks(), plus, fromEnd));
        addToColumn(minus, basic);
    }
    if (extra)
        extra->insert(ranks(), minus, -extra->coefficientFor(ranks(), plus));
}

} // namespace ui
