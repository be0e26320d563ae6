// A view among others: its superview, subviews and window, tags and the first responder.

#include "platform/ui/View.h"

#include "platform/ui/LayoutEngine.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/ui/Environment.h"

#include <algorithm>
#include <cstddef>

namespace ui {

namespace {

// Holds the single first responder shared by all views as a weak reference, so a destroyed view
// stops being first responder without any call here. The static is built on first use.
std::weak_ptr<View>& firstResponderSlot()
{
    static std::weak_ptr<View> slot;
    return slot;
}

} // namespace

// Hierarchy

bool View::isDescendantOf(const View* ancestor) const
{
    if (!ancestor)
        return false;
    // The walk starts at this view itself, so a view counts as its own descendant. Each step locks
    // the weak superview link, and the loop ends when the lock yields null at the root.
    for (const View* view = this; view;) {
        if (view == ancestor)
            return true;
        auto parent = view->m_superview.lock();
        view = parent.get();
    }
    return false;
}

// Follows superview() links until one returns null. shared_from_this requires this view to already
// be owned by a shared_ptr.
std::shared_ptr<View> View::rootView()
{
    auto view = shared_from_this();
    while (auto parent = view->superview())
        view = parent;
    return view;
}

// Gives back the key window only when this view's root is that very window. A view in a detached
// tree, or in a tree under some other root, gets null.
std::shared_ptr<View> View::window()
{
    auto key = Environment::current().keyWindow();
    if (key && rootView() == key)
        return key;
    return nullptr;
}

bool View::isInWindow() const
{
    // Because isDescendantOf includes the view itself, the key window counts as being in the
    // window.
    auto key = Environment::current().keyWindow();
    return key && isDescendantOf(key.get());
}

std::optional<size_t> View::indexInSuperview() const
{
    auto parent = superview();
    if (!parent)
        return std::nullopt;
    // Finds the view by address with a linear scan over the parent's subviews.
    for (size_t i = 0; i < parent->m_subviews.size(); ++i) {
        if (parent->m_subviews[i].get() == this)
            return i;
    }
    return std::nullopt;
}

// These are empty hooks for subclasses. A move between parents or a removal calls them, but a
// reorder within the same superview calls none of them.
void View::willMoveToSuperview(View*) { }
void View::didMoveToSuperview() { }
void View::didAddSubview(View*) { }
void View::willRemoveSubview(View*) { }

void View::addSubview(const std::shared_ptr<View>& view)
{
    // SIZE_MAX means append: insertSubviewAtIndex clamps it to the current count.
    insertSubview(view, SIZE_MAX);
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    BASE_ASSERT_MAIN_THREAD();
    // Rejects null, this view, and any ancestor of this view, since adding any of them would make
    // a cycle.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    insertSubviewAtIndex(view, index);
}

void View::detachFromSuperviewForMove()
{
    auto parent = superview();
    if (!parent)
        return;
    // The old parent hears willRemoveSubview before anything changes. Then the entry is erased,
    // the layer is unhooked and the weak link is cleared. No didMoveToSuperview is sent here;
    // callers send their own.
    parent->willRemoveSubview(this);
    auto& siblings = parent->m_subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
        siblings.end());
    m_layer->detachFromSuperlayer();
    m_superview.reset();
}

// By value: callers pass elements of m_subviews, which this reorders.
void View::insertSubviewAtIndex(std::shared_ptr<View> view, size_t index)
{
    auto oldParent = view->superview();
    if (oldParent.get() == this) {
        // Reordering among our own subviews: no hierarchy callbacks.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        // Erasing shifts later entries down by one, so a later target drops by one. For example,
        // in [A,B,C,D] moving A to 3 erases A, giving [B,C,D], then inserts at 2, giving
        // [B,C,A,D]. SIZE_MAX is left alone so it still means append.
        size_t oldIndex = static_cast<size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        if (index != SIZE_MAX && index > oldIndex)
            --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
        placeLayerOf(*view, index);
        setNeedsLayout();
        return;
    }
    // Constraints are deactivated before the detach, because deactivateConstraintsLeavingSubtree
    // walks the ancestors from superview(). After the detach that link is gone.
    view->willMoveToSuperview(this);
    if (oldParent) {
        view->deactivateConstraintsLeavingSubtree();
        view->detachFromSuperviewForMove();
    }
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    // The child holds its parent only weakly, while the parent owns the child through m_subviews.
    view->m_superview = weak_from_this();
    placeLayerOf(*view, index);
    // Layout is told before the callbacks run, so didAddSubview and didMoveToSuperview see the
    // view already linked and its layer placed.
    layout::noteStructureChanged();
    setNeedsLayout();
    didAddSubview(view.get());
    view->didMoveToSuperview();
}

void View::placeLayerOf(const View& subview, size_t index)
{
    // The layer goes just below the layer of the next subview, so layers added directly
    // keep their place; the last subview's layer goes on top.
    for (size_t next = index + 1; next < m_subviews.size(); ++next) {
        const auto& nextLayer = m_subviews[next]->m_layer;
        if (nextLayer->superlayer() == m_layer) {
            m_layer->insertSublayerBelow(subview.m_layer, nextLayer.get());
            return;
        }
    }
    m_layer->addSublayer(subview.m_layer);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    BASE_ASSERT_MAIN_THREAD();
    // When sibling is not a subview, the view is appended here and put at index 0 in
    // insertSubviewBelow.
    if (!view || view.get() == sibling)
        return;
    for (size_t i = 0; i < m_subviews.size(); ++i) {
        if (m_subviews[i].get() == sibling) {
            // Also works when the view is already ours. In [V,S,X], inserting V above S gives
            // index 2; erasing V lowers that to 1, giving [S,V,X].
            insertSubview(view, i + 1);
            return;
        }
    }
    addSubview(view);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!view || view.get() == sibling)
        return;
    for (size_t i = 0; i < m_subviews.size(); ++i) {
        if (m_subviews[i].get() == sibling) {
            insertSubview(view, i);
            return;
        }
    }
    insertSubview(view, 0);
}

void View::bringSubviewToFront(const View* view)
{
    BASE_ASSERT_MAIN_THREAD();
    for (auto& subview : m_subviews) {
        if (subview.get() == view) {
            // The view is already a subview, so this takes the reorder path: no hierarchy
            // callbacks, only a move, layer restacking and setNeedsLayout.
            insertSubviewAtIndex(subview, SIZE_MAX);
            return;
        }
    }
}

void View::sendSubviewToBack(const View* view)
{
    BASE_ASSERT_MAIN_THREAD();
    for (auto& subview : m_subviews) {
        if (subview.get() == view) {
            insertSubviewAtIndex(subview, 0);
            return;
        }
    }
}

void View::exchangeSubviews(size_t index1, size_t index2)
{
    BASE_ASSERT_MAIN_THREAD();
    if (index1 >= m_subviews.size() || index2 >= m_subviews.size() || index1 == index2)
        return;
    std::swap(m_subviews[index1], m_subviews[index2]);
    // For [A,B,C] swapping 0 and 2 gives [C,B,A]. C's layer goes below B's, and A, now last, is
    // added on top. Only layers are restacked here.
    placeLayerOf(*m_subviews[index1], index1);
    placeLayerOf(*m_subviews[index2], index2);
}

void View::removeFromSuperview()
{
    BASE_ASSERT_MAIN_THREAD();
    auto parent = superview();
    if (!parent)
        return;
    // Detaching erases the parent's shared_ptr, which may be the last owner.
    auto keepAlive = shared_from_this();
    willMoveToSuperview(nullptr);
    // A first responder inside the leaving subtree is asked to resign. If canResignFirstResponder
    // refuses, it stays first responder.
    if (auto responder = currentFirstResponder(); responder && responder->isDescendantOf(this))
        responder->resignFirstResponder();
    deactivateConstraintsLeavingSubtree();
    detachFromSuperviewForMove();
    layout::noteStructureChanged();
    // The old parent is marked for layout, because its set of subviews changed.
    parent->setNeedsLayout();
    // By now the link is cleared, so superview() returns null inside this hook.
    didMoveToSuperview();
}

void View::deactivateConstraintsLeavingSubtree()
{
    // A view without subviews is its whole subtree: a constraint reaches it only through
    // an item it owns (itself or one of its guides), which needs no walk up the tree.
    const bool leaf = m_subviews.empty();
    auto touches = [&](const std::shared_ptr<LayoutItem>& item) {
        View* owner = item ? item->layoutOwningView() : nullptr;
        return owner && (leaf ? owner == this : owner->isDescendantOf(this));
    };
    // Only constraints held by ancestors are scanned. Each ancestor's matches are collected first,
    // so setActive(false) never runs while m_constraints is being iterated.
    for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        std::vector<ConstraintPtr> leaving;
        for (const auto& constraint : ancestor->m_constraints) {
            if (touches(constraint->firstItem()) || touches(constraint->secondItem()))
                leaving.push_back(constraint);
        }
        for (const auto& constraint : leaving)
            constraint->setActive(false);
    }
}

void View::setTag(int tag)
{
    BASE_ASSERT_MAIN_THREAD();
    m_tag = tag;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Depth-first search: this view first, then each subview in order. The first match wins, and
    // viewWithAccessibilityIdentifier searches the same way.
    if (m_tag == tag)
        return shared_from_this();
    for (const auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithAccessibilityIdentifier(const std::string& identifier)
{
    if (m_accessibilityIdentifier == identifier)
        return shared_from_this();
    for (const auto& subview : m_subviews) {
        if (auto found = subview->viewWithAccessibilityIdentifier(identifier))
            return found;
    }
    return nullptr;
}

// Responders

std::shared_ptr<View> View::currentFirstResponder()
{
    return firstResponderSlot().lock();
}

void View::setCurrentFirstResponder(const std::shared_ptr<View>& view)
{
    // True only when clearing a slot that still held a live view. Setting a new responder, or
    // clearing an empty slot, returns before any keyboard work.
    const bool resigning = !view && !firstResponderSlot().expired();
    firstResponderSlot() = view;
    if (!resigning)
        return;
    // The keyboard belongs to whoever takes typing: once the last one resigns (or leaves the
    // window, which resigns it) the keyboard goes down, unless another field takes over in
    // the same turn or the keyboard was brought up again since.
    auto& environment = Environment::current();
    if (!environment.isKeyboardShown())
        return;
    // The show count is captured now and compared when the posted task runs. If a new responder
    // took over, or the keyboard was shown again in between, the keyboard stays up.
    const uint64_t shown = environment.keyboardShowCount();
    base::RunLoop::main().post([shown] {
        auto& current = Environment::current();
        if (!currentFirstResponder() && current.isKeyboardShown() && current.keyboardShowCount() == shown)
            current.hideKeyboard();
    });
}

bool View::isFirstResponder() const
{
    return currentFirstResponder().get() == this;
}

bool View::resignFirstResponder()
{
    // Returns true when this view is not first responder, and false only when
    // canResignFirstResponder refuses.
    if (!isFirstResponder())
        return true;
    if (!canResignFirstResponder())
        return false;
    setCurrentFirstResponder(nullptr);
    return true;
}

Responder* View::nextResponder() const
{
    // An owning controller that is still alive comes before the superview in the responder chain.
    if (auto controller = m_owningController.lock())
        return controller.get();
    return m_superview.lock().get();
}

bool View::endEditing(bool force)
{
    BASE_ASSERT_MAIN_THREAD();
    auto responder = currentFirstResponder();
    if (!responder || !responder->isDescendantOf(this))
        return true;
    // The responder (and its delegate) is asked once; forcing overrides its answer.
    bool resigned = responder->resignFirstResponder() && !responder->isFirstResponder();
    // Forcing clears the slot directly, which skips canResignFirstResponder but still runs the
    // keyboard-hiding logic in setCurrentFirstResponder.
    if (!resigned && force)
        setCurrentFirstResponder(nullptr);
    return resigned || force;
}

} // namespace ui
