/*
 * Exercises View: the order of subviews and the layers that mirror them, reparenting and refusing
 * cycles, hierarchy hooks, tag search, frame, bounds and center under transforms, coordinate
 * conversion, hit testing, safe areas, autoresizing, layout passes, tint inheritance,
 * accessibility, teardown, property observers and the responder chain. Most checks turn an
 * ordering into a vector of tags with tagsOf or layerTagsOf and compare it with a literal. Views
 * are made with View::create or small subclasses that log their overridden hooks. Each TEST_F runs
 * with a fresh ViewTest fixture, so its EnvironmentScope lives exactly as long as that test body.
 */
#include "platform/ui/View.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string_view>

namespace ui {
namespace {

using std::numbers::pi;

// Returns the tags in subviews() order, where the last entry is the frontmost, since
// bringSubviewToFront moves a view to the end.
std::vector<int> tagsOf(const View& view)
{
    std::vector<int> tags;
    for (const auto& subview : view.subviews())
        tags.push_back(subview->tag());
    return tags;
}

// The tags of the views owning the layer's sublayers, in order (0 for a plain layer).
std::vector<int> layerTagsOf(const View& view)
{
    // A view's default tag is also 0, so an untagged subview would look like a plain layer here;
    // the tests tag every subview they check this way.
    std::vector<int> tags;
    for (const auto& layer : view.layer()->sublayers())
        tags.push_back(layer->owningView() ? layer->owningView()->tag() : 0);
    return tags;
}

// Tags are the only identity the order checks compare, so every view whose position matters is
// made here with a distinct nonzero tag.
std::shared_ptr<View> tagged(int tag, const Rect& frame = {})
{
    auto view = View::create(frame);
    view->setTag(tag);
    return view;
}

// Holds an EnvironmentScope for the whole test body; the safe-area test reads
// Environment::current() while this member is alive.
class ViewTest : public ::testing::Test {
protected:
    EnvironmentScope m_environment;
};

// Trace: [1,2], then c at 0 gives [3,1,2]; d at 99 appends to give [3,1,2,4]; e below a gives
// [3,5,1,2,4]; c to front gives [5,1,2,4,3]; d to back gives [4,5,1,2,3].
TEST_F(ViewTest, SubviewOrderAndInsertion)
{
    auto parent = View::create();
    auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4), e = tagged(5);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 3, 1, 2 }));
    // An index past the end appends rather than failing.
    parent->insertSubview(d, 99);
    parent->insertSubviewBelow(e, a.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 3, 5, 1, 2, 4 }));
    parent->bringSubviewToFront(c.get());
    parent->sendSubviewToBack(d.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 5, 1, 2, 3 }));
    // a is already a subview, so it is moved above b, not added a second time: [4,5,2,3] becomes
    // [4,5,2,1,3].
    parent->insertSubviewAbove(a, b.get());
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 4, 5, 2, 1, 3 }));
    // Adding a present subview again moves it to the front.
    parent->addSubview(d);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int> { 5, 2, 1, 3, 4 }));
    // The index is zero-based, so 4 is the last, frontmost slot of five.
    EXPECT_EQ(d->indexInSuperview(), 4u);
    // The layers follow the subviews.
    EXPECT_EQ(layerTagsOf(*parent), tagsOf(*parent));
}

// A layer added straight to the parent's layer has no owning view and shows as 0 in layerTagsOf.
TEST_F(ViewTest, LayersAddedDirectlyKeepTheirPlaceAmongSubviewLayers)
{
    auto parent = View::create();
    auto a = tagged(1), b = tagged(2);
    parent->addSubview(a);
    parent->layer()->addSublayer(Layer::create());
    parent->addSubview(b);
    EXPECT_EQ(layerTagsOf(*parent), (std::vector<int> { 1, 0, 2 }));
    auto c = tagged(3);
    // Subview index 1 counts only subviews ([1,2]), so c goes just before b; its layer lands
    // before b's layer, leaving the plain layer where it was.
    parent->insertSubview(c, 1);
    EXPECT_EQ(layerTagsOf(*parent), (std::vector<int> { 1, 0, 3, 2 }));
    // Only b's own layer leaves; the plain layer and the relative order of the rest stay.
    b->removeFromSuperview();
    EXPECT_EQ(layerTagsOf(*parent), (std::vector<int> { 1, 0, 3 }));
}

TEST_F(ViewTest, MovingBetweenSuperviewsAndRefusingCycles)
{
    auto first = View::create();
    auto second = View::create();
    auto child = tagged(7);
    first->addSubview(child);
    // Adding to a second superview first takes child out of the first, and its layer moves to the
    // new superlayer with it.
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second);
    EXPECT_EQ(child->layer()->superlayer(), second->layer());

    // A view cannot become its own ancestor.
    child->addSubview(second);
    EXPECT_EQ(second->superview(), nullptr);
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    // A null subview is ignored; second still has only child.
    second->addSubview(nullptr);
    EXPECT_EQ(second->subviews().size(), 1u);

    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->layer()->superlayer(), nullptr);
    // Removing a view that has no superview is a no-op.
    child->removeFromSuperview(); // harmless
}

TEST_F(ViewTest, HierarchyHooksRunInOrder)
{
    // The child logs the superview it is about to get (null on removal) and what it has after the
    // move; the parent logs add after the insertion and remove before the detachment.
    struct Recorder : View {
        static std::shared_ptr<Recorder> make() { return std::shared_ptr<Recorder>(new Recorder()); }
        void willMoveToSuperview(View* s) override { log.push_back(s ? "willMove" : "willMove(null)"); }
        void didMoveToSuperview() override { log.push_back(superview() ? "didMove" : "didMove(null)"); }
        void didAddSubview(View*) override { log.push_back("didAdd"); }
        void willRemoveSubview(View*) override { log.push_back("willRemove"); }
        std::vector<std::string> log;
    };
    auto parent = Recorder::make();
    auto child = Recorder::make();
    parent->addSubview(child);
    child->removeFromSuperview();
    EXPECT_EQ(
        child->log, (std::vector<std::string> { "willMove", "didMove", "willMove(null)", "didMove(null)" }));
    EXPECT_EQ(parent->log, (std::vector<std::string> { "didAdd", "willRemove" }));
}

// viewWithTag checks the receiver first, then searches depth-first in subview order, so the whole
// left subtree is tried before right.
TEST_F(ViewTest, ViewWithTagIsDepthFirstSelfFirst)
{
    auto root = tagged(1);
    auto left = tagged(2);
    auto deep = tagged(5);
    auto right = tagged(5);
    root->addSubview(left);
    left->addSubview(deep);
    root->addSubview(right);
    EXPECT_EQ(root->viewWithTag(1), root);
    // The one inside the first subtree wins over a later sibling with the same tag.
    EXPECT_EQ(root->viewWithTag(5), deep);
    // Searching from right finds right itself, because the receiver is checked before its
    // subviews.
    EXPECT_EQ(right->viewWithTag(5), right);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    // Tag 0 is an ordinary tag: the root's child has it by default.
    auto plain = View::create();
    left->addSubview(plain);
    // plain is the first tag-0 view in the traversal: root (1), left (2) and deep (5) are visited
    // before it.
    EXPECT_EQ(root->viewWithTag(0), plain);

    deep->setAccessibilityIdentifier("deep");
    EXPECT_EQ(root->viewWithAccessibilityIdentifier("deep"), deep);
    EXPECT_EQ(root->viewWithAccessibilityIdentifier("none"), nullptr);
}

// Frame (10,20,100,50) gives a center of (10+50, 20+25) = (60,45); bounds keep the size with a
// zero origin.
TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent)
{
    auto view = View::create({ 10, 20, 100, 50 });
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(view->center(), Point(60, 45));
    view->setCenter({ 0, 0 });
    EXPECT_EQ(view->frame(), Rect(-50, -25, 100, 50));
    // Setting the bounds keeps the center at (0,0); only the size sets the frame, so 40×40 gives
    // (-20,-20,40,40), and the bounds origin (5,5) has no effect on the frame.
    view->setBounds({ 5, 5, 40, 40 });
    EXPECT_EQ(view->frame(), Rect(-20, -20, 40, 40));
    // A transform changes the frame, not the bounds.
    view->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(view->frame(), Rect(-40, -40, 80, 80));
    EXPECT_EQ(view->bounds().size, Size(40, 40));
    // Bounds 20×10 turned a quarter turn about the center (0,0) fill a 10×20 box, which is
    // (-5,-10,10,20).
    view->setTransform(AffineTransform::rotation(pi / 2));
    view->setBounds({ 0, 0, 20, 10 });
    EXPECT_EQ(view->frame(), Rect(-5, -10, 10, 20));
    // The layer has the same geometry.
    EXPECT_EQ(view->layer()->frame(), view->frame());
}

// setFrame on a transformed view puts the center at the frame's middle and picks a bounds size
// that the transform maps onto the frame: a quarter turn of 30×15 fills 15×30, and a 2×3 scale of
// 20×10 fills 40×30.
TEST_F(ViewTest, FrameOfATransformedViewIsTheFrameItWasGiven)
{
    struct Case {
        const char* name;
        AffineTransform transform;
        Rect frame;
        Size bounds;
    };
    const Case cases[] = {
        { "quarter turn", AffineTransform::rotation(pi / 2), { 0, 35, 15, 30 }, { 30, 15 } },
        { "quarter turn back", AffineTransform::rotation(-pi / 2), { 185, 35, 15, 30 }, { 30, 15 } },
        { "half turn", AffineTransform::rotation(pi), { 10, 20, 30, 15 }, { 30, 15 } },
        { "scale", AffineTransform::scale(2, 3), { 0, 0, 40, 30 }, { 20, 10 } },
        { "mirror", AffineTransform::scale(-1, 1), { 5, 5, 40, 30 }, { 40, 30 } },
        // No single size turns into this box; the frame's own size is kept.
        { "eighth turn", AffineTransform::rotation(pi / 4), { 0, 0, 20, 20 }, { 20, 20 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = View::create({ 0, 0, 1, 1 });
        view->setTransform(c.transform);
        view->setFrame(c.frame);
        EXPECT_NEAR(view->bounds().size.width, c.bounds.width, 1e-6);
        EXPECT_NEAR(view->bounds().size.height, c.bounds.height, 1e-6);
        EXPECT_NEAR(view->center().x, c.frame.midX(), 1e-6);
        EXPECT_NEAR(view->center().y, c.frame.midY(), 1e-6);
        // For the eighth turn the frame's 20×20 size is kept as the bounds size; turned 45° that
        // fills a box about 28.3 wide, so the reported frame is not compared.
        if (std::string_view(c.name) != "eighth turn") {
            EXPECT_NEAR(view->frame().size.width, c.frame.size.width, 1e-6);
            EXPECT_NEAR(view->frame().size.height, c.frame.size.height, 1e-6);
        }
    }
}

TEST_F(ViewTest, ConvertsThroughNestedOffsetAndTransformedViews)
{
    auto root = View::create({ 0, 0, 400, 400 });
    auto outer = View::create({ 100, 50, 200, 200 });
    auto inner = View::create({ 10, 20, 50, 40 });
    root->addSubview(outer);
    outer->addSubview(inner);

    // inner's origin is outer's origin (100,50) plus inner's (10,20), which is (110,70); with
    // nullptr the target is the space the root's frame lies in, and root sits at the origin.
    EXPECT_EQ(inner->convertPointTo({ 0, 0 }, root.get()), Point(110, 70));
    EXPECT_EQ(inner->convertRectTo({ 0, 0, 50, 40 }, nullptr), Rect(110, 70, 50, 40));
    EXPECT_EQ(root->convertPointTo({ 110, 70 }, inner.get()), Point(0, 0));
    EXPECT_EQ(inner->convertPointFrom({ 110, 70 }, root.get()), Point(0, 0));
    EXPECT_EQ(inner->convertPointFrom({ 110, 70 }, nullptr), Point(0, 0));

    // Scrolling the outer view (its bounds origin) moves what is inside it.
    outer->setBounds({ 0, 30, 200, 200 });
    EXPECT_EQ(inner->convertPointTo({ 0, 0 }, root.get()), Point(110, 40));

    // A quarter turn of the outer view about its centre (200, 150).
    outer->setBounds({ 0, 0, 200, 200 });
    outer->setTransform(AffineTransform::rotation(pi / 2));
    // outer's (0, 0) is 100 left and 100 up of its centre; turned it is 100 right, 100 up.
    EXPECT_EQ(outer->convertPointTo({ 0, 0 }, root.get()), Point(300, 50));
    // In outer's space inner spans (10,20)-(60,60), which is (-90,-80)-(-40,-40) from the center
    // (100,100); a quarter turn maps (x,y) to (-y,x), giving x 40..80 and y -90..-40, so adding
    // (200,150) gives (240,60,40,50).
    EXPECT_EQ(inner->convertRectTo({ 0, 0, 50, 40 }, root.get()), Rect(240, 60, 40, 50));
    EXPECT_EQ(root->convertRectTo({ 240, 60, 40, 50 }, inner.get()), Rect(0, 0, 50, 40));

    // Siblings in the same tree.
    auto other = View::create({ 0, 300, 10, 10 });
    root->addSubview(other);
    // Going up from other to the root and down into outer must give the same point as converting
    // the root point directly.
    EXPECT_EQ(other->convertPointTo({ 0, 0 }, outer.get()), outer->convertPointFrom({ 0, 300 }, root.get()));

    // Separate trees convert through their roots' frames, as windows on one screen.
    auto otherRoot = View::create({ 1000, 0, 100, 100 });
    auto loose = View::create({ 5, 5, 10, 10 });
    otherRoot->addSubview(loose);
    // loose sits at (5,5) inside a root framed at x=1000, so it lands at (1005,5) in the shared
    // space, and root's frame at the origin leaves that unchanged.
    EXPECT_EQ(loose->convertPointTo({ 0, 0 }, root.get()), Point(1005, 5));
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndNonInteractiveViews)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto back = tagged(1, { 0, 0, 100, 100 });
    auto front = tagged(2, { 0, 0, 50, 50 });
    auto child = tagged(3, { 10, 10, 10, 10 });
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(child);

    // front was added after back, so it is in front; (15,15) lies inside child's (10,10)-(20,20)
    // in front's space. (30,30) is only in front, (70,70) is past front's 50×50, and (150,10) is
    // outside root, giving null.
    EXPECT_EQ(root->hitTest({ 15, 15 }), child);
    EXPECT_EQ(root->hitTest({ 30, 30 }), front);
    EXPECT_EQ(root->hitTest({ 70, 70 }), back);
    EXPECT_EQ(root->hitTest({ 150, 10 }), nullptr);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        { "hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); } },
        { "alpha below 0.01", [&] { front->setAlpha(0.005); }, [&] { front->setAlpha(1); } },
        { "interaction off", [&] { front->setUserInteractionEnabled(false); },
            [&] { front->setUserInteractionEnabled(true); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change removes front and its child from hit testing; undo puts front back so the
        // next case starts from the same tree.
        c.change();
        // The view and its subviews drop out; what is behind is found.
        EXPECT_EQ(root->hitTest({ 15, 15 }), back);
        c.undo();
    }
    // Exactly 0.01 still takes hits; only alpha below 0.01 drops the view.
    front->setAlpha(0.01);
    EXPECT_EQ(root->hitTest({ 15, 15 }), child);

    // Subviews outside their superview's bounds cannot be hit through it.
    auto outside = tagged(4, { 60, 60, 10, 10 });
    front->addSubview(outside);
    EXPECT_EQ(root->hitTest({ 65, 65 }), back);
}

TEST_F(ViewTest, HitTestingFollowsTransforms)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto bar = View::create({ 40, 0, 20, 100 });
    root->addSubview(bar);
    EXPECT_EQ(root->hitTest({ 10, 50 }), root);
    // bar's center is (50,50); turned, it spans x 0..100 and y 40..60, so (10,50) now hits it and
    // (50,10) falls back to root, which returns itself when no subview takes the point.
    bar->setTransform(AffineTransform::rotation(pi / 2)); // now lies across
    EXPECT_EQ(root->hitTest({ 10, 50 }), bar);
    EXPECT_EQ(root->hitTest({ 50, 10 }), root);
}

TEST_F(ViewTest, SafeAreaComesFromTheKeyWindowOrExplicitInsets)
{
    auto& environment = Environment::current();
    environment.setScreenSize({ 375, 812 });
    environment.setSafeAreaInsets({ 44, 0, 34, 0 });
    auto window = environment.makeKeyWindow();
    auto full = View::create({ 0, 0, 375, 812 });
    auto middle = View::create({ 0, 100, 375, 100 });
    auto bottom = View::create({ 0, 800, 375, 12 });
    window->addSubview(full);
    window->addSubview(middle);
    window->addSubview(bottom);

    // The layout frame is the full 812 height less 44 at the top and 34 at the bottom: 734.
    EXPECT_EQ(window->safeAreaInsets(), EdgeInsets(44, 0, 34, 0));
    EXPECT_EQ(full->safeAreaInsets(), EdgeInsets(44, 0, 34, 0));
    EXPECT_EQ(middle->safeAreaInsets(), EdgeInsets());
    // bottom spans y 800..812, all inside the bottom band (778..812), so its inset is its full
    // 12-point height; middle (100..200) touches no band.
    EXPECT_EQ(bottom->safeAreaInsets(), EdgeInsets(0, 0, 12, 0));
    EXPECT_EQ(full->safeAreaLayoutGuide()->layoutFrame(), Rect(0, 44, 375, 734));
    // Hanging past an edge with a bar counts the whole way to the bar; past a bare edge, nothing.
    auto hanging = View::create({ -20, 700, 415, 200 });
    window->addSubview(hanging);
    // hanging reaches y 900; the bottom band starts at 812 − 34 = 778, so the inset is 900 − 778 =
    // 122. The left and right edges have no bar, so hanging past them gives 0.
    EXPECT_EQ(hanging->safeAreaInsets(), EdgeInsets(0, 0, 122, 0));

    // An explicit value wins and is what its subviews measure against.
    full->setSafeAreaInsets(EdgeInsets(10, 20, 30, 40));
    auto inner = View::create({ 0, 0, 100, 100 });
    full->addSubview(inner);
    // Against full's (10,20,30,40), inner's (0,0)-(100,100) meets the top and left bands; the
    // bottom band starts at 782 and the right band at 335, both beyond inner, so those are 0.
    EXPECT_EQ(inner->safeAreaInsets(), EdgeInsets(10, 20, 0, 0));

    // Out of any window, and with no ancestor that sets insets: none.
    auto loose = View::create({ 0, 0, 10, 10 });
    EXPECT_EQ(loose->safeAreaInsets(), EdgeInsets());
    EXPECT_EQ(middle->window(), window);
    EXPECT_EQ(loose->window(), nullptr);
    EXPECT_TRUE(middle->isInWindow());
}

TEST_F(ViewTest, AutoresizingFollowsTheMask)
{
    // The parent grows from 100×100 to 200×150, +100 wide and +50 high; flexible parts take that
    // growth, while fixed ones keep their sizes.
    auto parent = View::create({ 0, 0, 100, 100 });
    struct Case {
        AutoresizingMask mask;
        Rect before;
        Rect after;
    };
    const Case cases[] = {
        { AutoresizingMask::None, { 10, 10, 20, 20 }, { 10, 10, 20, 20 } },
        { AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight, { 10, 10, 80, 80 },
            { 10, 10, 180, 130 } },
        { AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleTopMargin, { 10, 10, 80, 80 },
            { 110, 60, 80, 80 } },
        // Shared in proportion: left margin 20 and width 60 take 1/4 and 3/4 of +100.
        { AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleWidth, { 20, 0, 60, 100 },
            { 45, 0, 135, 150 } },
    };
    std::vector<std::shared_ptr<View>> children;
    for (const Case& c : cases) {
        auto child = View::create(c.before);
        child->setAutoresizingMask(c.mask);
        // The fourth case's expected height of 150 (100 + 50) needs FlexibleHeight as well; it is
        // added here so the table's mask still picks out the case. The extra 100 width is shared
        // 20:60 between margin and width, giving x 45 and width 135.
        if (c.mask == (AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleWidth))
            child->setAutoresizingMask(c.mask | AutoresizingMask::FlexibleHeight);
        parent->addSubview(child);
        children.push_back(child);
    }
    parent->setFrame({ 0, 0, 200, 150 });
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i]->frame(), cases[i].after);
    }
    // Views laid out by constraints are left alone.
    auto constrained = View::create({ 0, 0, 10, 10 });
    constrained->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    // With autoresizing not turned into constraints, the mask is ignored when the parent resizes.
    constrained->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(constrained);
    parent->setFrame({ 0, 0, 300, 150 });
    EXPECT_EQ(constrained->frame(), Rect(0, 0, 10, 10));
}

TEST_F(ViewTest, LayoutRunsOnlyWhenNeededAndReachesSubviews)
{
    struct Counting : View {
        static std::shared_ptr<Counting> make() { return std::shared_ptr<Counting>(new Counting()); }
        // runs counts only override calls; the base layoutSubviews is never called.
        void layoutSubviews() override { ++runs; }
        int runs = 0;
    };
    auto parent = Counting::make();
    auto child = Counting::make();
    parent->addSubview(child);
    // Freshly made views need layout, so one pass reaches both the parent and its subview; a
    // second call finds nothing to do.
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->runs, 1);
    EXPECT_EQ(child->runs, 1);
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->runs, 1);
    // A size change asks for layout; a move does not.
    child->setCenter({ 50, 50 });
    parent->layoutIfNeeded();
    EXPECT_EQ(child->runs, 1);
    child->setFrame({ 0, 0, 30, 30 });
    parent->layoutIfNeeded();
    EXPECT_EQ(child->runs, 2);
    child->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_EQ(child->runs, 3);
    // layoutCount matches runs although the override never calls the base, so the count is kept
    // outside layoutSubviews.
    EXPECT_EQ(child->layoutCount(), 3);
}

TEST_F(ViewTest, TintIsInheritedUntilSet)
{
    auto parent = View::create();
    auto child = View::create();
    parent->addSubview(child);
    // With no tint set anywhere up the chain, the result is systemBlue.
    EXPECT_EQ(child->tintColor(), Color::systemBlue());
    parent->setTintColor(Color::red());
    EXPECT_EQ(child->tintColor(), Color::red());
    child->setTintColor(Color::green());
    EXPECT_EQ(child->tintColor(), Color::green());
}

TEST_F(ViewTest, AccessibilityElementsAreHeldWeakly)
{
    auto container = View::create();
    // No list has been set yet, so the optional is empty rather than an empty vector.
    EXPECT_FALSE(container->accessibilityElements().has_value());
    auto a = View::create();
    {
        auto b = View::create();
        container->setAccessibilityElements(std::vector<std::shared_ptr<View>> { a, b });
        EXPECT_EQ(container->accessibilityElements()->size(), 2u);
    }
    // b was only held by the inner scope, so once it is destroyed it drops out of the list and a
    // alone is left.
    EXPECT_EQ(*container->accessibilityElements(), std::vector<std::shared_ptr<View>> { a });
    container->setAccessibilityTraits(AccessibilityTraits::Header | AccessibilityTraits::Button);
    EXPECT_TRUE(hasFlags(container->accessibilityTraits(), AccessibilityTraits::Header));
    EXPECT_FALSE(hasFlags(container->accessibilityTraits(), AccessibilityTraits::Selected));
    // A plain container view does not report itself as an accessibility element.
    EXPECT_FALSE(container->isAccessibilityElement());
}

TEST_F(ViewTest, TearingDownATreeFreesEveryView)
{
    std::weak_ptr<View> weakChild;
    std::weak_ptr<View> weakGrandChild;
    std::weak_ptr<GestureRecognizer> weakRecognizer;
    {
        auto root = View::create();
        auto child = View::create();
        auto grandChild = View::create();
        root->addSubview(child);
        child->addSubview(grandChild);
        // The action captures a shared_ptr copy of child, so while grandChild holds the recogniser
        // it keeps child alive.
        auto recognizer = TapGestureRecognizer::create([child](GestureRecognizer&) {});
        grandChild->addGestureRecognizer(recognizer);
        // A constraint between a child and its ancestor is held by the ancestor.
        child->topAnchor().constraintEqualTo(root->topAnchor())->setActive(true);
        grandChild->safeAreaLayoutGuide()->topAnchor().constraintEqualTo(child->topAnchor())->setActive(true);
        weakChild = child;
        weakGrandChild = grandChild;
        weakRecognizer = recognizer;
        // The recogniser's action captures `child`; the view holds the recogniser, so this
        // is a cycle that only removing the recogniser breaks, as on the platform. Drop it.
        grandChild->removeGestureRecognizer(recognizer.get());
    }
    EXPECT_TRUE(weakChild.expired());
    EXPECT_TRUE(weakGrandChild.expired());
    EXPECT_TRUE(weakRecognizer.expired());
}

// An observer registered under the empty key sees every key; the frame observer removes itself
// while it is being notified.
TEST_F(ViewTest, PropertyObserversSeeChangesAndCanRemoveThemselves)
{
    auto view = View::create();
    std::vector<std::string> seen;
    uint64_t all
        = view->addPropertyObserver("", [&](View&, const std::string& key) { seen.push_back("*" + key); });
    // once is captured by reference, so the lambda reads the id assigned when addPropertyObserver
    // returns.
    uint64_t once = 0;
    once = view->addPropertyObserver("frame", [&](View& v, const std::string& key) {
        seen.push_back(key);
        v.removePropertyObserver(once);
    });
    // Both observers fire in registration order ("*frame", then "frame"); the second setFrame
    // reaches only the catch-all observer, and setBounds reports only "bounds".
    view->setFrame({ 0, 0, 1, 1 });
    view->setFrame({ 0, 0, 2, 2 });
    view->setBounds({ 0, 0, 3, 3 });
    view->removePropertyObserver(all);
    view->setFrame({ 0, 0, 4, 4 });
    EXPECT_EQ(seen, (std::vector<std::string> { "*frame", "frame", "*frame", "*bounds" }));
}

TEST_F(ViewTest, EndEditingResignsTheFirstResponderInsideOnly)
{
    struct Editable : View {
        static std::shared_ptr<Editable> make() { return std::shared_ptr<Editable>(new Editable()); }
        bool canBecomeFirstResponder() const override { return true; }
        bool becomeFirstResponder() override
        {
            // This sets the responder directly, skipping any base checks, so the test controls
            // when the view becomes first responder.
            setCurrentFirstResponder(shared_from_this());
            return true;
        }
        bool canResignFirstResponder() const override { return allowResign; }
        bool allowResign = true;
    };
    auto root = View::create();
    auto form = View::create();
    auto elsewhere = View::create();
    auto field = Editable::make();
    root->addSubview(form);
    root->addSubview(elsewhere);
    form->addSubview(field);
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isFirstResponder());
    // The responder lies outside elsewhere, so endEditing has nothing to resign and reports
    // success.
    EXPECT_TRUE(elsewhere->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());

    field->allowResign = false;
    // With canResign false a non-forced endEditing fails; forcing it resigns anyway.
    EXPECT_FALSE(form->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(form->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());

    // Removing the responder from the tree resigns it too.
    field->allowResign = true;
    field->becomeFirstResponder();
    // Detaching the responder clears the current first responder without an explicit resign call.
    field->removeFromSuperview();
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
}

TEST_F(ViewTest, NextResponderIsTheOwningControllerElseTheSuperview)
{
    auto parent = View::create();
    auto child = View::create();
    parent->addSubview(child);
    EXPECT_EQ(child->nextResponder(), parent.get());
    auto controller = std::make_shared<Responder>();
    child->setOwningController(controller);
    EXPECT_EQ(child->nextResponder(), controller.get());
    controller.reset();
    // After the controller's last shared_ptr is reset the view falls back to its superview, so the
    // view does not keep the controller alive.
    EXPECT_EQ(child->nextResponder(), parent.get());
}

} // namespace
} // namespace ui
