/*
 * Checks that colour components are clamped, the named colours and the #RRGGBBAA debug text, that
 * withAlpha changes only opacity, that equality allows for floating-point noise, and that the
 * contrast ratio ignores alpha. Every check builds colours through the static factories, with no
 * shared state.
 */
#include "platform/ui/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui {
namespace {

TEST(ColorTest, ComponentsAreClampedAndNaNBecomesZero)
{
    // 1.5 clamps to 1, −0.2 to 0, and NaN becomes 0. Alpha 0.5 is within range and stays as given.
    Color c = Color::fromRGBA(1.5, -0.2, NAN, 0.5);
    EXPECT_DOUBLE_EQ(c.redComponent(), 1);
    EXPECT_DOUBLE_EQ(c.greenComponent(), 0);
    EXPECT_DOUBLE_EQ(c.blueComponent(), 0);
    EXPECT_DOUBLE_EQ(c.alpha(), 0.5);
}

TEST(ColorTest, NamedColoursAndDebugText)
{
    struct Case {
        Color color;
        const char* text;
    };
    // Alpha is rounded to the nearest byte: 0.9 × 255 = 229.5 gives E6, and 0.7 × 255 = 178.5
    // gives B3.
    const Case cases[] = {
        { Color::clear(), "#00000000" },
        { Color::black(), "#000000FF" },
        { Color::white(), "#FFFFFFFF" },
        { Color::systemBlue(), "#007AFFFF" },
        { Color::fromRGB255(49, 49, 49, 0.9), "#313131E6" },
        { Color::fromWhite(1, 0.7), "#FFFFFFB3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.toDebugString(), c.text);
}

TEST(ColorTest, WithAlphaKeepsTheHueAndEqualityIsTolerant)
{
    Color base = Color::fromRGBA(0.19, 0.19, 0.19);
    Color faded = base.withAlpha(0.9);
    EXPECT_EQ(faded, Color::fromRGBA(0.19, 0.19, 0.19, 0.9));
    EXPECT_NE(faded, base);
    // 0.1 + 0.2 is not exactly 0.3 in a double, yet the two colours compare equal.
    EXPECT_EQ(Color::fromRGBA(0.1 + 0.2, 0, 0), Color::fromRGBA(0.3, 0, 0));
    EXPECT_TRUE(Color::clear().isClear());
    EXPECT_FALSE(Color::black().isClear());
}

} // namespace
} // namespace ui

// This test is outside the ui namespaces, so every name is qualified.
TEST(ColorTest, ContrastRatioGoesFromOneForAlikeToTwentyOneForBlackOnWhite)
{
    EXPECT_NEAR(ui::contrastRatio(ui::Color::black(), ui::Color::white()), 21.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(ui::Color::white(), ui::Color::black()), 21.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(ui::Color::gray(), ui::Color::gray()), 1.0, 1e-9);
    // Opacity is left out: a see-through black stands as far from white as black does.
    EXPECT_NEAR(ui::contrastRatio(ui::Color::black().withAlpha(0.2), ui::Color::white()), 21.0, 1e-9);
    // Yellow on white is faint, navy on white strong.
    EXPECT_LT(ui::contrastRatio(ui::Color::fromRGBA(1, 1, 0), ui::Color::white()), 1.2);
    EXPECT_GT(ui::contrastRatio(ui::Color::fromRGBA(0, 0, 0.5), ui::Color::white()), 14.0);
}
