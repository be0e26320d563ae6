// A new relation's row: written from the rows of the variables it names (one pass over a long
// row, its markers read as it is copied), with a stand-in for the markers of required equalities it
// brings, and the row of a variable a relation names alone written as the relation itself when the
// substitution would cancel it back to that.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {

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
    // A deferred row (m_carryDeferred) is read written out apart when the relation names it alone,
    // and written out in place otherwise.
    m_deferredRead = noSymbol;
    m_namedLong = noSymbol;
    for (size_t i = 0; !m_carried.empty() && i < expression.terms.size(); ++i) {
        Symbol symbol = symbolOf(expression.terms[i]);
        if (symbol == noSymbol || !isBasic(symbol) || m_deferredAt[symbol] == notDeferred)
            continue;
        if (expression.terms.size() == 1)
            writeOutApart(symbol);
        else
            settle(symbol);
    }
    auto sourceOf = [&](Symbol symbol) -> const Row& {
        return symbol == m_deferredRead ? m_deferredSource : rowFor(symbol);
    };
    // A short row's merge costs what writing it anew does (settleNamed()).
    constexpr size_t longRow = 16;
    if (const Symbol named = expression.terms.size() == 1 ? symbolOf(expression.terms.front()) : noSymbol;
        named != noSymbol && isBasic(named)) {
        // Most relations name one variable: its row is copied, and whether it holds a variable and
        // which markers it has are read in the same pass.
        const Row& source = sourceOf(named);
        if (source.terms.size() >= longRow || named == m_deferredRead)
            m_namedLong = named;
        holdsVariables = writeNamed(row, source, expression.terms.front().coefficient, named);
    } else {
        writeTerms(row, expression, holdsVariables);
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

// The terms of a relation that names several variables, or one that is not basic.
void LayoutSolver::writeTerms(Row& row, const Expression& expression, bool& holdsVariables)
{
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
        const Row& source = rowFor(symbol);
        // A long row is copied, with its markers read in the same pass, and the few terms written
        // before it are put into the copy: a list's link added after its rows are placed names a
        // top whose row is the heights above it, after the next top, not yet placed.
        constexpr size_t longRow = 16;
        constexpr size_t fewTerms = 4;
        if (source.terms.size() >= longRow && row.terms.size() <= fewTerms) {
            Row before = std::move(row);
            row = emptyRow();
            row.constant = before.constant;
            writeNamed(row, source, term.coefficient, symbol, standIns ? 1 : 0);
            for (const auto& [held, coefficient] : before.terms)
                row.insert(ranks(), held, coefficient);
            continue;
        }
        Symbol standIn = standIns ? standInFor(symbol, source) : noSymbol;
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
}

// An empty row := coefficient × `basic`'s row (`source`), its markers written as their stand-in where
// the row holds a variable (`standIns` < 0) or as `standIns` says (the stand-in made if none stands
// for them yet): makeRow()'s holdsVariable(), makeStandIn() and writeScaled() in one pass over a row
// hundreds of terms long in a long list. Answers whether the row holds a variable.
bool LayoutSolver::writeNamed(Row& row, const Row& source, double coefficient, Symbol basic, int standIns)
{
    row.constant += source.constant * coefficient;
    row.terms.reserve(source.terms.size() + 3);
    row.terms.resize(source.terms.size() + 1);
    Entry* const first = row.terms.data();
    Entry* out = first;
    const Kind* const kinds = m_kinds.data();
    bool external = false;
    std::vector<Entry>& markers = m_markerTerms;
    std::vector<uint32_t>& markersAt = m_markersAt; // where the markers written are in the row
    markers.clear();
    markersAt.clear();
    for (const Entry& term : source.terms) {
        const double scaled = term.second * coefficient;
        const Kind kind = kinds[term.first];
        *out = { term.first, scaled };
        external |= kind == Kind::External;
        const bool kept = !nearZero(scaled);
        if (kind == Kind::Dummy) [[unlikely]] {
            markers.push_back(term);
            if (kept)
                markersAt.push_back(static_cast<uint32_t>(out - first));
        }
        out += kept;
    }
    size_t size = static_cast<size_t>(out - first);
    Symbol standIn = noSymbol;
    if (standIns < 0 ? external : standIns != 0) {
        standIn = m_standIn[basic];
        if (standIn == noSymbol && markers.size() >= 2) {
            standIn = standInOf(markers, basic);
            m_standIn[basic] = standIn;
        }
    }
    if (standIn != noSymbol) {
        m_writtenStandIns.push_back(standIn);
        // The markers out, the runs between them moved down.
        if (!markersAt.empty()) {
            size_t written = markersAt.front();
            for (size_t k = 0; k < markersAt.size(); ++k) {
                const size_t from = markersAt[k] + 1;
                const size_t to = k + 1 < markersAt.size() ? markersAt[k + 1] : size;
                std::memmove(first + written, first + from, (to - from) * sizeof(Entry));
                written += to - from;
            }
            size = written;
        }
        // After every term ranked at or below it, as writeScaled() places it.
        const uint32_t* const rank = m_rank.data();
        Entry* const at = std::upper_bound(first, first + size, rank[standIn],
            [rank](uint32_t r, const Entry& term) { return r < rank[term.first]; });
        std::memmove(at + 1, at, static_cast<size_t>(first + size - at) * sizeof(Entry));
        *at = { standIn, coefficient };
        ++size;
    }
    row.terms.resize(size);
    return external;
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
LayoutSolver::Symbol LayoutSolver::standInFor(Symbol basic, const Row& row)
{
    if (m_standIn[basic] != noSymbol)
        return m_standIn[basic];
    Symbol standIn = makeStandIn(row, basic);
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
    std::vector<Entry>& found = m_markerTerms;
    found.clear();
    for (const auto& term : row.terms) {
        if (kindOf(term.first) == Kind::Dummy)
            found.push_back(term);
    }
    return standInOf(found, owner);
}

// A stand-in for `markers` (two or more, in the order of their rows' ranks), for `owner`'s row.
LayoutSolver::Symbol LayoutSolver::standInOf(const std::vector<Entry>& markers, Symbol owner)
{
    Symbol standIn = newSymbol(Kind::Dummy);
    auto& definition = m_definitions[standIn];
    definition.reserve(markers.size());
    for (const auto& term : markers) {
        definition.push_back(term);
        m_definedIn[term.first].push_back(standIn);
    }
    // By id, as a row without raised ranks has them: a moved constant sums them in this order.
    if (m_promotions != 0)
        std::sort(definition.begin(), definition.end(),
            [](const Entry& x, const Entry& y) { return x.first < y.first; });
    m_standInOwner[standIn] = owner;
    return standIn;
}

// 0 = c·b + k + T (T the marker and errors makeRow() gave the relation) solved for a symbol of b's
// row, written into b's row, leaves b = −(k + T)/c: each term b's row had cancels against the
// subject's row, which was made of them. Written so at once, b's row is not merged term by term
// only to cancel, its columns noted gone one by one: a list's height is the tops above it until
// its own top enters, hundreds of terms in a long list.
[[gnu::noinline]] void LayoutSolver::settleNamed(
    const Expression& expression, Relation relation, const Tag& tag, Symbol subject)
{
    const Symbol read = m_deferredRead;
    m_deferredRead = noSymbol;
    const Term& term = expression.terms.front();
    if (nearZero(term.coefficient) || term.variable >= m_variableSymbol.size())
        return;
    const Symbol basic = m_variableSymbol[term.variable];
    if (basic != m_namedLong || basic == subject || !isBasic(basic))
        return;
    const bool apart = basic == read;
    if (!apart && m_deferredAt[basic] != notDeferred)
        return;
    const Row& held = apart ? m_deferredSource : rowFor(basic);
    if (held.coefficientFor(ranks(), subject) == 0)
        return;
    const double c = term.coefficient;
    Row& out = m_settled;
    out = emptyRow();
    out.constant = -expression.constant / c;
    auto put = [&](Symbol symbol, double coefficient) { out.insert(ranks(), symbol, -coefficient / c); };
    const bool required = tag.other == noSymbol || kindOf(tag.other) != Kind::Error;
    if (relation != Relation::Equal) {
        const double direction = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        put(tag.marker, direction);
        if (tag.other != noSymbol)
            put(tag.other, -direction);
    } else if (required) {
        put(tag.marker, 1.0);
    } else {
        put(tag.marker, -1.0);
        // Folded, plus stands for the pair here too.
        if (!isFolded(tag.marker))
            put(tag.other, 1.0);
    }
    if (apart) {
        // Its row as kept may not hold the subject: written now, the substitution passes it by.
        m_deferredAt[basic] = notDeferred;
        replaceRow(basic, rowFor(basic), std::move(m_settled));
        return;
    }
    m_settling = basic;
}

// The deferred row makeRow() read apart, written out in place: the relation's subject is not in it.
[[gnu::noinline]] void LayoutSolver::settleRead()
{
    settle(m_deferredRead);
    m_deferredRead = noSymbol;
}

} // namespace ui
