// Required equalities between two variables kept as aliases: `x == y + c` made while nothing
// names x writes no row; every relation that names x afterwards is written with y and the offset,
// so no row carries the equality's marker and x's row does not exist. A grid whose columns are
// aligned, or whose views share their row's top, has one such equality a view: written as rows,
// their markers rode along in every row a pivot merged.
//
// Undoing one needs the relations written through it: they are kept as given, and when the alias
// dissolves (its removal, a moved constant, an edit of x, or x or y released) the equality
// becomes a row of its own and each of them is taken out and made again naming x, under its id.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>

namespace ui {

// Nothing in the tableau, the objective, an edit or another alias names the variable: an
// equality that makes it stand for another cannot be refused, and changes nothing written.
bool LayoutSolver::isFresh(Variable variable) const
{
    if (variable >= m_variableSymbol.size() || m_variableSymbol[variable] == noSymbol)
        return false;
    const Symbol symbol = m_variableSymbol[variable];
    return m_held[symbol] && !isBasic(symbol) && m_columns[symbol].live == 0 && m_deferredAt[symbol] == notDeferred
        && !m_objective.holds(symbol) && !m_edits.count(variable) && !m_aliases.count(variable)
        && !m_aliasedTo.count(variable);
}

std::pair<LayoutSolver::Variable, double> LayoutSolver::resolveAlias(Variable variable) const
{
    auto it = m_aliases.find(variable);
    if (it == m_aliases.end())
        return { variable, 0.0 };
    return { it->second.target, it->second.offset };
}

// a·first − a·second + c = 0: first = second − c/a, second = first + c/a. The newer variable (a
// view's edge made after the one it is tied to) stands for the other where both could, so its
// choice comes first.
bool LayoutSolver::aliasChoices(const Expression& expression, AliasChoice (&choices)[2])
{
    if (expression.terms.size() != 2)
        return false;
    const auto [first, a] = expression.terms[0];
    const auto [second, b] = expression.terms[1];
    if (first == second || a == 0 || a + b != 0 || !std::isfinite(a))
        return false;
    const double shift = expression.constant / a;
    choices[0] = { second, first, shift };
    choices[1] = { first, second, -shift };
    if (first > second)
        std::swap(choices[0], choices[1]);
    return true;
}

std::optional<LayoutSolver::ConstraintId> LayoutSolver::makeAlias(const Expression& expression)
{
    AliasChoice choices[2];
    if (!aliasChoices(expression, choices) || !std::isfinite(expression.constant))
        return std::nullopt;
    for (const AliasChoice& choice : choices) {
        if (choice.source >= m_variableSymbol.size() || m_variableSymbol[choice.source] == noSymbol
            || !m_held[m_variableSymbol[choice.source]])
            return std::nullopt;
    }
    for (const AliasChoice& choice : choices) {
        const auto [target, offset] = resolveAlias(choice.target);
        if (!isFresh(choice.source) || target == choice.source)
            continue;
        const ConstraintId id = newConstraintId();
        ++m_constraintCount;
        keepAsAlias(id, choice, target, offset, expression);
        m_aliasedTo[choice.target].push_back(choice.source);
        return id;
    }
    return std::nullopt;
}

// The relation `id` kept as `choice.source = target + offset` (the target `choice.target`
// stands for): its entry holds no row, only what it aliases.
LayoutSolver::Alias& LayoutSolver::keepAsAlias(
    ConstraintId id, const AliasChoice& choice, Variable target, double offset, const Expression& expression)
{
    ConstraintEntry entry { {}, 0.0, expression.constant, 1.0 };
    entry.aliasOf = choice.source;
    m_constraints[id] = entry;
    Alias& alias = m_aliases[choice.source];
    alias.id = id;
    alias.target = target;
    alias.offset = choice.offset + offset;
    alias.named = choice.target;
    alias.expression = expression;
    return alias;
}

// The equality `id`, between two variables the tableau held, was just added as a row. Where its
// marker is not basic (the others did not imply it) the tableau says source = target + offset −
// marker for either side that is basic: that side's row goes, and the marker, fixed at zero, goes
// from every row. What is left is the tableau of every relation with the source written as the
// target and the offset, as if the equality had come first and been an alias: the relations that
// name the source are its users, kept as given, to be made again if it dissolves. A grid whose
// columns are aligned, added in any order but its own, made most of its alignments after both
// views' lefts were placed: as rows, their markers and the lefts they tied rode in every row its
// pivots merged (the tableau held two and a half times the terms of one added in order).
//
// A side that stands for another already (`x = y + a`) was written as y: where no side the
// equality names itself can go, y's row goes instead, and y stands for the other side (the aliases
// that stood for y, x among them, follow it). That holds only while x's alias does, so it dissolves
// with x's as well as with the variable it names (`Alias::via`). The aligned grid added shuffled
// met a tenth of its alignments so, its lefts tied to a column already tied to another.
void LayoutSolver::aliasNamed(ConstraintId id, const Expression& expression)
{
    AliasChoice choices[2];
    if (!aliasChoices(expression, choices))
        return;
    const Symbol marker = m_constraints[id]->tag.marker;
    if (marker == noSymbol || isBasic(marker) || kindOf(marker) != Kind::Dummy)
        return;
    // The sides the equality names first, then what a side that is an alias stands for.
    for (bool through : { false, true }) {
        for (const AliasChoice& choice : choices) {
            auto alias = m_aliases.find(choice.source);
            if ((alias != m_aliases.end()) != through)
                continue;
            // choice.source = source + sourceOffset.
            const Variable source = through ? alias->second.target : choice.source;
            const double sourceOffset = through ? alias->second.offset : 0.0;
            const Symbol symbol = m_variableSymbol[source];
            const auto [target, offset] = resolveAlias(choice.target);
            if (!isBasic(symbol) || m_edits.count(source) || target == source)
                continue;
            foldNamed(id, expression, { source, choice.target, choice.offset - sourceOffset }, target, offset);
            if (through) {
                m_aliases.at(source).via = choice.source;
                m_aliasedTo[choice.source].push_back(source);
            }
            return;
        }
    }
}

// aliasNamed()'s: `choice.source`, basic, leaves the tableau and stands for `target` (what
// `choice.target` stands for, `offset` from it).
void LayoutSolver::foldNamed(
    ConstraintId id, const Expression& expression, const AliasChoice& choice, Variable target, double offset)
{
    settleDeferred();
    std::vector<ConstraintId> users;
    givenUsers(choice.source, id, users);
    takeRow(m_variableSymbol[choice.source]);
    dropMarker(m_constraints[id]->tag.marker);
    forgetGiven(*m_constraints[id]);
    // Written through the alias of the variable it names, it is that alias's user no more.
    m_throughAlias.erase(id);
    Alias& alias = keepAsAlias(id, choice, target, offset, expression);
    for (ConstraintId user : users) {
        const ConstraintEntry& relation = *m_constraints[user];
        if (relation.pending != ConstraintEntry::inTableau)
            continue;
        // One written through another alias already is kept as given there.
        if (!m_throughAlias.count(user))
            m_throughAlias[user] = Written { givenExpression(relation), givenRelation(relation), relation.weight };
        alias.users.push_back(user);
    }
    retarget(choice.source, target, alias.offset);
    m_aliasedTo[choice.target].push_back(choice.source);
}

void LayoutSolver::retarget(Variable from, Variable to, double offset)
{
    std::vector<Variable> reached { from };
    while (!reached.empty()) {
        const Variable named = reached.back();
        reached.pop_back();
        auto it = m_aliasedTo.find(named);
        if (it == m_aliasedTo.end())
            continue;
        for (Variable source : it->second) {
            Alias& alias = m_aliases.at(source);
            if (alias.target != from)
                continue;
            alias.target = to;
            alias.offset += offset;
            reached.push_back(source);
        }
    }
}

// A marker no relation holds any more, nonbasic, set to zero for good: out of every row, the
// objective and the stand-ins' definitions (each stands for the same sum, at zero as before).
void LayoutSolver::dropMarker(Symbol marker)
{
    for (Symbol basic : column(marker)) {
        rowFor(basic).remove(ranks(), marker);
        m_standIn[basic] = noSymbol;
    }
    Column& markerColumn = m_columns[marker];
    markerColumn.rows.clear();
    markerColumn.gone.clear();
    markerColumn.live = 0;
    if (m_objective.holds(marker))
        m_objective.coefficients[marker] = 0;
    if (auto named = m_definedIn.find(marker); named != m_definedIn.end()) {
        for (Symbol standIn : named->second) {
            auto& definition = m_definitions.at(standIn);
            std::erase_if(definition, [&](const Entry& term) { return term.first == marker; });
        }
        m_definedIn.erase(named);
    }
    m_held[marker] = 0;
}

bool LayoutSolver::writeThroughAliases(const Expression& expression, Expression& out)
{
    m_aliasesMet.clear();
    if (m_aliases.empty())
        return false;
    bool any = false;
    for (const auto& term : expression.terms)
        any = any || m_aliases.count(term.variable);
    if (!any)
        return false;
    out.terms.clear();
    out.constant = expression.constant;
    for (const auto& term : expression.terms) {
        Variable variable = term.variable;
        if (auto it = m_aliases.find(variable); it != m_aliases.end()) {
            m_aliasesMet.push_back(variable);
            out.constant += term.coefficient * it->second.offset;
            variable = it->second.target;
        }
        out.terms.push_back({ variable, term.coefficient });
    }
    return true;
}

void LayoutSolver::dissolveAlias(Variable source)
{
    auto found = m_aliases.find(source);
    if (found == m_aliases.end())
        return;
    Alias alias = std::move(found->second);
    m_aliases.erase(found);
    for (Variable named : { alias.named, alias.via }) {
        auto it = m_aliasedTo.find(named);
        if (it == m_aliasedTo.end())
            continue;
        std::erase(it->second, source);
        if (it->second.empty())
            m_aliasedTo.erase(it);
    }
    flushPending();
    settleDeferred();
    const bool adding = m_adding;
    m_adding = true;
    collectSymbols();
    // The equality as a row: nothing in the tableau names `source` yet, so it holds.
    if (!addWeighted(alias.expression, Relation::Equal, 0.0, alias.id)) {
        m_constraints[alias.id].reset();
        m_freeConstraints.push_back(alias.id);
        --m_constraintCount;
    }
    std::sort(alias.users.begin(), alias.users.end());
    alias.users.erase(std::unique(alias.users.begin(), alias.users.end()), alias.users.end());
    for (ConstraintId id : alias.users) {
        auto written = m_throughAlias.find(id);
        if (written == m_throughAlias.end() || !hasConstraint(id)
            || m_constraints[id]->pending != ConstraintEntry::inTableau)
            continue;
        Written relation = std::move(written->second);
        m_keptId = id;
        removeConstraint(id);
        m_keptId = 0;
        settleDeferred();
        collectSymbols();
        // It held with the alias, and the equality now holds as a row: it holds again.
        if (!addWeighted(relation.expression, relation.relation, relation.weight, id)) {
            m_freeConstraints.push_back(id);
            --m_constraintCount;
        }
    }
    m_adding = adding;
    // The aliases whose equality names this one stood for what it stood for, with the offset:
    // that no longer holds, and their relations were written so.
    if (auto it = m_aliasedTo.find(source); it != m_aliasedTo.end()) {
        const std::vector<Variable> naming = it->second;
        for (Variable other : naming)
            dissolveAlias(other);
    }
}

// Before `variable` is edited or released: the aliases it stands in, either side.
void LayoutSolver::dissolveAliasesOf(Variable variable)
{
    if (m_aliases.empty())
        return;
    // As a source, with the aliases naming it; then those naming it as their target.
    dissolveAlias(variable);
    if (auto it = m_aliasedTo.find(variable); it != m_aliasedTo.end()) {
        const std::vector<Variable> sources = it->second;
        for (Variable source : sources)
            dissolveAlias(source);
    }
}

// updateValues()'s: an aliased variable's value is its target's and the offset.
void LayoutSolver::aliasValues()
{
    for (const auto& [source, alias] : m_aliases)
        m_readValues[source] = m_readValues[alias.target] + alias.offset;
}

} // namespace ui
