/*
 * Builds layout constraints, records where each active one is held, and parses a visual format
 * language into unactivated constraints. Anchors and the visual-format parser both produce
 * constraints through Constraint::create. setActive then places each constraint on the nearest
 * common ancestor view of its items, or on a process-wide unheld list when there is none.
 * LayoutItem::constraintsAffecting gathers active constraints from the owning view, its ancestors
 * and that list, ordered by a global activation counter, so earlier activations come first.
 * Changes to constant, priority or activation notify the layout engine through the layout:: calls.
 */
#include "platform/ui/Constraint.h"

#include "platform/base/Thread.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

namespace ui {

namespace {

// Holds active constraints whose items share no common ancestor view, so they are still found by
// constraintsAffecting and unheldActiveConstraints.
std::vector<ConstraintPtr>& unheldList()
{
    // Lives for the whole process: constraints let go while the process exits still land here.
    static auto& list = *new std::vector<ConstraintPtr>;
    return list;
}

// The counter only grows, starting at 1, so a later activation always sorts after an earlier one,
// even after a deactivate and reactivate.
uint64_t nextActivationOrder()
{
    static uint64_t counter = 0;
    return ++counter;
}

// Turns a raw view pointer into a shared owner; null in gives null out, and a view not owned by a
// shared_ptr also yields null.
std::shared_ptr<View> sharedView(View* view)
{
    if (!view)
        return nullptr;
    return view->weak_from_this().lock();
}

// Walks up from a and returns the first view that b reports as its ancestor. A missing b makes a's
// own view the holder, which is the case for constant constraints. Disjoint trees return null, and
// the constraint is then left unheld.
std::shared_ptr<View> nearestCommonAncestor(View* a, View* b)
{
    if (!a)
        return nullptr;
    if (!b)
        return sharedView(a);
    for (auto candidate = sharedView(a); candidate; candidate = candidate->superview()) {
        if (b->isDescendantOf(candidate.get()))
            return candidate;
    }
    return nullptr;
}

// Drops unheld constraints whose first item no longer resolves, so the list does not keep
// constraints for destroyed items.
void pruneUnheld()
{
    auto& list = unheldList();
    list.erase(std::remove_if(list.begin(), list.end(), [](const ConstraintPtr& c) { return !c->firstItem(); }),
        list.end());
}

} // namespace

// Values outside the listed enumerators fall through to "?".
const char* layoutAttributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::NotAnAttribute: return "notAnAttribute";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    case LayoutAttribute::FirstBaseline: return "firstBaseline";
    case LayoutAttribute::LastBaseline: return "lastBaseline";
    }
    return "?";
}

// Anchors

LayoutAnchor::LayoutAnchor(std::weak_ptr<LayoutItem> item, LayoutAttribute attribute)
    : m_item(std::move(item))
    , m_attribute(attribute)
{
}

// Every relative anchor form uses multiplier 1 except the explicit-multiplier overload.
ConstraintPtr LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::Equal, other.item(), other.m_attribute, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other, double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::GreaterThanOrEqual, other.item(),
        other.m_attribute, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::LessThanOrEqual, other.item(), other.m_attribute,
        1, constant);
}

ConstraintPtr LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::Equal, other.item(), other.m_attribute,
        multiplier, constant);
}

// The constant forms pass no second item, so create leaves the constraint without one, and
// description prints only the constant.
ConstraintPtr LayoutAnchor::constraintEqualToConstant(double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute,
        1, constant);
}

ConstraintPtr LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::GreaterThanOrEqual, nullptr,
        LayoutAttribute::NotAnAttribute, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const
{
    return Constraint::create(item(), m_attribute, LayoutRelation::LessThanOrEqual, nullptr,
        LayoutAttribute::NotAnAttribute, 1, constant);
}

// Items

std::vector<ConstraintPtr> LayoutItem::constraintsAffecting(LayoutAttribute attribute) const
{
    // Deduplicates because the same constraint could in principle be reached from more than one
    // source.
    std::vector<ConstraintPtr> found;
    auto consider = [&](const ConstraintPtr& constraint) {
        if (constraint->isActive() && constraint->involves(this, attribute)
            && std::find(found.begin(), found.end(), constraint) == found.end())
            found.push_back(constraint);
    };
    // Whoever holds a constraint on us is a common ancestor: our view or one above it.
    for (auto view = sharedView(layoutOwningView()); view; view = view->superview()) {
        // Views hold only the constraints activated on them, so walking every ancestor finds each
        // active constraint whose holder is above this item.
        for (const auto& constraint : view->constraints())
            consider(constraint);
    }
    // Prunes before reading so constraints for destroyed items are not returned.
    pruneUnheld();
    for (const auto& constraint : unheldList())
        consider(constraint);
    // The oldest activation comes first, so constraintAffecting answers the earliest active
    // constraint on the attribute.
    std::stable_sort(found.begin(), found.end(),
        [](const ConstraintPtr& a, const ConstraintPtr& b) { return a->m_activationOrder < b->m_activationOrder; });
    return found;
}

ConstraintPtr LayoutItem::constraintAffecting(LayoutAttribute attribute) const
{
    auto all = constraintsAffecting(attribute);
    return all.empty() ? nullptr : all.front();
}

ConstraintPtr LayoutItem::constraintWithFirstAttribute(LayoutAttribute attribute) const
{
    for (const auto& constraint : constraintsAffecting(attribute)) {
        // Requires this item on the first side; a constraint that names this item only as its
        // second item is skipped even if it affects the attribute.
        if (constraint->m_firstRaw == this && constraint->firstAttribute() == attribute)
            return constraint;
    }
    return nullptr;
}

// Guides

std::shared_ptr<LayoutGuide> LayoutGuide::create(std::string identifier)
{
    return std::shared_ptr<LayoutGuide>(new LayoutGuide(Kind::Custom, std::move(identifier)));
}

LayoutGuide::LayoutGuide(Kind kind, std::string identifier)
    : m_kind(kind)
    , m_identifier(std::move(identifier))
{
}

// Only the safe-area and margins kinds derive their frame from the owning view; custom guides and
// guides with no owner return the stored m_frame.
Rect LayoutGuide::layoutFrame() const
{
    if (!m_owningView)
        return m_frame;
    switch (m_kind) {
    case Kind::SafeArea:
        return m_owningView->bounds().insetBy(m_owningView->safeAreaInsets());
    case Kind::LayoutMargins: {
        EdgeInsets safe = m_owningView->safeAreaInsets();
        EdgeInsets margins = m_owningView->layoutMargins();
        // Each edge takes the larger inset. For example, safe top 44 and margin top 8 give a top
        // inset of 44, while safe left 0 and margin left 16 give 16.
        return m_owningView->bounds().insetBy({ std::max(safe.top, margins.top), std::max(safe.left, margins.left),
            std::max(safe.bottom, margins.bottom), std::max(safe.right, margins.right) });
    }
    case Kind::Custom:
        break;
    }
    return m_frame;
}

std::shared_ptr<View> LayoutGuide::owningView() const
{
    return sharedView(m_owningView);
}

std::weak_ptr<LayoutItem> LayoutGuide::weakLayoutItem() const
{
    // weak_from_this in a const method gives a pointer to const, so the const is cast away to hand
    // back a mutable LayoutItem.
    std::shared_ptr<LayoutItem> self = std::const_pointer_cast<LayoutGuide>(weak_from_this().lock());
    return self;
}

std::string LayoutGuide::layoutItemName() const
{
    // A guide with no owner names itself under "-", e.g. "-.guide(x)" for a custom guide with
    // identifier x.
    std::string owner = m_owningView ? m_owningView->layoutItemName() : std::string("-");
    switch (m_kind) {
    case Kind::SafeArea:
        return owner + ".safeArea";
    case Kind::LayoutMargins:
        return owner + ".margins";
    case Kind::Custom:
        break;
    }
    return owner + ".guide(" + m_identifier + ")";
}

// Constraints

ConstraintPtr Constraint::create(const std::shared_ptr<LayoutItem>& firstItem, LayoutAttribute firstAttribute,
    LayoutRelation relation, const std::shared_ptr<LayoutItem>& secondItem, LayoutAttribute secondAttribute,
    double multiplier, double constant)
{
    // The object is built with new and owned by a shared_ptr at once; setActive relies on
    // shared_from_this, which needs that ownership.
    ConstraintPtr constraint(new Constraint());
    constraint->m_firstItem = firstItem;
    // Raw pointers are kept beside the weak ones so involves can compare identity without locking.
    constraint->m_firstRaw = firstItem.get();
    constraint->m_firstAttribute = firstAttribute;
    constraint->m_relation = relation;
    // The second item is kept only when both the item and a real attribute are given; otherwise
    // m_hasSecondItem stays false and the constraint is treated as a constant one.
    if (secondItem && secondAttribute != LayoutAttribute::NotAnAttribute) {
        constraint->m_secondItem = secondItem;
        constraint->m_secondRaw = secondItem.get();
        constraint->m_hasSecondItem = true;
        constraint->m_secondAttribute = secondAttribute;
    }
    constraint->m_multiplier = multiplier;
    constraint->m_constant = constant;
    return constraint;
}

Constraint::~Constraint() = default;

void Constraint::setConstant(double constant)
{
    BASE_ASSERT_MAIN_THREAD();
    // An equal value returns early, so the layout engine is not notified and no view is marked
    // needing layout.
    if (constant == m_constant)
        return;
    m_constant = constant;
    layout::noteConstraintChanged(*this);
    // As on the device: a changed constraint lays its view out again at the next pass, and
    // the views around it, whose layout code may read the constant.
    for (auto view = m_active ? m_holder.lock() : nullptr; view; view = view->superview())
        view->setNeedsLayout();
}

void Constraint::setPriority(float priority)
{
    BASE_ASSERT_MAIN_THREAD();
    // Values are held to the range 1 to required: 0 becomes 1, and anything above required becomes
    // required.
    float clamped = std::clamp(priority, 1.0f, LayoutPriority::required);
    if (clamped == m_priority)
        return;
    m_priority = clamped;
    layout::noteConstraintChanged(*this);
}

void Constraint::setIdentifier(std::string identifier)
{
    BASE_ASSERT_MAIN_THREAD();
    m_identifier = std::move(identifier);
}

// Shared by every activation path: each call takes a fresh order number and tells the layout
// engine the structure changed.
void Constraint::markActivated()
{
    m_active = true;
    m_activationOrder = nextActivationOrder();
    layout::noteStructureChanged();
}

void Constraint::setActive(bool active)
{
    BASE_ASSERT_MAIN_THREAD();
    if (active == m_active)
        return;
    // Keeps this constraint alive while it is erased from the holder and the unheld list, which
    // may hold the last other references.
    auto self = shared_from_this();
    if (!active) {
        if (auto holder = m_holder.lock())
            holder->removeConstraint(this);
        auto& list = unheldList();
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
        m_active = false;
        m_holder.reset();
        layout::noteStructureChanged();
        return;
    }
    auto first = firstItem();
    // A constraint whose first item is gone, or whose named second item is gone, stays inactive
    // and is not recorded anywhere.
    if (!first)
        return; // The item is gone: nothing to constrain.
    auto second = secondItem();
    if (m_hasSecondItem && !second)
        return;
    auto holder = nearestCommonAncestor(first->layoutOwningView(), second ? second->layoutOwningView() : nullptr);
    if (holder) {
        // Writes straight into the holder's list, with no call into the view, so removeConstraint
        // on that view is what undoes it.
        holder->m_constraints.push_back(self);
        m_holder = holder;
    } else {
        // Prunes before appending so the unheld list does not grow with dead entries across
        // repeated activations.
        pruneUnheld();
        unheldList().push_back(self);
    }
    markActivated();
}

void Constraint::activate(const std::vector<ConstraintPtr>& constraints)
{
    // Null entries are skipped. Each constraint activates in vector order, so that order sets
    // their activation order numbers.
    for (const auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(true);
    }
}

void Constraint::deactivate(const std::vector<ConstraintPtr>& constraints)
{
    for (const auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(false);
    }
}

// Returns a copy after pruning, so callers can deactivate constraints while iterating the result.
std::vector<ConstraintPtr> Constraint::unheldActiveConstraints()
{
    pruneUnheld();
    return unheldList();
}

// NotAnAttribute acts as a wildcard matching any attribute. The expired checks stop a destroyed
// item from matching a new object that happens to reuse its address.
bool Constraint::involves(const LayoutItem* item, LayoutAttribute attribute) const
{
    if (!item)
        return false;
    bool any = attribute == LayoutAttribute::NotAnAttribute;
    if (m_firstRaw == item && !m_firstItem.expired() && (any || m_firstAttribute == attribute))
        return true;
    return m_hasSecondItem && m_secondRaw == item && !m_secondItem.expired()
        && (any || m_secondAttribute == attribute);
}

std::string Constraint::description() const
{
    // %g trims trailing zeros, e.g. 8 prints as "8" and 0.5 as "0.5".
    auto number = [](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return std::string(buffer);
    };
    auto first = firstItem();
    std::string text = (first ? first->layoutItemName() : std::string("(gone)")) + "."
        + layoutAttributeName(m_firstAttribute);
    // Any relation other than Equal and LessThanOrEqual prints as ">=".
    text += m_relation == LayoutRelation::Equal ? " == " : m_relation == LayoutRelation::LessThanOrEqual ? " <= " : " >= ";
    if (m_hasSecondItem) {
        auto second = secondItem();
        text += (second ? second->layoutItemName() : std::string("(gone)")) + "." + layoutAttributeName(m_secondAttribute);
        // Multiplier 1 and constant 0 are omitted. A negative constant prints with a minus sign
        // and its absolute value, e.g. constant -8 with multiplier 2 gives "… * 2 - 8".
        if (m_multiplier != 1)
            text += " * " + number(m_multiplier);
        if (m_constant != 0)
            text += (m_constant < 0 ? " - " : " + ") + number(std::fabs(m_constant));
    } else {
        text += number(m_constant);
    }
    // The priority appears only when it is below required, e.g. " @750".
    if (m_priority != LayoutPriority::required)
        text += " @" + number(m_priority);
    if (!m_identifier.empty())
        text += " [" + m_identifier + "]";
    return text;
}

// Visual format

namespace {

// One relation, constant or view, and priority parsed from a parenthesised list. A missing
// relation means ==, and a missing priority means required.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    double constant = 0;
    std::shared_ptr<View> otherView; // "(==other)"
    float priority = LayoutPriority::required;
};

// Holds references to the caller's strings and maps, so it must not outlive them;
// constraintsWithVisualFormat keeps them alive for the whole parse.
class VisualFormatParser {
public:
    VisualFormatParser(const std::string& format, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<View>>& views)
        : m_text(format)
        , m_metrics(metrics)
        , m_views(views)
    {
    }

    // Example trace of "H:|-[a]-8-[b]|". The leading "-" alone gives a.leading ==
    // superview.leading + 20, and "-8-" gives b.leading == a.trailing + 8. The closing "|" with no
    // connection gives superview.trailing == b.trailing + 0. With no "H:" or "V:", horizontal is
    // assumed.
    bool parse(std::vector<ConstraintPtr>& out)
    {
        skipSpaces();
        bool vertical = false;
        if (consume("V:"))
            vertical = true;
        else
            consume("H:");
        LayoutAttribute lead = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
        LayoutAttribute trail = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
        LayoutAttribute size = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;

        bool leadingSuperview = consume("|");
        std::optional<std::vector<Predicate>> pendingSpacing;
        bool haveConnection = false;
        if (leadingSuperview) {
            if (!parseConnection(pendingSpacing, haveConnection, true))
                return false;
        }
        std::shared_ptr<View> previous;
        bool previousIsSuperview = leadingSuperview;
        bool anyView = false;
        while (peek() == '[') {
            std::shared_ptr<View> view;
            std::vector<Predicate> sizes;
            if (!parseView(view, sizes))
                return false;
            anyView = true;
            if (previousIsSuperview || previous) {
                // Spacing pending from the previous connection links this view to the superview
                // edge or the previous view's trailing edge; each predicate adds one constraint.
                std::vector<Predicate> spacing = spacingOrDefault(pendingSpacing, haveConnection, previousIsSuperview);
                for (const Predicate& p : spacing) {
                    if (previousIsSuperview) {
                        auto superview = view->superview();
                        if (!superview)
                            return false;
                        add(out, view, lead, p.relation, superview, lead, p.constant, p.priority);
                    } else {
                        add(out, view, lead, p.relation, previous, trail, p.constant, p.priority);
                    }
                }
            }
            for (const Predicate& p : sizes) {
                // A view-valued size predicate, e.g. "[a(==b)]", ties a's size to b's with
                // constant 0. Numeric ones, e.g. "[a(>=50@750)]", make a constant size constraint.
                if (p.otherView)
                    add(out, view, size, p.relation, p.otherView, size, 0, p.priority);
                else
                    add(out, view, size, p.relation, nullptr, LayoutAttribute::NotAnAttribute, p.constant, p.priority);
            }
            previous = view;
            previousIsSuperview = false;
            pendingSpacing.reset();
            haveConnection = false;
            if (!parseConnection(pendingSpacing, haveConnection, false))
                return false;
        }
        // A format with no bracketed view is rejected.
        if (!anyView)
            return false;
        if (consume("|")) {
            std::vector<Predicate> spacing = spacingOrDefault(pendingSpacing, haveConnection, true);
            auto superview = previous->superview();
            if (!superview)
                return false;
            for (const Predicate& p : spacing)
                add(out, superview, trail, p.relation, previous, trail, p.constant, p.priority);
        } else if (haveConnection) {
            return false; // A dangling "-" with nothing after it.
        }
        skipSpaces();
        // Trailing text other than whitespace fails the whole parse.
        return m_pos == m_text.size();
    }

private:
    // Priority is set only when it is not required, and setPriority on an inactive constraint only
    // clamps and records it.
    static void add(std::vector<ConstraintPtr>& out, const std::shared_ptr<View>& first, LayoutAttribute firstAttribute,
        LayoutRelation relation, const std::shared_ptr<View>& second, LayoutAttribute secondAttribute, double constant,
        float priority)
    {
        auto constraint = Constraint::create(first, firstAttribute, relation, second, secondAttribute, 1, constant);
        if (priority != LayoutPriority::required)
            constraint->setPriority(priority);
        out.push_back(constraint);
    }

    static std::vector<Predicate> spacingOrDefault(const std::optional<std::vector<Predicate>>& spacing,
        bool haveConnection, bool toSuperview)
    {
        if (spacing)
            return *spacing;
        Predicate p;
        // "-" alone is the standard spacing; no connection at all means touching.
        p.constant = haveConnection ? (toSuperview ? 20 : 8) : 0;
        return { p };
    }

    // After '|' or ']': nothing, "-" (standard), or "-value-".
    bool parseConnection(std::optional<std::vector<Predicate>>& spacing, bool& haveConnection, bool afterSuperview)
    {
        (void)afterSuperview;
        skipSpaces();
        if (!consume("-"))
            return true;
        haveConnection = true;
        skipSpaces();
        // A dash followed directly by a view or a bar is the standard-spacing form; spacing stays
        // unset and haveConnection tells spacingOrDefault to pick 20 or 8.
        if (peek() == '[' || peek() == '|')
            return true;
        std::vector<Predicate> predicates;
        if (peek() == '(') {
            ++m_pos;
            if (!parsePredicateList(predicates, false))
                return false;
            if (!consume(")"))
                return false;
        } else {
            Predicate p;
            if (!parseValue(p.constant))
                return false;
            predicates.push_back(p);
        }
        skipSpaces();
        // An explicit spacing must be closed by a second dash, as in "-8-"; "-8[" fails.
        if (!consume("-"))
            return false;
        spacing = std::move(predicates);
        return true;
    }

    bool parseView(std::shared_ptr<View>& view, std::vector<Predicate>& sizes)
    {
        if (!consume("["))
            return false;
        std::string name = identifier();
        auto it = m_views.find(name);
        // The name must be present in the views map with a non-null view.
        if (name.empty() || it == m_views.end() || !it->second)
            return false;
        view = it->second;
        skipSpaces();
        if (consume("(")) {
            if (!parsePredicateList(sizes, true))
                return false;
            if (!consume(")"))
                return false;
        }
        skipSpaces();
        return consume("]");
    }

    bool parsePredicateList(std::vector<Predicate>& out, bool allowViews)
    {
        do {
            Predicate p;
            skipSpaces();
            if (consume("=="))
                p.relation = LayoutRelation::Equal;
            else if (consume(">="))
                p.relation = LayoutRelation::GreaterThanOrEqual;
            else if (consume("<="))
                p.relation = LayoutRelation::LessThanOrEqual;
            skipSpaces();
            size_t mark = m_pos;
            std::string name = identifier();
            // A name that is both a view and a metric is read as the metric; view names are
            // allowed only inside a view's size list, not in spacing.
            if (!name.empty() && allowViews && m_views.count(name) && !m_metrics.count(name)) {
                p.otherView = m_views.at(name);
                if (!p.otherView)
                    return false;
            } else {
                // Rewinds so parseValue can read the same text as a number or a metric.
                m_pos = mark;
                if (!parseValue(p.constant))
                    return false;
            }
            skipSpaces();
            if (consume("@")) {
                double priority = 0;
                if (!parseValue(priority))
                    return false;
                // Priorities are clamped to 1–1000 here, so "@2000" becomes 1000.
                p.priority = static_cast<float>(std::clamp(priority, 1.0, 1000.0));
            }
            out.push_back(p);
            skipSpaces();
        } while (consume(","));
        return true;
    }

    bool parseValue(double& value)
    {
        skipSpaces();
        size_t start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            ++m_pos;
        bool digits = false;
        // Takes an optional sign, then digits and dots. strtod must consume the whole run, so
        // "1.2.3" fails, and "8" parses as 8.
        while (m_pos < m_text.size() && (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.')) {
            digits = true;
            ++m_pos;
        }
        if (digits) {
            std::string number = m_text.substr(start, m_pos - start);
            char* end = nullptr;
            value = std::strtod(number.c_str(), &end);
            return end && *end == '\0' && std::isfinite(value);
        }
        // Falls back to a metric name. A sign before a name rewinds to the sign, where identifier
        // reads nothing, so "-x" fails.
        m_pos = start;
        std::string name = identifier();
        auto it = m_metrics.find(name);
        if (name.empty() || it == m_metrics.end() || !std::isfinite(it->second))
            return false;
        value = it->second;
        return true;
    }

    std::string identifier()
    {
        size_t start = m_pos;
        while (m_pos < m_text.size()
            && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        // A run starting with a digit is not a name: the position is restored and the empty result
        // lets numbers be parsed instead.
        if (m_pos > start && std::isdigit(static_cast<unsigned char>(m_text[start]))) {
            m_pos = start;
            return {};
        }
        return m_text.substr(start, m_pos - start);
    }

    char peek()
    {
        skipSpaces();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    // Skips whitespace first, so tokens may be separated by spaces anywhere. Two-character tokens
    // such as "==" match only as a whole.
    bool consume(const char* token)
    {
        skipSpaces();
        std::string_view t(token);
        if (m_text.compare(m_pos, t.size(), t) == 0) {
            m_pos += t.size();
            return true;
        }
        return false;
    }

    void skipSpaces()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    const std::string& m_text;
    const std::map<std::string, double>& m_metrics;
    const std::map<std::string, std::shared_ptr<View>>& m_views;
    size_t m_pos = 0;
};

} // namespace

std::vector<ConstraintPtr> Constraint::constraintsWithVisualFormat(const std::string& format,
    const std::map<std::string, double>& metrics, const std::map<std::string, std::shared_ptr<View>>& views)
{
    std::vector<ConstraintPtr> constraints;
    VisualFormatParser parser(format, metrics, views);
    // Any parse error discards the constraints built so far and returns empty. Successful results
    // are not activated.
    if (!parser.parse(constraints))
        return {};
    return constraints;
}

} // namespace ui
