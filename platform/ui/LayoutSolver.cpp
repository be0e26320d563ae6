#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>

namespace ui {

double LayoutSolver::weightForPriority(float priority)
{
    // Below every priority a constraint can carry: a preference that only decides what
    // nothing else does (where an under-constrained view stays).
    if (priority < 1)
        return faintWeight;
    double p = std::min(static_cast<double>(priority), 999.0);
    return std::pow(10.0, p / 250.0);
}

// The solver

size_t LayoutSolver::rowCount() const
{
    return m_rows.size() - m_freeRows.size();
}

LayoutSolver::Row LayoutSolver::makeRow(const Expression& expression, Relation relation, double weight, Tag& tag,
    bool& holdsVariables)
{
    Row row = emptyRow();
    row.constant = expression.constant;
    row.terms.reserve(expression.terms.size() + 3);
    m_writtenStandIns.clear();
    auto symbolOf = [&](const Term& term) {
        if (nearZero(term.coefficient) || term.variable >= m_variableSymbol.size())
            return noSymbol;
        return m_variableSymbol[term.variable];
    };
    // A stand-in pays only in a row solved for a variable (addWeighted writes it out of any other):
    // a row that can hold none, as a stay on a placed view's edge, is written with its markers.
    bool standIns = false;
    for (const auto& term : expression.terms) {
        Symbol symbol = symbolOf(term);
        if (symbol != noSymbol && (!isBasic(symbol) || holdsVariable(rowFor(symbol)))) {
            standIns = true;
            break;
        }
    }
    holdsVariables = standIns;
    for (const auto& term : expression.terms) {
        Symbol symbol = symbolOf(term);
        if (symbol == noSymbol)
            continue;
        if (!isBasic(symbol)) {
            row.insert(ranks(), symbol, term.coefficient);
            continue;
        }
        Symbol standIn = standIns ? standInFor(symbol) : noSymbol;
        const Row& source = rowFor(symbol);
        if (standIn != noSymbol)
            m_writtenStandIns.push_back(standIn);
        if (row.terms.empty()) {
            // The first term (most relations have one) is written straight into the row: a view's
            // row in a long list is hundreds of terms, each copy of it a pass over them.
            writeScaled(row, source, term.coefficient, standIn);
            continue;
        }
        if (standIn == noSymbol) {
            row.insert(ranks(), source, term.coefficient, m_mergeBuffer);
            continue;
        }
        // Its row with the markers replaced by their stand-in.
        Row written = emptyRow();
        writeScaled(written, source, 1.0, standIn);
        row.insert(ranks(), written, term.coefficient, m_mergeBuffer);
    }
    bool required = weight <= 0;
    if (relation != Relation::Equal) {
        // expression ≤ 0: expression + slack = 0; ≥ 0: expression − slack = 0.
        double direction = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        Symbol slack = newSymbol(Kind::Slack);
        tag.marker = slack;
        row.insert(ranks(), slack, direction);
        if (!required) {
            Symbol error = newSymbol(Kind::Error);
            tag.other = error;
            row.insert(ranks(), error, -direction);
            addToObjective(m_objective, error, weight);
        }
    } else if (required) {
        Symbol dummy = newSymbol(Kind::Dummy);
        tag.marker = dummy;
        row.insert(ranks(), dummy, 1.0);
    } else {
        Symbol plus = newSymbol(Kind::Error);
        Symbol minus = newSymbol(Kind::Error);
        tag.marker = plus;
        tag.other = minus;
        if (m_partner.size() < m_kinds.size()) [[unlikely]]
            m_partner.resize(std::max(m_kinds.size(), 2 * m_partner.size()), noSymbol);
        m_partner[plus] = minus;
        m_partner[minus] = plus;
        row.insert(ranks(), plus, -1.0);
        row.insert(ranks(), minus, 1.0);
        addToObjective(m_objective, plus, weight);
        addToObjective(m_objective, minus, weight);
    }
    if (row.constant < 0)
        row.negate();
    return row;
}

// An empty row := coefficient × source, the source's markers written as `standIn` (if any), with
// room for the marker and error the new row takes.
void LayoutSolver::writeScaled(Row& row, const Row& source, double coefficient, Symbol standIn) const
{
    row.constant += source.constant * coefficient;
    row.terms.reserve(source.terms.size() + 3);
    if (row.terms.empty()) {
        // A view's row in a long list, hundreds of terms, copied as a stay joins: written in place.
        row.terms.resize(source.terms.size() + 1);
        Entry* const first = row.terms.data();
        Entry* out = first;
        if (standIn == noSymbol) {
            for (const auto& [s, c] : source.terms) {
                const double scaled = c * coefficient;
                *out = { s, scaled };
                out += !nearZero(scaled);
            }
        } else {
            const Kind* const kinds = m_kinds.data();
            const uint32_t standInRank = m_rank[standIn];
            const Entry* term = source.terms.data();
            const Entry* const end = term + source.terms.size();
            for (; term != end && m_rank[term->first] <= standInRank; ++term) {
                const double scaled = term->second * coefficient;
                *out = { term->first, scaled };
                out += kinds[term->first] != Kind::Dummy && !nearZero(scaled);
            }
            *out++ = { standIn, coefficient };
            for (; term != end; ++term) {
                const double scaled = term->second * coefficient;
                *out = { term->first, scaled };
                out += kinds[term->first] != Kind::Dummy && !nearZero(scaled);
            }
        }
        row.terms.resize(static_cast<size_t>(out - first));
        return;
    }
    const bool markers = standIn != noSymbol;
    bool placed = !markers;
    for (const auto& [s, c] : source.terms) {
        if (markers && kindOf(s) == Kind::Dummy)
            continue;
        if (!placed && m_rank[standIn] < m_rank[s]) {
            row.terms.push_back({ standIn, coefficient });
            placed = true;
        }
        if (double scaled = c * coefficient; !nearZero(scaled))
            row.terms.push_back({ s, scaled });
    }
    if (!placed)
        row.terms.push_back({ standIn, coefficient });
}

bool LayoutSolver::holdsVariable(const Row& row) const
{
    return std::any_of(row.terms.begin(), row.terms.end(),
        [&](const auto& term) { return kindOf(term.first) == Kind::External; });
}

LayoutSolver::Symbol LayoutSolver::chooseSubject(const Row& row, const Tag& tag, bool holdsVariables) const
{
    // The variable fewest rows mention: solving for one that others already use writes
    // this row into each of them, and relations added in an order that runs against a
    // chain (its links before its sizes) would chain every row into the next. Of equally
    // used ones, the latest made with the sign of the first met: a list's link (a row's top is
    // the top and height of the row above, plus a gap) added from the last row up is solved
    // for the height above, which no other row names, and each row stays three terms; solved
    // for the top above, every top carried every height below it.
    Symbol best = noSymbol;
    bool bestNegative = false;
    for (const auto& [symbol, coefficient] : byId(row)) {
        if (!holdsVariables)
            break;
        if (kindOf(symbol) != Kind::External)
            continue;
        const size_t live = m_columns[symbol].live;
        const size_t bestLive = best == noSymbol ? 0 : m_columns[best].live;
        if (best == noSymbol || live < bestLive || (live == bestLive && (coefficient < 0) == bestNegative)) {
            best = symbol;
            bestNegative = coefficient < 0;
        }
    }
    if (best != noSymbol)
        return best;
    for (Symbol candidate : { tag.marker, tag.other }) {
        if (candidate == noSymbol)
            continue;
        Kind kind = kindOf(candidate);
        if ((kind == Kind::Slack || kind == Kind::Error) && row.coefficientFor(ranks(), candidate) < 0)
            return candidate;
    }
    return noSymbol;
}

// A row that already holds at zero (a view pinned where the others left it) needs no search
// for a feasible place: any of its symbols can be its subject without moving a value. Of those,
// the one the dual ratio test picks keeps every reduced cost of the objective non-negative, so
// the optimum stays an optimum: searching with an artificial objective instead took degenerate
// pivots over the rows of every view added before, and as many again to restore the optimum.
LayoutSolver::Symbol LayoutSolver::dualSubject(const Row& row) const
{
    // Solving for s rewrites the objective's coefficients r into r − θ·a with θ = r_s / a_s;
    // they stay non-negative when θ is the least ratio of the positive terms or the greatest
    // of the negative ones (the one is never below zero, the other never above).
    Symbol best = noSymbol;
    Symbol bestHeld = noSymbol;
    double bestTheta = 0;
    const Terms& terms = byId(row);
    auto consider = [&](bool positive) {
        Symbol side = noSymbol;
        Symbol sideHeld = noSymbol; // the symbol the rows hold it by (a folded wish's plus for its minus)
        double sideTheta = 0;
        for (const auto& [held, c] : terms) {
            // A folded pair held as c·plus is minus with the coefficient −c too.
            for (int minus = 0; minus < 2; ++minus) {
                if (minus && !isFolded(held))
                    break;
                const Symbol symbol = minus ? m_folded[held] : held;
                const double coefficient = minus ? -c : c;
                if (kindOf(symbol) == Kind::Dummy || (coefficient > 0) != positive)
                    continue;
                double theta = objectiveCoefficient(m_objective, symbol) / coefficient;
                bool better = side == noSymbol || (positive ? theta < sideTheta : theta > sideTheta);
                bool tie = side != noSymbol && std::fabs(theta - sideTheta) <= 1e-12 * (1 + std::fabs(theta));
                if (tie ? m_columns[held].live < m_columns[sideHeld].live : better) {
                    side = symbol;
                    sideHeld = held;
                    sideTheta = tie ? sideTheta : theta;
                }
            }
        }
        if (side == noSymbol)
            return;
        // A row at zero may take either: the objective moves by θ × the row's constant, not at
        // all. The one fewer rows hold is the cheaper, as the subject's row is written into each
        // row that holds it. Taking the side nearer zero instead, a wish that came after the
        // relations tying its view to the others (a grid added in any order but its own) was
        // often solved for an error a hundred rows held where its own new error, held by none,
        // would do; and a grid whose rows of views came before the container's relations had
        // each row's left edge solved for the slack of the row placed before it, held by every
        // row placed so far, rather than its own row's.
        const size_t users = m_columns[sideHeld].live;
        const size_t bestUsers = best == noSymbol ? 0 : m_columns[bestHeld].live;
        if (best == noSymbol || users < bestUsers
            || (users == bestUsers && std::fabs(sideTheta) < std::fabs(bestTheta))) {
            best = side;
            bestHeld = sideHeld;
            bestTheta = sideTheta;
        }
    };
    // A row at zero may take a subject of either sign; else only one whose value comes out
    // non-negative (the row's constant is not negative).
    if (nearZero(row.constant))
        consider(true);
    consider(false);
    return best;
}

// Whether `row`, solved for `subject`, would leave a restricted row that holds the subject
// negative (what the dual simplex would then repair): read from the subject's column before
// anything is written.
bool LayoutSolver::leavesRowsNegative(const Row& row, Symbol subject)
{
    const Symbols& users = column(subject);
    if (users.empty())
        return false;
    const double value = -row.constant / row.coefficientFor(ranks(), subject);
    // The rows that hold a symbol were mostly written alike (coefficientFor()'s `fromEnd`).
    size_t fromEnd = 0;
    for (Symbol basic : users) {
        if (!isRestricted(basic))
            continue;
        const Row& other = rowFor(basic);
        if (other.constant + other.coefficientFor(ranks(), subject, fromEnd) * value < -epsilon)
            return true;
    }
    return false;
}

// The row with the stand-ins makeRow wrote into it replaced by the markers they stand for.
void LayoutSolver::writeOutStandIns(Row& row)
{
    for (Symbol standIn : m_writtenStandIns) {
        double coefficient = row.coefficientFor(ranks(), standIn);
        if (coefficient == 0)
            continue;
        Row definition = definitionRow(standIn);
        row.remove(ranks(), standIn);
        row.insert(ranks(), definition, coefficient, m_mergeBuffer);
    }
    m_writtenStandIns.clear();
}

// The rows the new row was written into (m_standInUsers) that hold one of its stand-ins beside
// a symbol of that stand-in's definition take the definition instead, so the two cancel.
void LayoutSolver::cancelStandIns()
{
    for (Symbol standIn : m_writtenStandIns) {
        if (!m_definitions.count(standIn))
            continue;
        if (++m_reachedMark == 0) {
            std::fill(m_reached.begin(), m_reached.end(), 0);
            m_reachedMark = 1;
        }
        const uint32_t mark = m_reachedMark;
        Row definition = definitionRow(standIn);
        for (const auto& term : definition.terms)
            m_reached[term.first] = mark;
        for (Symbol basic : m_standInUsers) {
            // A row deferred while an edit is made was not written into.
            if (!isBasic(basic) || m_deferredAt[basic] != notDeferred)
                continue;
            Row& target = rowFor(basic);
            if (target.coefficientFor(ranks(), standIn) == 0)
                continue;
            bool met = std::any_of(target.terms.begin(), target.terms.end(),
                [&](const Entry& term) { return m_reached[term.first] == mark; });
            if (met)
                mergeInto(basic, target, standIn, definition);
        }
    }
    m_writtenStandIns.clear();
    m_standInUsers.clear();
}

bool LayoutSolver::allDummies(const Row& row) const
{
    return std::all_of(row.terms.begin(), row.terms.end(),
        [&](const auto& term) { return kindOf(term.first) == Kind::Dummy; });
}

// The stand-in for the markers in `basic`'s row, made when there are two or more (one marker
// is as short as its stand-in), and kept until the row's markers change.
LayoutSolver::Symbol LayoutSolver::standInFor(Symbol basic)
{
    if (m_standIn[basic] != noSymbol)
        return m_standIn[basic];
    Symbol standIn = makeStandIn(rowFor(basic), basic);
    if (standIn != noSymbol)
        m_standIn[basic] = standIn;
    return standIn;
}

// A stand-in for the markers of `row`, which `owner`'s row is or is about to be; noSymbol for
// fewer than two.
LayoutSolver::Symbol LayoutSolver::makeStandIn(const Row& row, Symbol owner)
{
    size_t markers = 0;
    for (const auto& term : row.terms)
        markers += kindOf(term.first) == Kind::Dummy;
    if (markers < 2)
        return noSymbol;
    Symbol standIn = newSymbol(Kind::Dummy);
    auto& definition = m_definitions[standIn];
    definition.reserve(markers);
    for (const auto& term : row.terms) {
        if (kindOf(term.first) == Kind::Dummy) {
            definition.push_back(term);
            m_definedIn[term.first].push_back(standIn);
        }
    }
    // By id, as a row without raised ranks has them: a moved constant sums them in this order.
    if (m_promotions != 0)
        std::sort(definition.begin(), definition.end(),
            [](const Entry& x, const Entry& y) { return x.first < y.first; });
    m_standInOwner[standIn] = owner;
    return standIn;
}

bool LayoutSolver::addWithArtificialVariable(Row&& row)
{
    Symbol artificial = newSymbol(Kind::Slack);
    Objective objective;
    addToObjective(objective, row, 1.0);
    setBasic(artificial, std::move(row));
    m_artificial = &objective;
    optimize(objective);
    m_artificial = nullptr;
    bool success = nearZero(objective.constant);
    m_held[artificial] = 0;

    if (isBasic(artificial)) {
        Row rest = takeRow(artificial);
        // The pivots above never used the artificial row, so without it the tableau is the
        // one before this constraint: a refused constraint leaves no trace.
        if (rest.terms.empty() || !success)
            return success;
        Symbol entering = noSymbol;
        for (const auto& [symbol, coefficient] : byId(rest)) {
            Kind kind = kindOf(symbol);
            if (kind == Kind::Slack || kind == Kind::Error) {
                entering = symbol;
                break;
            }
        }
        if (entering == noSymbol)
            return false;
        if (isFolded(entering))
            unfold(entering, &rest);
        rest.solveFor(ranks(), artificial, entering);
        substitute(entering, rest);
        setBasic(entering, std::move(rest));
    }
    // The artificial variable is parametric now: drop it from every row.
    Symbols users = column(artificial);
    for (Symbol basic : users)
        mergeInto(basic, rowFor(basic), artificial, Row {});
    if (m_objective.holds(artificial)) {
        m_objective.coefficients[artificial] = 0;
        m_objective.inNegative[artificial] = 0;
        m_objective.negative.erase(artificial);
    }
    return success;
}

std::optional<LayoutSolver::ConstraintId> LayoutSolver::addConstraint(const Expression& expression,
    Relation relation, float priority)
{
    if (priority < 1) {
        // A faint preference waits, and joins the tableau when the solution is next needed.
        return wait(expression, relation, weightForPriority(priority), 0);
    }
    if (priority >= requiredPriority && relation == Relation::Equal) {
        if (auto alias = makeAlias(expression))
            return alias;
    }
    settleDeferred();
    collectSymbols();
    m_adding = true;
    m_mayWait = true;
    auto id = addWeighted(expression, relation, priority >= requiredPriority ? 0.0 : weightForPriority(priority));
    m_mayWait = false;
    if (id && priority >= requiredPriority && relation == Relation::Equal)
        aliasNamed(*id, expression);
    m_adding = false;
    return id;
}

// The relation answered and waiting to join (flushPending()); `id`: the id it was answered with
// already (0: a new one).
LayoutSolver::ConstraintId LayoutSolver::wait(const Expression& expression, Relation relation, double weight,
    ConstraintId id)
{
    if (id == 0) {
        id = newConstraintId();
        ++m_constraintCount;
    }
    ConstraintEntry entry { {}, weight, expression.constant, 1.0 };
    entry.pending = static_cast<uint32_t>(m_pending.size());
    m_constraints[id] = entry;
    m_pending.push_back({ id, expression, relation, weight });
    return id;
}

LayoutSolver::ConstraintId LayoutSolver::newConstraintId()
{
    ConstraintId id;
    if (!m_freeConstraints.empty()) {
        id = m_freeConstraints.back();
        m_freeConstraints.pop_back();
    } else {
        id = m_nextConstraint++;
    }
    if (m_constraints.size() <= id)
        m_constraints.resize(id + 1);
    return id;
}

// The wishes that waited (addWeighted()) and the faint preferences join the tableau, each kind in
// the order it came, the wishes first. A faint stay
// only decides what nothing else does (where an unconstrained view stays), so it joins after
// whatever came with it, and finds the rows it names placed: it takes what is left to decide
// through the dual ratio test, and the primal simplex has nothing to walk. Joined as they came
// instead, before the relations that place their views (a list added in any other order than a
// layout's own), each held a view at zero until those relations came and moved it: the
// artificial searches and primal pivots that followed walked the optimum over the whole list
// again and again (the mixed list shuffled took twenty times as long as in order). The
// optimum is the same.
void LayoutSolver::flushPending()
{
    if (m_pending.empty())
        return;
    std::vector<Pending> pending;
    pending.swap(m_pending);
    settleDeferred();
    collectSymbols();
    m_adding = true;
    // The wishes that waited first, in the order they came, then the faint preferences, which
    // decide only what nothing else does.
    for (bool faint : { false, true }) {
        for (Pending& relation : pending) {
            if (relation.id == 0 || (relation.weight <= faintWeight) != faint)
                continue;
            m_constraints[relation.id]->pending = ConstraintEntry::inTableau;
            addWeighted(relation.expression, relation.relation, relation.weight, relation.id);
        }
    }
    m_adding = false;
}

// Every relation in the tableau as given (LayoutSolverGiven.cpp). Kept by every relation a solver
// adds, so it is written here, inlined, in a few stores a term: m_given is held at its full size
// (m_givenUsed its terms) and grows by doubling, when the removed relations' terms are dropped
// first if they are most of it.
[[gnu::always_inline]] inline void LayoutSolver::recordGiven(ConstraintEntry& entry, ConstraintId id,
    const Expression& expression, Relation relation)
{
    const size_t count = expression.terms.size();
    if (m_givenUsed + count + 1 > m_given.size()) [[unlikely]]
        growGiven(count + 1);
    if (m_givenHead.size() < m_variableSymbol.size()) [[unlikely]]
        m_givenHead.resize(std::max(m_variableSymbol.size(), 2 * m_givenHead.size()), ConstraintEntry::noGiven);
    uint32_t at = static_cast<uint32_t>(m_givenUsed);
    entry.givenAt = at;
    GivenTerm* out = m_given.data() + at;
    *out++ = { static_cast<Variable>(count), id, static_cast<uint32_t>(relation), 0.0 };
    ++at;
    uint32_t* const heads = m_givenHead.data();
    const size_t variables = m_givenHead.size();
    for (const auto& term : expression.terms) {
        // A variable this solver never made is kept for the relation as given, listed nowhere.
        uint32_t next = ConstraintEntry::noGiven;
        if (term.variable < variables) [[likely]] {
            next = heads[term.variable];
            heads[term.variable] = at;
        }
        *out++ = { term.variable, id, next, term.coefficient };
        ++at;
    }
    m_givenUsed = at;
    m_givenLive += count + 1;
}

std::optional<LayoutSolver::ConstraintId> LayoutSolver::addWeighted(const Expression& expression, Relation relation,
    double weight, ConstraintId waited)
{
    Tag tag;
    bool holdsVariables = false;
    const bool deferring = m_deferExternal;
    Expression throughAliases;
    const bool aliased = writeThroughAliases(expression, throughAliases);
    std::vector<Variable> aliasesMet;
    if (aliased)
        aliasesMet.swap(m_aliasesMet);
    Row row = makeRow(aliased ? throughAliases : expression, relation, weight, tag, holdsVariables);
    Symbol subject = chooseSubject(row, tag, holdsVariables);
    auto letGo = [&] {
        for (Symbol symbol : { tag.marker, tag.other }) {
            if (symbol != noSymbol)
                m_held[symbol] = 0;
        }
    };

    if (subject == noSymbol && allDummies(row)) {
        if (!nearZero(row.constant)) {
            // A required equality the others already decide differently.
            letGo();
            return std::nullopt;
        }
        subject = tag.marker;
    }
    // An optional row the errors would otherwise take (the new error as its subject leaves the
    // objective to pay its whole violation and the primal simplex to walk it back view by view)
    // enters where the dual ratio test says instead, and the dual simplex restores the rows it
    // made negative: it ends where the primal would, in fewer pivots. An optional relation
    // can always hold through its own errors, so this never fails.
    bool viaDual = false;
    // A required relation that does not hold yet takes the same way, from an optimal tableau:
    // the dual simplex either restores every row or proves the relation contradicts the
    // required ones (tryDual()). The search for a feasible place with an artificial objective
    // walked the primal simplex over every row the relation reached and left the optimum to be
    // found again: a list whose container was pinned after its rows took a pivot per row.
    bool trial = false;
    if (subject == noSymbol || (kindOf(subject) != Kind::External && weight > 0 && m_optimal)) {
        if (Symbol dual = dualSubject(row); dual != noSymbol && (nearZero(row.constant) || weight > 0 || m_optimal)) {
            subject = dual;
            viaDual = !nearZero(row.constant);
            trial = viaDual && weight <= 0;
        }
    }
    // A wish that would leave rows negative pushes against relations already in the tableau, and
    // the dual simplex would press the wishes before it aside to make room: a grid whose columns
    // are aligned, added shuffled, made a dual walk of pivots over long rows for most of its
    // wishes, each to be walked back in part when the next wish or required relation came. Such
    // a wish waits, as a faint preference does, and joins when the solution is next needed, after
    // the relations that came with it: whatever presses on it is in the tableau by then and it
    // enters against them, mostly through its own errors. A wish that fits where the tableau is
    // (a layout's own order, a list's heights) joins at once, as before. Optional, it can always
    // hold, so waiting changes no answer to the caller; the optimum costs the same (where many
    // points share it, as the aligned grid's widths, the one reached may differ, as it already
    // did from one order to another).
    // A folded wish's error taken as the subject is written out first, in the new row too.
    if (subject != noSymbol && isFolded(subject))
        unfold(subject, &row);
    if (m_mayWait && viaDual && !trial && weight > 0 && leavesRowsNegative(row, subject)) {
        m_writtenStandIns.clear();
        for (Symbol error : { tag.marker, tag.other }) {
            if (error != noSymbol && kindOf(error) == Kind::Error)
                addToObjective(m_objective, error, -weight);
        }
        letGo();
        return wait(expression, relation, weight, waited);
    }
    // A stand-in pays where the subject is a variable (a chain's next link): the new row keeps
    // it. Written into the rows that hold the subject, it may meet there the very markers it
    // replaced, side by side, zero together but never cancelled, and every later pivot would
    // carry both on (a container pinned after its rows had placed their left edges held every
    // row's markers twice over): those rows, and only those, write it out after the
    // substitution, which cancels them. Writing it out in the new row instead gave a list whose
    // tops were placed before its heights all the markers above each row in each row.
    if (!m_writtenStandIns.empty() && (subject == noSymbol || kindOf(subject) != Kind::External))
        writeOutStandIns(row);
    m_standInUsers.clear();
    if (!m_writtenStandIns.empty()) {
        const auto& users = column(subject);
        m_standInUsers.assign(users.begin(), users.end());
    }
    if (subject == noSymbol) {
        if (!addWithArtificialVariable(std::move(row))) {
            m_infeasible.clear();
            // The search for a feasible place pivoted the tableau: the same system, but not
            // necessarily at its optimum any more.
            m_optimal = false;
            letGo();
            return std::nullopt;
        }
    } else {
        // The rows the relation leaves negative are those its constant lowers: as if it joined held
        // at zero and then one of its own symbols that is not the subject moved (dualOptimize()).
        const Symbol along = tag.marker != subject ? tag.marker : tag.other;
        row.solveFor(ranks(), subject);
        if (weight > 0 && relation == Relation::Equal)
            fold(row, tag);
        // A row solved for a slack or an error holds the markers themselves (above), and written
        // as they are into the rows that hold its subject, it would leave each of them its markers:
        // a grid added shuffled ended with four times the markers of one added in order, copied on
        // every pivot of an edit's move by each of a thousand rows. They are written as one
        // stand-in instead, as a pivot while adding writes the leaving row's, and the rows that
        // hold most of its markers write it out again (a required relation on trial that is
        // refused writes it out everywhere first: tryDual()).
        Symbol standIn = noSymbol;
        if (m_adding && kindOf(subject) != Kind::External && column(subject).size() >= 2)
            standIn = makeStandIn(row, subject);
        if (standIn == noSymbol) {
            substitute(subject, row);
            setBasic(subject, std::move(row));
        } else {
            const Symbols users = column(subject);
            Row written = emptyRow();
            writeScaled(written, row, 1.0, standIn);
            substitute(subject, written);
            setBasic(subject, std::move(row));
            m_standIn[subject] = standIn;
            cancelStandIn(standIn, users);
        }
        if (!m_standInUsers.empty())
            cancelStandIns();
        m_deferExternal = true;
        if (trial) {
            if (!tryDual(subject, tag.marker, along)) {
                // The tableau is the one before, in the same basis.
                m_deferExternal = deferring;
                letGo();
                return std::nullopt;
            }
        } else if (viaDual) {
            dualOptimize(nullptr, subject, along);
        }
    }
    float markerCoefficient = 1;
    if (relation == Relation::GreaterOrEqual || (relation == Relation::Equal && weight > 0))
        markerCoefficient = -1;
    ConstraintId id = waited;
    if (waited == 0) {
        id = newConstraintId();
        ++m_constraintCount;
    }
    m_constraints[id] = ConstraintEntry { tag, weight, expression.constant, markerCoefficient };
    recordGiven(*m_constraints[id], id, expression, relation);
    if (aliased) {
        m_throughAlias[id] = Written { expression, relation, weight };
        for (Variable source : aliasesMet) {
            if (auto alias = m_aliases.find(source); alias != m_aliases.end())
                alias->second.users.push_back(id);
        }
    }
    optimize(m_objective);
    m_optimal = true;
    if (!deferring) {
        m_deferExternal = false;
        if (!m_deferredRows.empty())
            settleDeferred();
    }
    return id;
}

const std::vector<LayoutSolver::Variable>& LayoutSolver::updateValues()
{
    flushPending();
    m_deferExternal = true;
    ensureOptimal();
    m_deferExternal = false;
    m_changed.clear();
    // The rows' constants first, noting without a branch the variables whose rows wait deferred
    // (about half of a grid's after a move, in no order a branch predictor learns: a guess missed
    // on every other variable), then the values of those.
    const size_t count = m_variableSymbol.size();
    m_readValues.resize(count);
    m_readDeferred.resize(count);
    size_t deferred = 0;
    for (Variable variable = 0; variable < count; ++variable) {
        const Symbol symbol = m_variableSymbol[variable];
        if (symbol == noSymbol || !isBasic(symbol)) {
            m_readValues[variable] = 0;
            continue;
        }
        m_readValues[variable] = m_rows[static_cast<size_t>(m_rowOf[symbol])].row.constant;
        m_readDeferred[deferred] = variable;
        deferred += m_deferredAt[symbol] != notDeferred;
    }
    for (size_t i = 0; i < deferred; ++i)
        m_readValues[m_readDeferred[i]] = basicValue(m_variableSymbol[m_readDeferred[i]]);
    aliasValues();
    for (Variable variable = 0; variable < count; ++variable) {
        double value = m_readValues[variable];
        if (std::fabs(value) < 1e-9)
            value = 0;
        if (value != m_values[variable]) {
            m_values[variable] = value;
            m_changed.push_back(variable);
        }
    }
    return m_changed;
}

} // namespace ui
