// Every relation in the tableau as it was given, listed by the variables it names.
//
// A required equality between two variables that are both in the tableau already is kept as an
// alias by taking one of them out (aliasNamed()): the rows then say what they would had every
// relation naming it been written with the other. Undoing that (a removal, a moved constant, an
// edit) makes each of those relations again naming the variable, so they must be known as given:
// the tableau's rows mix them. The terms are appended to one table, each linked to the variable's
// term before it; a removed relation's terms stay until the table would grow while they are most
// of it, when it is made again from the relations left (a cost each term pays once).

#include "platform/ui/LayoutSolver.h"

#include <algorithm>

namespace ui {

void LayoutSolver::growGiven(size_t count)
{
    if (m_givenUsed >= 2 * m_givenLive + 1024)
        compactGiven();
    if (m_givenUsed + count > m_given.size())
        m_given.resize(std::max<size_t>({ 1024, 2 * (m_givenUsed + count), m_given.capacity() }));
}

void LayoutSolver::forgetGiven(ConstraintEntry& entry)
{
    if (entry.givenAt == ConstraintEntry::noGiven)
        return;
    m_givenLive -= m_given[entry.givenAt].variable + size_t { 1 };
    entry.givenAt = ConstraintEntry::noGiven;
}

void LayoutSolver::compactGiven()
{
    std::vector<GivenTerm> kept;
    kept.reserve(m_given.size());
    std::fill(m_givenHead.begin(), m_givenHead.end(), ConstraintEntry::noGiven);
    for (auto& constraint : m_constraints) {
        if (!constraint || constraint->givenAt == ConstraintEntry::noGiven)
            continue;
        const uint32_t from = constraint->givenAt;
        const uint32_t count = m_given[from].variable;
        constraint->givenAt = static_cast<uint32_t>(kept.size());
        kept.push_back(m_given[from]);
        for (uint32_t i = 1; i <= count; ++i) {
            GivenTerm term = m_given[from + i];
            term.next = ConstraintEntry::noGiven;
            if (term.variable < m_givenHead.size()) {
                term.next = m_givenHead[term.variable];
                m_givenHead[term.variable] = static_cast<uint32_t>(kept.size());
            }
            kept.push_back(term);
        }
    }
    m_givenUsed = kept.size();
    kept.resize(m_given.size());
    m_given.swap(kept);
}

LayoutSolver::Expression LayoutSolver::givenExpression(const ConstraintEntry& entry) const
{
    const uint32_t count = m_given[entry.givenAt].variable;
    Expression expression;
    expression.constant = entry.constant;
    expression.terms.reserve(count);
    for (uint32_t i = 1; i <= count; ++i) {
        const GivenTerm& term = m_given[entry.givenAt + i];
        expression.terms.push_back({ term.variable, term.coefficient });
    }
    return expression;
}

void LayoutSolver::givenUsers(Variable variable, ConstraintId except, std::vector<ConstraintId>& out) const
{
    if (variable >= m_givenHead.size())
        return;
    for (uint32_t at = m_givenHead[variable]; at != ConstraintEntry::noGiven; at = m_given[at].next) {
        const ConstraintId id = m_given[at].id;
        // A term of a removed relation, or of one whose id was answered again since.
        if (id == except || !hasConstraint(id))
            continue;
        const uint32_t from = m_constraints[id]->givenAt;
        if (from == ConstraintEntry::noGiven || at <= from || at > from + m_given[from].variable)
            continue;
        out.push_back(id);
    }
}

} // namespace ui
