/*
 * Tests the layout of the help overlay: where its button and page indicator go, and where each
 * call-out's line, dot and text land for the items it describes. Each test places items in the key
 * window, wraps their labels in HelpDescriptors, and runs setUpViews or a swipe, which rebuilds
 * the overlay's labels, icon copies and shape layers. Expected positions are checked by reading
 * shape paths back: a path that starts with an arc is a call-out's dot, and a vertical
 * move-then-line path is its line. A last test renders both screens as a text dump of views and
 * layers and compares it with a stored expected file.
 */
#include "LectoroSDKWithReader/reader/help/HelpScreen.h"

#include "platform/testing/ExpectMatchesFile.h"
#include "platform/testing/ViewTreeDump.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "tests/reader/help/HelpTestSupport.h"

#include <sstream>

namespace lectoro::helptest {
namespace {

using uitest::formatNumber;

// Prints a point as "(x, y)" using the shared number formatter, so dumps stay stable across
// platforms.
std::string pointText(const ui::Point& point)
{
    return "(" + formatNumber(point.x) + ", " + formatNumber(point.y) + ")";
}

// A missing colour prints as "none", so layers with no stroke or fill still give one fixed line
// each.
std::string colorText(const std::optional<ui::Color>& color)
{
    return color ? color->toDebugString() : "none";
}

// The overlay's own layer stack in order: views by class, shape layers by their path.
std::string dumpLayers(const ui::View& view)
{
    std::ostringstream text;
    for (const auto& layer : view.layer()->sublayers()) {
        // A layer that backs a view is listed by the view's class only; its contents are covered
        // by the view-tree dump.
        if (auto* owner = layer->owningView()) {
            text << "view " << owner->className() << "\n";
            continue;
        }
        // Any other layer that is not a shape layer is listed by its class alone.
        auto* shape = dynamic_cast<ui::ShapeLayer*>(layer.get());
        if (!shape) {
            text << layer->className() << "\n";
            continue;
        }
        text << "shape stroke=" << colorText(shape->strokeColor())
             << " fill=" << colorText(shape->fillColor()) << " width=" << formatNumber(shape->lineWidth())
             << " path=";
        // A shape layer with no path still prints its stroke, fill and width, followed by an empty
        // path.
        if (shape->path()) {
            for (const auto& segment : shape->path()->segments()) {
                switch (segment.kind) {
                case ui::PathSegment::Kind::MoveTo:
                    text << "M" << pointText(segment.point) << " ";
                    break;
                case ui::PathSegment::Kind::LineTo:
                    text << "L" << pointText(segment.point) << " ";
                    break;
                case ui::PathSegment::Kind::Arc:
                    text << "A" << pointText(segment.center) << " r" << formatNumber(segment.radius) << " ";
                    break;
                case ui::PathSegment::Kind::Close:
                    text << "Z ";
                    break;
                // Segment kinds not listed above print as "?", so an unexpected kind shows up in
                // the dump instead of being dropped.
                default:
                    text << "? ";
                    break;
                }
            }
        }
        text << "\n";
    }
    return text.str();
}

// The y at which each single call-out's text stands, in drawing order: its dot's centre.
std::vector<double> textHeights(const HelpScreen& overlay)
{
    std::vector<double> heights;
    for (const auto& layer : overlay.layers()) {
        auto* shape = dynamic_cast<ui::ShapeLayer*>(layer.get());
        // Only dots qualify, meaning paths whose first segment is an arc; lines and brackets begin
        // with a move, so they are skipped.
        if (shape && shape->path() && shape->path()->segments().front().kind == ui::PathSegment::Kind::Arc)
            heights.push_back(shape->path()->segments().front().center.y);
    }
    return heights;
}

// Holds the key window, which items are added to so their positions can be measured in window
// coordinates.
class HelpScreenLayoutTest : public HelpTest {
protected:
    void SetUp() override
    {
        HelpTest::SetUp();
        window = environment().keyWindow();
    }

    // An overlay of the given size whose button is in place.
    std::shared_ptr<HelpScreen> makeOverlay(double width, double height, bool twoScreens = true)
    {
        // viewWillAppear must run after the frame is set, because it places the button based on
        // the overlay's size.
        auto overlay = HelpScreen::create();
        overlay->setShowSecondScreen(twoScreens);
        overlay->view()->setFrame({ 0, 0, width, height });
        overlay->viewWillAppear(true);
        return overlay;
    }

    // An item of the given tag placed in the window, its glyph label the descriptor's icon.
    std::shared_ptr<HelpDescriptor> entry(const ui::Rect& frame, const std::string& title,
        bool onSecond = false, const std::string& tagName = "", const std::string& text = "Tap here.")
    {
        // The item has to be in the window before its label is handed to the descriptor, or the
        // layout cannot find its window position.
        auto item = makeItem(1, frame);
        window->addSubview(item);
        auto descriptor = HelpDescriptor::create(item->firstLabel(), title, text, tagName);
        descriptor->setOnSecondScreen(onSecond);
        return descriptor;
    }

    std::shared_ptr<ui::View> window;
};

// Checks the button frame for each device and variant, and whether the page indicator is present
// and where.
TEST_F(HelpScreenLayoutTest, ButtonAndPageIndicatorByDeviceAndVariant)
{
    struct PlacementCase {
        const char* name;
        bool pad;
        bool teacherReview;
        bool bookShelf;
        bool rightToLeft;
        ui::Rect button;
        std::optional<ui::Rect> pageIndicator;
    };
    const double w = 800;
    const double h = 600;
    const PlacementCase cases[] = {
        // The indicator is as wide as its dots, centred where a 200-point one would be.
        { "phone", false, false, false, false, { w / 2 - 35, 30, 80, 30 },
            ui::Rect { w / 2 - 30, 83, 60, 24 } },
        { "pad", true, false, false, false, { w / 2 - 50, 30, 100, 40 },
            ui::Rect { w / 2 - 30, 93, 60, 24 } },
        { "teacher review on a phone", false, true, false, false, { w / 2 - 35, 30, 80, 30 },
            ui::Rect { w / 2 - 30, 83, 60, 24 } },
        { "teacher review on a pad", true, true, false, false, { w - 130, h - 70, 100, 40 },
            ui::Rect { w / 2 - 50, h - 150, 100, 50 } },
        { "teacher review on a pad, rtl", true, true, false, true, { 30, h - 70, 100, 40 },
            ui::Rect { w / 2 - 50, h - 150, 100, 50 } },
        { "bookshelf phone", false, false, true, false, { w - 90, 30, 70, 30 }, std::nullopt },
        { "bookshelf pad", true, false, true, false, { w - 130, 30, 100, 40 }, std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment().setLayoutDirection(
            testCase.rightToLeft ? ui::LayoutDirection::RightToLeft : ui::LayoutDirection::LeftToRight);
        auto overlay = HelpScreen::create();
        overlay->setIsForTeacherReview(testCase.teacherReview);
        overlay->setIsForBookShelf(testCase.bookShelf);
        overlay->view()->setFrame({ 0, 0, w, h });
        overlay->viewWillAppear(true);
        // Teacher review on a pad moves the button to the bottom-right corner, 130 and 70 points
        // from the far edges, and right-to-left layout mirrors it to x 30.
        EXPECT_EQ(overlay->button()->frame(), testCase.button);
        // The corner radius is half the button height: 15 for a 30-point phone button and 20 for a
        // 40-point pad button.
        EXPECT_EQ(overlay->button()->layer()->cornerRadius(), testCase.pad ? 20 : 15);
        // The bookshelf variant never adds the page indicator to the overlay's view.
        if (testCase.pageIndicator) {
            EXPECT_EQ(overlay->pageControl()->superview(), overlay->view());
            EXPECT_EQ(overlay->pageControl()->frame(), *testCase.pageIndicator);
        } else
            EXPECT_FALSE(overlay->pageControl()->superview());
    }
}

// Five items along the top of a 375 by 800 screen, checked in both writing directions.
TEST_F(HelpScreenLayoutTest, UpperHalfCallOutsStepUpwardsFromTheDrawingStart)
{
    for (bool rightToLeft : { false, true }) {
        SCOPED_TRACE(rightToLeft ? "rtl" : "ltr");
        environment().setLayoutDirection(
            rightToLeft ? ui::LayoutDirection::RightToLeft : ui::LayoutDirection::LeftToRight);
        // makeOverlay's default enables the second screen, so the page indicator is present and
        // texts must keep clear of it.
        auto overlay = makeOverlay(375, 800);
        std::vector<std::shared_ptr<HelpDescriptor>> descriptors;
        // Given out of screen order: the layout orders them by x.
        for (double x : { 250.0, 10.0, 130.0, 70.0, 190.0 })
            descriptors.push_back(entry({ x, 20, 40, 40 }, "T" + std::to_string(static_cast<int>(x))));
        overlay->setHelpDescriptors(descriptors);
        overlay->setUpViews();
        // 240 and 160 as the steps give them; the later ones, which the steps would stand on
        // the page indicator and at 70 both, move down their lines until their texts cover
        // nothing.
        const auto heights = textHeights(*overlay);
        // One dot per descriptor, listed in drawing order.
        ASSERT_EQ(heights.size(), 5u);
        EXPECT_EQ(std::vector<double>(heights.begin(), heights.begin() + 2), (std::vector<double> { 240, 160 }));
        EXPECT_NE(heights[3], heights[4]);
        const auto& labels = overlay->labels();
        // Every pair of labels is checked for overlap, and each label is also checked against the
        // page indicator.
        for (size_t i = 0; i < labels.size(); ++i) {
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i]->frame().intersects(labels[j]->frame()))
                    << labels[i]->text() << " covers " << labels[j]->text();
            EXPECT_FALSE(labels[i]->frame().intersects(overlay->pageControl()->frame())) << labels[i]->text();
        }
        // Drawing starts from the leftmost item, or the rightmost in right-to-left layout.
        EXPECT_EQ(overlay->labels().front()->text(), rightToLeft ? "T250" : "T10");
        // The first icon copy belongs to the item where drawing starts: x 10 left to right, or x
        // 250 right to left.
        EXPECT_EQ(overlay->images().front()->frame().origin.x, rightToLeft ? 250 : 10);
    }
}

// An 800-high screen has its half at 400, so items at y 700 fall in the lower half.
TEST_F(HelpScreenLayoutTest, LowerHalfCallOutsStepDownwardsAndSecondScreenFollowsTheItem)
{
    auto overlay = makeOverlay(375, 800);
    overlay->setHelpDescriptors({ entry({ 10, 700, 40, 40 }, "A"), entry({ 100, 700, 40, 40 }, "B") });
    overlay->setUpViews();
    // Lower-half texts start at 320 and step down by 200 for each further item.
    EXPECT_EQ(textHeights(*overlay), (std::vector<double> { 320, 520 }));

    // The second screen: the item exactly at half height is drawn as a lower-half item
    // but not counted among them.
    overlay->setHelpDescriptors({ entry({ 10, 400, 40, 40 }, "A", true),
        entry({ 100, 600, 40, 40 }, "B", true), entry({ 200, 600, 40, 40 }, "C", true) });
    overlay->swipeToLeft();
    auto heights = textHeights(*overlay);
    ASSERT_EQ(heights.size(), 3u);
    // The item at exactly y 400 is drawn like a lower-half item: 7.5 × 400 / 10 gives 300.
    EXPECT_DOUBLE_EQ(heights[0], 7.5 * 400 / 10);
    // The count of two lower-half items excludes the item at y 400, so the steps are 5/3 and 10/3:
    // (2.5 − 1.667 + 5) × 60 gives 350, and the next gives 250.
    EXPECT_DOUBLE_EQ(heights[1], (2.5 - 5.0 / 3 + 5) * 600 / 10);
    EXPECT_DOUBLE_EQ(heights[2], (2.5 - 10.0 / 3 + 5) * 600 / 10);

    // Upper half of the second screen: half the height, stepping down.
    overlay->setHelpDescriptors(
        { entry({ 10, 20, 40, 40 }, "A", true), entry({ 100, 20, 40, 40 }, "B", true) });
    overlay->setUpViews();
    // On the second screen, upper-half texts begin at half of 400 and step down by 100.
    EXPECT_EQ(textHeights(*overlay), (std::vector<double> { 200, 300 }));
}

// The single call-out's text stands at 4/10 of the 375 height, which is 150; only a phone in
// landscape adds 16 to give 166.
TEST_F(HelpScreenLayoutTest, SearchCallOutStandsLowerOnAPhoneInLandscape)
{
    struct SearchCase {
        bool pad;
        ui::Orientation orientation;
        double expected;
    };
    const SearchCase cases[] = {
        { false, ui::Orientation::LandscapeLeft, 0.4 * 375 + 16 },
        { false, ui::Orientation::Portrait, 0.4 * 375 },
        { true, ui::Orientation::LandscapeRight, 0.4 * 375 },
    };
    for (const auto& testCase : cases) {
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment().setDeviceOrientation(testCase.orientation);
        // The 667 by 375 frame is the same in every case; only the idiom and orientation change.
        auto overlay = makeOverlay(667, 375);
        overlay->setHelpDescriptors({ entry({ 10, 330, 40, 40 }, "Search") });
        overlay->setUpViews();
        EXPECT_EQ(textHeights(*overlay), std::vector<double> { testCase.expected });
    }
}

// A 20-point top inset is subtracted from every item's window position.
TEST_F(HelpScreenLayoutTest, ItemPositionsAreTakenInTheWindowBelowTheTopInset)
{
    environment().setSafeAreaInsets({ 20, 0, 0, 0 });
    auto bar = ui::View::create({ 0, 100, 375, 60 });
    window->addSubview(bar);
    auto item = makeItem(1, { 30, 10, 40, 40 });
    bar->addSubview(item);
    auto descriptor = HelpDescriptor::create(item->firstLabel(), "Contents", "Text", "");
    auto zeroSized = entry({ 200, 50, 0, 40 }, "Zero");
    auto loose = HelpDescriptor::create(ui::Label::create({ 300, 10, 30, 30 }), "Loose", "Text", "");
    auto overlay = makeOverlay(375, 667);
    overlay->setHelpDescriptors({ descriptor, zeroSized, loose });
    overlay->setUpViews();
    // The item sits at y 10 in a bar at y 100, giving window y 110, and 110 − 20 gives 90.
    EXPECT_EQ(descriptor->frameUsed(), ui::Rect(30, 90, 40, 40));
    // A zero-width item does not keep its own size: its frame becomes 23 by 58, and its y drops
    // from 50 to 30 through the inset.
    EXPECT_EQ(zeroSized->frameUsed(), ui::Rect(200, 30, 23, 58));
    // A label that is in no window keeps its own frame, so its y of 10 only loses the inset and
    // becomes −10.
    EXPECT_EQ(loose->frameUsed(), ui::Rect(300, -10, 30, 30));
}

// A second setUpViews must replace the first pass's views, not add to them.
TEST_F(HelpScreenLayoutTest, RunningTheLayoutTwiceLeavesOneSetOfViews)
{
    auto overlay = makeOverlay(375, 667);
    auto plain = HelpDescriptor::create(ui::View::create({ 300, 10, 30, 30 }), "Not a label", "Text", "");
    overlay->setHelpDescriptors({ entry({ 10, 20, 40, 40 }, "A"), entry({ 100, 600, 40, 40 }, "B"), plain });
    overlay->setUpViews();
    overlay->setUpViews();
    // Two labels, a title and a description, for each of the three descriptors, including the one
    // whose icon is a plain view.
    EXPECT_EQ(overlay->labels().size(), 6u);
    // A line, a dot and a backing under the texts per call-out.
    EXPECT_EQ(overlay->layers().size(), 9u);
    EXPECT_EQ(overlay->images().size(), 2u) << "an icon that is no label gets no copy";
    // Button, page indicator, two icon copies, six labels.
    EXPECT_EQ(overlay->view()->subviews().size(), 10u);
    // 19 sublayers: one for each of the 10 subviews, plus the 9 shape layers.
    EXPECT_EQ(overlay->view()->layer()->sublayers().size(), 19u);
    for (const auto& image : overlay->images())
        EXPECT_FALSE(image->isAccessibilityElement());
}

// Descriptors that share a tag are drawn as one call-out, which needs at least two items.
TEST_F(HelpScreenLayoutTest, SharedCallOutsJoinTheTwoLeftmostItems)
{
    auto overlay = makeOverlay(375, 667);
    overlay->setHelpDescriptors({ entry({ 100, 20, 40, 40 }, "Lone pen", false, "PenColor") });
    overlay->setUpViews();
    // A single item with the shared tag produces no call-out at all.
    EXPECT_TRUE(overlay->labels().empty());
    EXPECT_TRUE(overlay->layers().empty());

    auto a = entry({ 100, 20, 40, 40 }, "Colours", false, "PenColor", "Pick a colour.");
    auto b = entry({ 160, 20, 40, 40 }, "Ignored", false, "PenColor");
    auto c = entry({ 220, 20, 40, 40 }, "Ignored too", false, "PenColor");
    // Given out of order, the two leftmost items at x 100 and 160 are still the ones joined; the
    // third one's texts are ignored.
    overlay->setHelpDescriptors({ c, b, a });
    overlay->setUpViews();
    ASSERT_EQ(overlay->layers().size(), 4u);
    EXPECT_EQ(overlay->images().size(), 2u);
    ASSERT_EQ(overlay->labels().size(), 2u);
    EXPECT_EQ(overlay->labels()[0]->text(), "Colours");
    EXPECT_EQ(overlay->labels()[1]->text(), "Pick a colour.");
    EXPECT_EQ(overlay->combLineDecrementVal(), 3);

    auto bracket = std::dynamic_pointer_cast<ui::ShapeLayer>(overlay->layers()[0]);
    ui::BezierPath expected;
    // The bracket joins the item centres at x 120 and 180, taken as each x plus half of 40.
    expected.moveTo({ 120, 57 });
    expected.lineTo({ 120, 73 });
    expected.lineTo({ 180, 73 });
    expected.lineTo({ 180, 57 });
    EXPECT_EQ(*bracket->path(), expected);
    EXPECT_EQ(bracket->fillColor(), ui::Color::clear());
    // The stem stands between A's left edge and B's right edge, at 4/10 of the height.
    EXPECT_EQ(textHeights(*overlay), std::vector<double> { 667 * 0.4 });
    // The text starts 10 points right of the stem at 150, the midpoint of 120 and 180, and 22
    // points above the dot at 266.8.
    EXPECT_EQ(overlay->labels()[0]->frame().origin, ui::Point(150 + 10, 667 * 0.4 - 22));
}

// In right-to-left layout, a shared call-out for lower-half items stands at 6/10 of the height,
// which is 360 for 600.
TEST_F(HelpScreenLayoutTest, SharedCallOutsInTheLowerHalfStandAboveTheItems)
{
    environment().setLayoutDirection(ui::LayoutDirection::RightToLeft);
    auto overlay = makeOverlay(375, 600);
    overlay->setHelpDescriptors({ entry({ 50, 500, 40, 40 }, "Arrows", false, "Arrow"),
        entry({ 300, 500, 40, 40 }, "x", false, "Arrow") });
    overlay->setUpViews();
    EXPECT_EQ(textHeights(*overlay), std::vector<double> { 600 * 0.6 });
    EXPECT_EQ(overlay->combLineIncrementVal(), 2);
    auto title = overlay->labels()[0];
    // The stem is at 195, the midpoint of the centres 70 and 320, and the text ends 10 points left
    // of it.
    EXPECT_EQ(title->frame().origin.x + title->frame().size.width, 195.0 - 10)
        << "right to left: the text ends left of the stem";
}

// An item at x 330 with width 40 has its centre at 350; texts that would run past the right edge
// are moved to end 10 points left of that centre.
TEST_F(HelpScreenLayoutTest, TextsMoveLeftWhenTheyWouldLeaveTheScreen)
{
    auto overlay = makeOverlay(375, 667);
    overlay->setHelpDescriptors(
        { entry({ 330, 20, 40, 40 }, "A long title here", false, "", "A description of some length.") });
    overlay->setUpViews();
    const double cx = 350;
    auto title = overlay->labels()[0];
    auto description = overlay->labels()[1];
    // The title and the description both end at 340.
    EXPECT_EQ(title->frame().origin.x + title->frame().size.width, cx - 10);
    EXPECT_EQ(description->frame().origin.x + description->frame().size.width, cx - 10);
    EXPECT_EQ(description->textAlignment(), ui::TextAlignment::Right);
    // The description starts right under the title.
    EXPECT_DOUBLE_EQ(description->frame().origin.y, title->frame().origin.y + title->frame().size.height);
}

// A turned phone's second screen with five items close together at the right of the bar, the
// last with no room after its line: in either writing direction, each call-out's line runs
// clear of every other call-out's texts.
TEST_F(HelpScreenLayoutTest, NoLineRunsThroughTheTextsOfACrowdedBar)
{
    environment().setDeviceOrientation(ui::Orientation::LandscapeLeft);
    for (bool rightToLeft : { false, true }) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        environment().setLayoutDirection(
            rightToLeft ? ui::LayoutDirection::RightToLeft : ui::LayoutDirection::LeftToRight);
        auto overlay = makeOverlay(667, 375);
        const char* titles[] = { "Note", "Thumbnail", "Submit", "Protractor", "Clear" };
        std::vector<std::shared_ptr<HelpDescriptor>> descriptors;
        // Items 74 points apart, each 44 wide, from x 311 to 607 along the bottom of the 667-wide
        // screen.
        for (int index = 0; index < 5; ++index) {
            descriptors.push_back(entry({ 311.0 + 74 * index, 330, 44, 40 }, titles[index], true, "",
                "Two short lines of help for this item."));
        }
        overlay->setHelpDescriptors(descriptors);
        // The second screen lies the way the writing runs.
        if (rightToLeft)
            overlay->swipeToRight();
        else
            overlay->swipeToLeft();

        std::vector<ui::Rect> lines;
        for (const auto& layer : overlay->layers()) {
            auto* shape = dynamic_cast<ui::ShapeLayer*>(layer.get());
            // Only a path that starts with a move followed by a line at the same x counts as a
            // call-out line; dots and backings are skipped.
            if (!shape || !shape->path() || shape->path()->segments().size() < 2)
                continue;
            const auto& from = shape->path()->segments()[0];
            const auto& to = shape->path()->segments()[1];
            if (from.kind == ui::PathSegment::Kind::MoveTo && to.kind == ui::PathSegment::Kind::LineTo
                && from.point.x == to.point.x)
                lines.push_back({ from.point.x - 1, std::min(from.point.y, to.point.y), 2,
                    std::fabs(to.point.y - from.point.y) });
        }
        // Each line is widened to a 2-point strip, so a label touching it counts as a hit; the
        // five items give exactly five lines.
        ASSERT_EQ(lines.size(), 5u);
        for (const auto& label : overlay->labels()) {
            for (const auto& line : lines)
                EXPECT_FALSE(line.intersects(label->frame()))
                    << "the line at x " << line.midX() << " runs through \"" << label->text() << "\"";
        }
    }
}

struct DumpCase {
    const char* file;
    bool pad;
    ui::Size size;
    bool teacherReview;
};

// The phone case has no tag groups, while the tablet teacher-review case adds a shared Arrow
// call-out.
TEST_F(HelpScreenLayoutTest, OverlayMatchesTheExpectedDumps)
{
    const DumpCase cases[] = {
        { "help_overlay_phone.txt", false, { 375, 667 }, false },
        { "help_overlay_tablet_teacher.txt", true, { 1024, 768 }, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment().setScreenSize(testCase.size);
        const double w = testCase.size.width;
        const double h = testCase.size.height;
        std::vector<std::shared_ptr<HelpDescriptor>> descriptors {
            entry({ 0, 0, w / 6, 50 }, "Home", false, "", "Back to the bookshelf."),
            entry({ w / 6, 0, w / 6, 50 }, "Contents", false, "",
                "Open the contents, bookmarks and resources of the book."),
            entry({ w - w / 6, 0, w / 6, 50 }, "Profile", false, "", "Your profile."),
            entry({ 0, h - 50, w / 5, 50 }, "My data", false, "", "Your notes and highlights."),
            entry({ w / 5, h - 50, w / 5, 50 }, "Search", false, "", "Find words in the book."),
            entry({ 2 * w / 5, h - 50, w / 5, 50 }, "Note", true, "", "Write a note."),
            entry({ 4 * w / 5, h - 50, w / 5, 50 }, "More settings", true, "", "More tools."),
        };
        // Two Arrow-tagged items on either side of the centre form one shared call-out on the
        // first screen.
        if (testCase.teacherReview) {
            descriptors.push_back(
                entry({ w / 2 - 60, 0, 50, 50 }, "Arrow", false, "Arrow", "Move between pages."));
            descriptors.push_back(
                entry({ w / 2 + 10, 0, 50, 50 }, "Arrow", false, "Arrow", "Move between pages."));
        }
        auto overlay = HelpScreen::create();
        overlay->setShowSecondScreen(true);
        overlay->setIsForTeacherReview(testCase.teacherReview);
        overlay->setHelpDescriptors(descriptors);
        overlay->view()->setFrame({ 0, 0, w, h });
        overlay->viewWillAppear(true);
        // Dumps the first screen's view tree and layers, then swipes and appends the second screen
        // under a marker line.
        std::string text
            = uitest::dumpViewTree(overlay->view()) + "--- layers\n" + dumpLayers(*overlay->view());
        overlay->swipeToLeft();
        text += "=== second screen\n" + uitest::dumpViewTree(overlay->view()) + "--- layers\n"
            + dumpLayers(*overlay->view());
        // The combined dump must match the stored file under the tests' expected folder.
        uitest::expectMatchesFile(
            text, std::string(LECTORO_TESTS_DIR "/reader/help/expected/") + testCase.file);
    }
}

} // namespace
} // namespace lectoro::helptest
