// A wish whose two errors the rows hold as one symbol, followed through every way a relation
// can press, move or drop it.

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverMiss.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using Relation = LayoutSolver::Relation;

// A wish whose two errors the rows hold as one symbol (both at zero), written into rows besides its
// own, then pressed from below and from above (each error entering in turn), moved, outweighed by an
// edit and removed: each step where the relations put it.
TEST(LayoutSolverTest, AWishHeldAsOneSymbolIsPressedEitherWayMovedAndRemoved)
{
    LayoutSolver solver;
    auto a = solver.newVariable();
    auto b = solver.newVariable();
    auto c = solver.newVariable();
    auto wish = solver.addConstraint(expr({ { a, 1 } }, -100), Relation::Equal, 500);
    ASSERT_TRUE(wish);
    // b = 2a + 10 and c = a + b: rows that hold the wish's errors through a's.
    ASSERT_TRUE(solver.addConstraint(expr({ { b, 1 }, { a, -2 } }, -10), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { c, 1 }, { b, -1 }, { a, -1 } }), Relation::Equal));
    auto expect = [&](double x, const char* step) {
        solver.updateValues();
        EXPECT_NEAR(solver.value(a), x, 1e-6) << step;
        EXPECT_NEAR(solver.value(b), 2 * x + 10, 1e-6) << step;
        EXPECT_NEAR(solver.value(c), 3 * x + 10, 1e-6) << step;
    };
    expect(100, "the wish met");
    // Limits added where they hold, then moved to press on it: the dual simplex takes the errors in.
    auto below = solver.addConstraint(expr({ { c, 1 } }, -400), Relation::LessOrEqual);
    ASSERT_TRUE(below);
    expect(100, "a limit that holds");
    ASSERT_TRUE(solver.changeConstant(*below, -160));
    expect(50, "pressed below its wish");
    solver.removeConstraint(*below);
    expect(100, "let go");
    auto above = solver.addConstraint(expr({ { c, 1 } }), Relation::GreaterOrEqual);
    ASSERT_TRUE(above);
    ASSERT_TRUE(solver.changeConstant(*above, -610));
    expect(200, "pressed above its wish");
    EXPECT_TRUE(solver.addConstraint(expr({ { c, 1 } }, -1000), Relation::LessOrEqual));
    expect(200, "a limit added pressing nothing");
    auto under = solver.addConstraint(expr({ { a, 1 } }, -150), Relation::LessOrEqual, 750);
    ASSERT_TRUE(under);
    expect(200, "a wish the required limit outweighs");
    solver.removeConstraint(*under);
    ASSERT_TRUE(solver.changeConstant(*wish, -300));
    expect(300, "the wish moved past the limit");
    solver.removeConstraint(*above);
    ASSERT_TRUE(solver.changeConstant(*wish, -100));
    expect(100, "the wish moved back");
    solver.addEditVariable(a, 999);
    solver.suggestValue(a, 42);
    expect(42, "an edit outweighing it");
    solver.removeEditVariable(a);
    expect(100, "the edit gone");
    solver.removeConstraint(*wish);
    ASSERT_TRUE(solver.addConstraint(expr({ { a, 1 } }, -7), Relation::Equal, 500));
    expect(7, "another wish in its place");

    // Removed while its errors are still one symbol in the rows, a wish holds nothing any more.
    LayoutSolver other;
    auto x = other.newVariable();
    auto y = other.newVariable();
    auto held = other.addConstraint(expr({ { x, 1 } }, -100), Relation::Equal, 500);
    ASSERT_TRUE(other.addConstraint(expr({ { y, 1 }, { x, -2 } }, -10), Relation::Equal));
    other.removeConstraint(*held);
    ASSERT_TRUE(other.addConstraint(expr({ { y, 1 } }, -50), Relation::LessOrEqual));
    ASSERT_TRUE(other.addConstraint(expr({ { x, 1 } }, 30), Relation::Equal, 10));
    other.updateValues();
    EXPECT_NEAR(other.value(x), -30, 1e-6);
    EXPECT_NEAR(other.value(y), -50, 1e-6);
}

} // namespace
} // namespace ui
