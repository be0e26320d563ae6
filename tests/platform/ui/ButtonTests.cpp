/*
 * Tests a button's per-state title, colour and image lookup, its default title colours, when its
 * label and image view become subviews, how they are laid out, and its accessibility values and
 * tap action. Each test builds its own button with Button::create, changes it only through
 * setters, then reads back the current values or the subviews' frames. The layout tests call
 * layoutIfNeeded before reading frames, so a setter alone is not expected to move anything.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ButtonTest, PerStateValuesFallBackToNormal)
{
    auto button = Button::create(ButtonType::Custom, { 0, 0, 100, 40 });
    button->setTitle("Save");
    // Only Normal and one other state get a value for each property, so every other state must
    // fall back to the Normal value.
    button->setTitle("Saving", ControlState::Highlighted);
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::black().withAlpha(0.3), ControlState::Disabled);
    auto normal = Image::make("icon", { 20, 20 });
    auto selected = Image::make("icon-selected", { 20, 20 });
    button->setImage(normal);
    button->setImage(selected, ControlState::Selected);

    struct Case {
        const char* name;
        bool enabled, selected, highlighted;
        const char* title;
        Color color;
        ImagePtr image;
    };
    // The one button is reused, and each case sets all three flags, so no flag is left over from
    // the case before it. In the last case no disabled title or image exists, so only the colour
    // changes.
    const Case cases[] = {
        { "normal", true, false, false, "Save", Color::black(), normal },
        { "highlighted", true, false, true, "Saving", Color::black(), normal },
        { "selected", true, true, false, "Save", Color::black(), selected },
        // Selected and highlighted together has no value of its own: normal.
        { "selected+highlighted", true, true, true, "Save", Color::black(), normal },
        { "disabled wins", false, true, true, "Save", Color::black().withAlpha(0.3), normal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enabled, selected and highlighted are set in this order, and only the combination is
        // checked after the third setter.
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->currentTitleColor(), c.color);
        EXPECT_EQ(button->currentImage(), c.image);
        // The title label shows the current state.
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    }
    // Clearing the highlighted title with nullopt drops the override, so that state reads the
    // Normal "Save" again.
    button->setTitle(std::nullopt, ControlState::Highlighted);
    EXPECT_EQ(button->titleForState(ControlState::Highlighted), "Save");
    // No background image was ever set, so even the Normal state has none.
    EXPECT_EQ(button->backgroundImageForState(ControlState::Normal), nullptr);
}

TEST(ButtonTest, DefaultTitleColoursDependOnTheType)
{
    auto custom = Button::create(ButtonType::Custom);
    auto system = Button::create(ButtonType::System);
    // With no colour set, a Custom button reads white and a System button system blue. Setting a
    // tint on the System button replaces that blue.
    EXPECT_EQ(custom->currentTitleColor(), Color::white());
    EXPECT_EQ(system->currentTitleColor(), Color::systemBlue());
    system->setTintColor(Color::red());
    EXPECT_EQ(system->currentTitleColor(), Color::red());
}

TEST(ButtonTest, AttributedTitleWinsAndSubviewsAppearWhenNeeded)
{
    auto button = Button::create();
    // A new button has no subviews until a title or an image needs one.
    EXPECT_TRUE(button->subviews().empty());
    button->setTitle("plain");
    base::AttributedString fancy("Fancy");
    // The attributed title is set after the plain one, and currentTitle reads its text, not
    // "plain".
    button->setAttributedTitle(fancy);
    EXPECT_EQ(button->currentTitle(), "Fancy");
    ASSERT_EQ(button->subviews().size(), 1u);
    EXPECT_EQ(button->subviews()[0], button->titleLabel());
    EXPECT_TRUE(button->titleLabel()->attributedText().has_value());

    button->setImage(Image::make("i", { 10, 10 }));
    ASSERT_EQ(button->subviews().size(), 2u);
    // The image view goes in at index 0, under the title label that was added first.
    EXPECT_EQ(button->subviews()[0], button->imageView()); // behind the title
    button->setImage(nullptr);
    // Setting a null image hides the image view.
    EXPECT_TRUE(button->imageView()->isHidden());
}

TEST(ButtonTest, LaysOutImageThenTitleInTheContentRect)
{
    auto button = Button::create(ButtonType::Custom, { 0, 0, 200, 44 });
    button->setFont(Font::systemFont(10));
    button->setTitle("Hello"); // 22 × 12 by the text metric
    button->setImage(Image::make("i", { 20, 20 }));
    button->layoutIfNeeded();
    // Centred: 42 wide in 200 → starts at 79.
    EXPECT_EQ(button->imageView()->frame(), Rect(79, 12, 20, 20));
    // Content width is 20 + 22 = 42. (200 − 42) / 2 = 79 for the image, and 79 + 20 = 99 for the
    // title. Vertically, (44 − 20) / 2 = 12 and (44 − 12) / 2 = 16.
    EXPECT_EQ(button->titleLabel()->frame(), Rect(99, 16, 22, 12));
    EXPECT_EQ(button->intrinsicContentSize(), Size(42, 20));

    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets({ 0, 10, 0, 0 });
    button->setTitleEdgeInsets({ 0, 5, 0, 0 });
    button->layoutIfNeeded();
    // Left alignment with a content inset of 10 puts the image at x 10. The title inset of 5 puts
    // the title at 10 + 20 + 5 = 35.
    EXPECT_EQ(button->imageView()->frame(), Rect(10, 12, 20, 20));
    EXPECT_EQ(button->titleLabel()->frame(), Rect(35, 16, 22, 12));
    // Intrinsic width grows from 42 to 52 by the content inset's 10, not by the title inset's 5.
    EXPECT_EQ(button->intrinsicContentSize(), Size(52, 20));
}

TEST(ButtonTest, ATitleWiderThanItsRoomIsGivenTheRoomItsInsetsLeave)
{
    auto button = Button::create(ButtonType::Custom, { 0, 0, 30, 44 });
    button->setFont(Font::systemFont(10));
    button->setTitle("Hello"); // 22 × 12 by the text metric
    button->setTitleEdgeInsets({ 0, 4, 0, 10 });
    button->layoutIfNeeded();
    // 30 less 4 and 10 leaves 16, from 4 in; a title that fits keeps its own width.
    EXPECT_EQ(button->titleLabel()->frame(), Rect(4, 16, 16, 12));
    button->setTitleEdgeInsets({ 0, 4, 0, 0 });
    button->layoutIfNeeded();
    // With no right inset the title keeps its 22. The 26 points from x 4 leave (26 − 22) / 2 = 2
    // on each side, so the title starts at 6.
    EXPECT_EQ(button->titleLabel()->frame(), Rect(6, 16, 22, 12));
}

TEST(ButtonTest, AccessibilityDefaults)
{
    auto button = Button::create();
    button->setTitle("OK");
    EXPECT_TRUE(button->isAccessibilityElement());
    // With no label set, the accessibility label is the title. Marking the button selected adds
    // the Selected trait to Button, and an explicit label replaces the title.
    EXPECT_EQ(button->accessibilityLabel(), "OK");
    EXPECT_EQ(button->accessibilityTraits(), AccessibilityTraits::Button);
    button->setSelected(true);
    EXPECT_EQ(button->accessibilityTraits(), AccessibilityTraits::Button | AccessibilityTraits::Selected);
    button->setAccessibilityLabel("Confirm");
    EXPECT_EQ(button->accessibilityLabel(), "Confirm");
}

TEST(ButtonTest, TapRunsTheTouchUpInsideAction)
{
    auto button = Button::create();
    int taps = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    button->simulateTap();
    button->setEnabled(false);
    // A disabled button ignores the tap, so only the first tap counts.
    button->simulateTap();
    EXPECT_EQ(taps, 1);
}

} // namespace
} // namespace ui
