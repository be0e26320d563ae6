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

std::optional<LayoutSolver::ConstraintId> LayoutSolver::makeAlias(const Expression& expression)
{
    if (expression.terms.size() != 2)
        return std::nullopt;
    const auto [first, a] = expression.terms[0];
    const auto [second, b] = expression.terms[1];
    if (first == second || a == 0 || a + b != 0 || !std::isfinite(a) || !std::isfinite(expression.constant)
        || first >= m_variableSymbol.size() || second >= m_variableSymbol.size()
        || m_variableSymbol[first] == noSymbol || m_variableSymbol[second] == noSymbol
        || !m_held[m_variableSymbol[first]] || !m_held[m_variableSymbol[second]])
        return std::nullopt;
    // a·first − a·second + c = 0: first = second − c/a, second = first + c/a. The newer variable
    // (a view's edge made after the one it is tied to) stands for the other where both could.
    const double shift = expression.constant / a;
    struct Choice {
        Variable source, target;
        double offset;
    };
    Choice choices[2] = { { second, first, shift }, { first, second, -shift } };
    if (first > second)
        std::swap(choices[0], choices[1]);
    for (const Choice& choice : choices) {
        const auto [target, offset] = resolveAlias(choice.target);
        if (!isFresh(choice.source) || target == choice.source)
            continue;
        const ConstraintId id = newConstraintId();
        ++m_constraintCount;
        ConstraintEntry entry { {}, 0.0, expression.constant, 1.0 };
        entry.aliasOf = choice.source;
        m_constraints[id] = entry;
        Alias& alias = m_aliases[choice.source];
        alias.id = id;
        alias.target = target;
        alias.offset = choice.offset + offset;
        alias.named = choice.target;
        alias.expression = expression;
        m_aliasedTo[choice.target].push_back(choice.source);
        return id;
    }
    return std::nullopt;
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
    auto& sources = m_aliasedTo[alias.named];
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    if (sources.empty())
        m_aliasedTo.erase(alias.named);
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
