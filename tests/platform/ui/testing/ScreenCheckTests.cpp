/*
 * Builds small view trees on a fresh white 320 x 480 root and checks which rule names checkScreen
 * and screenPasses report and which views each finding names. The fixture configures an icon face,
 * "TestIcons", with three code points mapped to icon names, and restores the previous config in
 * TearDown. PaintedPageTest adds a paintedText hook that describes words a page draws itself, for
 * the over-text and see-through rules. The free tests at the end cover parsing of the icon table,
 * the backgrounds of presented controllers, and a pop-over that is either presented or laid into
 * the screen. Those tests run inside a UIScope with a shown window.
 */
#include "platform/testing/ScreenCheckAssertion.h"

#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace uitest {
namespace {

using ui::Color;
using ui::Rect;

constexpr const char* iconGlyph = "C";

class ScreenCheckTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_saved = screenCheckConfig();
        // The first field names the icon face and the second maps glyph strings to icon names, so
        // iconGlyph "C" stands for delete_outline. The two remaining fields are left empty.
        screenCheckConfig() = { "TestIcons", { { iconGlyph, "delete_outline" }, { "2", "cancel" }, { "\xE2\x88\x9E", "close" } }, {}, {} };
        // Tests that loop call freshScreen for every case, so views from an earlier case never
        // stay on m_root.
        freshScreen();
    }
    void TearDown() override { screenCheckConfig() = m_saved; }

    void freshScreen()
    {
        m_root = ui::View::create({ { 0, 0 }, { 320, 480 } });
        m_root->setBackgroundColor(Color::white());
    }

    // With no parent given, the label goes on m_root.
    std::shared_ptr<ui::Label> label(const std::string& text, const Rect& frame, const std::shared_ptr<ui::View>& parent = nullptr)
    {
        auto made = ui::Label::create(frame);
        made->setFont(ui::Font::systemFont(17));
        made->setText(text);
        (parent ? parent : m_root)->addSubview(made);
        return made;
    }
    std::shared_ptr<ui::Button> button(const std::string& title, const Rect& frame, const std::shared_ptr<ui::View>& parent = nullptr)
    {
        auto made = ui::Button::create(frame);
        made->setTitle(title);
        made->setTitleColor(Color::black());
        (parent ? parent : m_root)->addSubview(made);
        // Laid out at once so the title label is in place when the check names it, as in "Label
        // \"C\"" below.
        made->layoutIfNeeded();
        return made;
    }

    // A view without content of its own over the whole screen (a layer: a sheet, an overlay).
    std::shared_ptr<ui::View> layer(std::optional<Color> background, const std::shared_ptr<ui::View>& parent = nullptr)
    {
        // A layer takes its parent's bounds (or the root's), which is what lets later cases treat
        // it as covering the whole page.
        auto made = ui::View::create(parent ? parent->bounds() : m_root->bounds());
        made->setBackgroundColor(background);
        (parent ? parent : m_root)->addSubview(made);
        return made;
    }
    // Kept in the order checkScreen returns them, since expectRules compares the order too.
    std::vector<std::string> rulesFound()
    {
        std::vector<std::string> rules;
        for (const auto& finding : checkScreen(*m_root))
            rules.push_back(finding.rule);
        return rules;
    }

    ScreenCheckConfig m_saved;
    std::shared_ptr<ui::View> m_root;
};

TEST_F(ScreenCheckTest, AScreenWithEachFaultFailsNamingItsViews)
{
    struct Case {
        const char* name;
        std::function<void(ScreenCheckTest&)> build;
        const char* rule;
        std::vector<std::string> named;
    };
    // Save spans x 20..120 and Close spans 80..180, so they share a 40 x 34 area. The clipped
    // label is 60 pt wide for a much longer text. The panel is 100 wide, but the label in it ends
    // at x 130.
    const std::vector<Case> cases {
        { "two overlapping buttons",
            [](ScreenCheckTest& test) {
                test.button("Save", { { 20, 20 }, { 100, 44 } });
                test.button("Close", { { 80, 30 }, { 100, 44 } });
            },
            "overlap", { "Button \"Save\"", "Button \"Close\"" } },
        { "a label wider than its frame",
            [](ScreenCheckTest& test) {
                auto made = test.label("Writes the weather in a book", { { 20, 20 }, { 60, 21 } });
                made->setLineBreakMode(ui::LineBreakMode::ByClipping);
            },
            "text-fits", { "Label \"Writes the weather in a book\"" } },
        { "a label of any number of lines one line high, however it truncates",
            [](ScreenCheckTest& test) {
                auto made = test.label("Water turning into vapour when it is warmed.", { { 20, 20 }, { 200, 21 } });
                made->setNumberOfLines(0);
                made->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
            },
            "text-fits", { "Label \"Water turning into vapour" } },
        { "white text on white",
            [](ScreenCheckTest& test) { test.label("Cancel", { { 20, 20 }, { 100, 21 } })->setTextColor(Color::white()); },
            "contrast", { "Label \"Cancel\"" } },
        { "an icon code point in a text font",
            [](ScreenCheckTest& test) {
                auto icon = test.button(iconGlyph, { { 20, 20 }, { 44, 44 } });
                icon->setAccessibilityIdentifier("close");
            },
            "icon-font", { "Button#close", "Label \"C\"" } },
        { "a subview outside its parent",
            [](ScreenCheckTest& test) {
                auto panel = ui::View::create({ { 20, 20 }, { 100, 100 } });
                panel->setAccessibilityIdentifier("panel");
                test.m_root->addSubview(panel);
                test.label("Play", { { 90, 10 }, { 40, 21 } }, panel);
            },
            "outside", { "View#panel > Label \"Play\"" } },
        { "an image view without an image",
            [](ScreenCheckTest& test) { test.m_root->addSubview(ui::ImageView::create(Rect { { 20, 20 }, { 40, 40 } })); },
            "image", { "ImageView" } },
    };
    // Each case's finding must name every expected view, and the screenPasses message must name
    // the first one.
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        freshScreen();
        check.build(*this);
        auto findings = checkScreen(*m_root);
        auto found = std::find_if(findings.begin(), findings.end(), [&](const ScreenFinding& f) { return f.rule == check.rule; });
        ASSERT_NE(found, findings.end()) << "no " << check.rule << " finding";
        for (const auto& name : check.named)
            EXPECT_NE(found->views.find(name), std::string::npos) << found->description();
        auto result = screenPasses(*m_root, "test screen");
        EXPECT_FALSE(result);
        // The result tests false, and its message carries the finding's view names.
        EXPECT_NE(std::string(result.message()).find(check.named.front()), std::string::npos) << result.message();
    }
}

// Each view here sits where the check is expected to accept it. Save and Close do not meet
// (20..120 and 140..240). The truncating label shows its ellipsis. The 42 pt label holds exactly
// two 21 pt lines. The icon uses the icon face. "Row 9" lies past the scroll view's 100 pt height
// but inside its 400 pt content.
TEST_F(ScreenCheckTest, AScreenThatIsClearPasses)
{
    button("Save", { { 20, 20 }, { 100, 44 } });
    button("Close", { { 140, 20 }, { 100, 44 } });
    auto title = label("A title", { { 20, 80 }, { 200, 21 } });
    // Cut the way its line-break mode says: the ellipsis is drawn.
    auto cut = label("A long chapter name that does not fit", { { 20, 110 }, { 120, 21 } });
    cut->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
    // Two lines of a longer text, as tall as the two lines it shows.
    auto twoLines = label("A long chapter name that goes on past two lines of it", { { 20, 300 }, { 120, 42 } });
    twoLines->setNumberOfLines(2);
    // A label on a dark bar, drawn inside it.
    auto bar = ui::View::create({ { 0, 400 }, { 320, 80 } });
    bar->setBackgroundColor(Color::fromRGB255(0x10, 0x18, 0x40));
    m_root->addSubview(bar);
    label("Chapter 1", { { 20, 20 }, { 120, 21 } }, bar)->setTextColor(Color::white());
    auto icon = ui::Label::create({ { 260, 20 }, { 30, 30 } });
    icon->setFont(ui::Font("TestIcons", 20));
    icon->setText(iconGlyph);
    icon->setTextColor(Color::white());
    bar->addSubview(icon);
    // Content scrolled away is inside its scroll view's content.
    auto scroll = ui::ScrollView::create({ { 20, 150 }, { 200, 100 } });
    scroll->setContentSize({ 200, 400 });
    m_root->addSubview(scroll);
    label("Row 9", { { 0, 300 }, { 100, 21 } }, scroll);
    // A page zoomed into, its corner cut away by the view that clips it.
    auto area = ui::View::create({ { 20, 500 }, { 200, 100 } });
    area->setClipsToBounds(true);
    m_root->addSubview(area);
    auto zoomed = ui::View::create(area->bounds());
    zoomed->setTransform(ui::AffineTransform::scale(4, 4));
    area->addSubview(zoomed);
    label("Mark", { { 0, 0 }, { 40, 21 } }, zoomed);
    EXPECT_TRUE(screenPasses(*m_root, "clear screen"));
    (void)title;
}

// Done (30..130) overlaps Save (20..120), but the white sheet covers the whole screen and hides
// Save.
TEST_F(ScreenCheckTest, AnOpaqueSheetOverTheScreenHidesWhatLiesUnderIt)
{
    button("Save", { { 20, 20 }, { 100, 44 } });
    auto sheet = ui::View::create({ { 0, 0 }, { 320, 480 } });
    sheet->setBackgroundColor(Color::white());
    m_root->addSubview(sheet);
    auto done = ui::Button::create(Rect { { 30, 30 }, { 100, 44 } });
    done->setTitle("Done");
    done->setTitleColor(Color::black());
    sheet->addSubview(done);
    done->layoutIfNeeded();
    EXPECT_TRUE(screenPasses(*m_root, "sheet"));
    // With no background, the sheet no longer hides Save, so the two buttons meet.
    sheet->setBackgroundColor(std::nullopt);
    EXPECT_FALSE(screenPasses(*m_root, "sheet")) << "a sheet without a body lets the buttons meet";
}

TEST_F(ScreenCheckTest, TheAllowListTakesAFindingOnlyWithItsReasonAndOnItsScreen)
{
    // Grey 0.8 on white is found by the contrast rule unless the list allows it.
    label("Cancel", { { 20, 20 }, { 100, 21 } })->setTextColor(Color::fromWhite(0.8));
    // The "#" line is skipped. The overlap line has an empty reason and goes to errors(), leaving
    // one entry.
    auto list = ScreenCheckAllowList::parse("# comment\n"
                                            "contrast | audio player | Label \"Cancel\" | the player's own grey\n"
                                            "overlap | | Button |\n");
    ASSERT_EQ(list.entries().size(), 1u);
    ASSERT_EQ(list.errors().size(), 1u) << "an entry without a reason is refused";
    EXPECT_EQ(ScreenCheckAllowList::parse("contrast | audio player | | the player's own grey\n").errors().size(), 1u)
        << "an entry naming no view would allow its rule on every view of the screen";
    // The screen field "audio player" is found in this screen name but not in "note editor".
    EXPECT_TRUE(screenPasses(*m_root, "audio player on a phone", list));
    EXPECT_FALSE(screenPasses(*m_root, "note editor", list));
}

// A page that paints its words itself, told to the check the way a product declares it.
class PaintedPageTest : public ScreenCheckTest {
public:
    // The hook reports m_page's words only while a page exists, as black on white.
    void SetUp() override
    {
        ScreenCheckTest::SetUp();
        screenCheckConfig().paintedText = [this](const ui::View&) {
            std::vector<PaintedWords> painted;
            if (m_page)
                painted.push_back({ m_page.get(), m_words, Color::black(), Color::white() });
            return painted;
        };
        freshPage();
    }
    // Rebuilds the root first, then a whole-screen page with the same three words, so each case
    // starts from the same layout.
    void freshPage()
    {
        freshScreen();
        m_page = ui::View::create({ { 0, 0 }, { 320, 480 } });
        m_page->setBackgroundColor(Color::white());
        m_root->addSubview(m_page);
        // Two lines of words from the page's top.
        m_words = { { { { 20, 10 }, { 40, 20 } }, "Rain," }, { { { 64, 10 }, { 50, 20 } }, "rivers" },
            { { { 20, 34 }, { 60, 20 } }, "Contents" } };
    }
    // Keeps one rule's findings, as unallowed does in the allow-list tests.
    std::vector<ScreenFinding> found(const std::string& rule)
    {
        auto findings = checkScreen(*m_root);
        std::erase_if(findings, [&](const ScreenFinding& finding) { return finding.rule != rule; });
        return findings;
    }

    std::shared_ptr<ui::View> m_page;
    std::vector<PaintedWords::Word> m_words;
};

TEST_F(PaintedPageTest, AViewOverThePagesWordsHidesThemUnlessItLiesOnALayerOverTheWholePage)
{
    struct Case {
        const char* name;
        std::function<void(PaintedPageTest&)> build;
        // The view named in the finding, or empty for a screen that passes.
        std::string hider;
    };
    // The words lie at y 10..30 and 34..54, and the first line runs x 20..114. A bar at y 0..22
    // and a marker at x 30..50 both cross "Rain,", while a marker at x 280 misses every word.
    // Moving the page to y 44 puts its words below the 44 pt bar. A layer that covers the whole
    // page, whether clear or white, is expected to raise no over-text finding.
    const std::vector<Case> cases {
        { "a bar over the first line",
            [](PaintedPageTest& test) {
                auto bar = ui::View::create({ { 0, 0 }, { 320, 22 } });
                bar->setAccessibilityIdentifier("topBar");
                bar->setBackgroundColor(Color::fromRGB255(0x10, 0x18, 0x40));
                test.m_root->addSubview(bar);
            },
            "View#topBar" },
        { "a marker on the page over a word",
            [](PaintedPageTest& test) {
                auto marker = test.label("\xE2\x89\xA1", { { 30, 12 }, { 20, 20 } }, test.m_page);
                marker->setAccessibilityIdentifier("noteMarker");
            },
            "Label#noteMarker" },
        { "a marker beside the words",
            [](PaintedPageTest& test) { test.label("\xE2\x89\xA1", { { 280, 12 }, { 20, 20 } }, test.m_page); }, "" },
        { "a bar above the first line",
            [](PaintedPageTest& test) {
                test.m_page->setFrame({ { 0, 44 }, { 320, 436 } });
                auto bar = ui::View::create({ { 0, 0 }, { 320, 44 } });
                bar->setBackgroundColor(Color::fromRGB255(0x10, 0x18, 0x40));
                test.m_root->addSubview(bar);
            },
            "" },
        { "a clear container over the page holding nothing over the words",
            [](PaintedPageTest& test) {
                auto holder = test.layer(std::nullopt);
                test.button("Go", { { 200, 300 }, { 80, 44 } }, holder);
            },
            "" },
        { "a sheet over the whole page, with its title where the words are",
            [](PaintedPageTest& test) {
                auto sheet = test.layer(Color::white());
                test.label("Reading mode", { { 20, 10 }, { 200, 21 } }, sheet);
            },
            "" },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        freshPage();
        check.build(*this);
        auto findings = found("over-text");
        if (check.hider.empty()) {
            EXPECT_TRUE(findings.empty()) << findings.front().description();
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_NE(findings.front().views.find(check.hider), std::string::npos) << findings.front().description();
        // The detail names the hidden word, here the first one.
        EXPECT_NE(findings.front().detail.find("\"Rain,\""), std::string::npos) << findings.front().description();
    }
}

TEST_F(PaintedPageTest, TextOnATranslucentPanelOverOtherTextLetsItReadThrough)
{
    struct Case {
        const char* name;
        std::optional<Color> panel;
        Color ink;
        bool overLabel;
        bool seeThrough;
    };
    // A panel at 60 % or a 40 % dimming lets the text under the title read through. At 97 % or
    // fully opaque, the text under it counts as hidden, and no see-through finding is expected.
    const std::vector<Case> cases {
        { "a panel at 60 % over the page's words", Color::white().withAlpha(0.6), Color::black(), false, true },
        { "a dimming at 40 % over a label", Color::black().withAlpha(0.4), Color::white(), true, true },
        { "a panel at 97 % over the page's words", Color::white().withAlpha(0.97), Color::black(), false, false },
        { "an opaque panel over a label", Color::white(), Color::black(), true, false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        freshPage();
        if (check.overLabel)
            label("The lighthouse stands on a rock", { { 20, 100 }, { 280, 21 } }, m_page);
        auto panel = layer(check.panel);
        panel->setAccessibilityIdentifier("readingModes");
        // The title sits at y 12 over the page's first line, or at y 100 over the extra label.
        auto title = label("Choose how to read", { { 20, check.overLabel ? 100.0 : 12.0 }, { 280, 21 } }, panel);
        title->setTextColor(check.ink);
        auto findings = found("see-through");
        if (!check.seeThrough) {
            EXPECT_TRUE(findings.empty()) << findings.front().description();
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_NE(findings.front().views.find("Label \"Choose how to read\" on View#readingModes"), std::string::npos)
            << findings.front().description();
    }
}

TEST_F(ScreenCheckTest, ALabelCutByAParentThatClipsIsFoundUnlessItEndsInItsEllipsisOrScrolls)
{
    struct Case {
        const char* name;
        Rect labelFrame;
        bool clips;
        bool scrolls;
        bool cut;
    };
    // A 200 pt label is wider than the 120 pt panel. At x 250, a 200 pt label ends at 450, past
    // the 320 pt screen. A 100 pt label fits the panel. A scroll view with a 400 pt content width
    // lets the label scroll.
    const std::vector<Case> cases {
        { "running past a clipping panel's edge", { { 10, 10 }, { 200, 21 } }, true, false, true },
        { "running past the screen's edge", { { 250, 300 }, { 200, 21 } }, false, false, true },
        { "truncated inside its panel", { { 10, 10 }, { 100, 21 } }, true, false, false },
        { "scrolled past a scroll view's edge", { { 10, 10 }, { 200, 21 } }, true, true, false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        freshScreen();
        std::shared_ptr<ui::View> panel = check.scrolls ? ui::ScrollView::create({ { 20, 20 }, { 120, 60 } })
                                                        : ui::View::create({ { 20, 20 }, { 120, 60 } });
        panel->setClipsToBounds(check.clips);
        panel->setAccessibilityIdentifier("callout");
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(panel))
            scroll->setContentSize({ 400, 60 });
        m_root->addSubview(panel);
        // The label goes in the panel when the panel clips or scrolls, and on the root otherwise,
        // as in the screen-edge case.
        auto text = label("Clear the answers on this page", check.labelFrame, check.clips || check.scrolls ? panel : nullptr);
        text->setLineBreakMode(ui::LineBreakMode::ByTruncatingTail);
        auto findings = checkScreen(*m_root);
        bool found = std::any_of(findings.begin(), findings.end(), [](const ScreenFinding& f) { return f.rule == "cut-text"; });
        EXPECT_EQ(found, check.cut);
    }
}

TEST_F(ScreenCheckTest, ALetterTheFaceLacksShowsAsABox)
{
    // A private-use letter no text face draws, beside text every face draws.
    auto key = button("\xEE\x80\x81", { { 20, 20 }, { 44, 44 } });
    key->setAccessibilityIdentifier("deleteKey");
    button("Delete", { { 80, 20 }, { 100, 44 } });
    auto findings = checkScreen(*m_root);
    std::erase_if(findings, [](const ScreenFinding& f) { return f.rule != "tofu"; });
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings.front().views.find("Button#deleteKey"), std::string::npos) << findings.front().description();
    // The detail gives the missing letter's code point in U+ form.
    EXPECT_NE(findings.front().detail.find("U+E001"), std::string::npos) << findings.front().description();
}

// The selected segment's tint is navy. Black titles on it are expected to fail contrast; a white
// title set for the Selected state passes.
TEST_F(ScreenCheckTest, ASegmentedControlsSelectedTitleStandsOutFromItsTint)
{
    for (bool readable : { false, true }) {
        SCOPED_TRACE(readable ? "white on navy" : "black on navy");
        freshScreen();
        auto control = ui::SegmentedControl::create({ "Chapters", "Learners" }, { { 20, 20 }, { 280, 32 } });
        control->setAccessibilityIdentifier("reportKind");
        control->setSelectedSegmentTintColor(Color::fromRGB255(0x10, 0x18, 0x40));
        control->setTitleColor(Color::black());
        if (readable)
            control->setTitleColor(Color::white(), ui::ControlState::Selected);
        control->setSelectedSegmentIndex(0);
        m_root->addSubview(control);
        auto findings = checkScreen(*m_root);
        std::erase_if(findings, [](const ScreenFinding& f) { return f.rule != "contrast"; });
        if (readable) {
            EXPECT_TRUE(findings.empty()) << findings.front().description();
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        // The finding names the selected segment by its title, here index 0.
        EXPECT_NE(findings.front().views.find("SegmentedControl#reportKind selected \"Chapters\""), std::string::npos)
            << findings.front().description();
    }
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

struct LayerCase {
    const char* name;
    std::function<void(ScreenCheckTest&)> build;
    // The rules found on the screen, in order.
    std::vector<std::string> rules;
};

// Runs each case on a fresh screen and compares the rules in order. On a mismatch it prints every
// finding's description.
void expectRules(ScreenCheckTest& test, const std::vector<LayerCase>& cases)
{
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        test.freshScreen();
        check.build(test);
        std::string found;
        for (const auto& finding : checkScreen(*test.m_root))
            found += finding.description() + "\n";
        EXPECT_EQ(test.rulesFound(), check.rules) << found;
    }
}

TEST_F(ScreenCheckTest, ViewsInDifferentLayersDoNotOverlap)
{
    // Half-black is used as a dimming overlay that separates layers.
    const Color dim = Color::black().withAlpha(0.5);
    // Expected outcomes for each case follow. A copy on a dimming layer does not overlap what it
    // copies. A layer that paints nothing separates nothing. A 90 % white sheet yields see-through
    // instead of overlap. A 40 pt strip does not cover the screen, and Done, ending at y 54, also
    // falls outside it. Two buttons on one layer still meet. A button with its own background over
    // a label yields overlap only. A label at z position 10 stays above a sheet added later.
    expectRules(*this, {
        { "an icon's copy on a dimming overlay over the bar item it explains",
            [&](ScreenCheckTest& test) {
                test.button("Contents", { { 20, 20 }, { 100, 44 } });
                test.button("Contents", { { 20, 20 }, { 100, 44 } }, test.layer(dim))->setTitleColor(Color::white());
            },
            {} },
        { "the same copy on an overlay that paints nothing",
            [&](ScreenCheckTest& test) {
                test.button("Contents", { { 20, 20 }, { 100, 44 } });
                test.button("Contents", { { 20, 20 }, { 100, 44 } }, test.layer(std::nullopt));
            },
            { "overlap" } },
        { "a translucent sheet over the screen, its button over the screen's (they do not meet, but the title behind reads through)",
            [&](ScreenCheckTest& test) {
                test.button("Save", { { 20, 20 }, { 100, 44 } });
                test.button("Done", { { 30, 30 }, { 100, 44 } }, test.layer(Color::white().withAlpha(0.9)));
            },
            { "see-through" } },
        { "an overlay that covers only part of the shared place",
            [&](ScreenCheckTest& test) {
                test.button("Save", { { 20, 20 }, { 100, 44 } });
                auto strip = ui::View::create(Rect { { 0, 0 }, { 320, 40 } });
                strip->setBackgroundColor(dim);
                test.m_root->addSubview(strip);
                test.button("Done", { { 30, 10 }, { 100, 44 } }, strip)->setTitleColor(Color::white());
            },
            { "outside", "outside", "overlap" } },
        { "two buttons on one overlay still meet",
            [&](ScreenCheckTest& test) {
                auto overlay = test.layer(dim);
                test.button("Next", { { 20, 20 }, { 100, 44 } }, overlay)->setTitleColor(Color::white());
                test.button("Skip", { { 80, 30 }, { 100, 44 } }, overlay)->setTitleColor(Color::white());
            },
            { "overlap" } },
        { "a button with a background of its own over a label covers it (the text is hidden there, so only the overlap names it)",
            [&](ScreenCheckTest& test) {
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } });
                test.button("Play", { { 60, 10 }, { 100, 44 } })->setBackgroundColor(Color::white());
            },
            { "overlap" } },
        { "a label raised above the sheet that is added after it",
            [&](ScreenCheckTest& test) {
                auto raised = test.label("Page 3", { { 20, 20 }, { 120, 21 } });
                raised->layer()->setZPosition(10);
                test.button("Done", { { 20, 20 }, { 100, 44 } }, test.layer(Color::white()));
            },
            { "overlap" } },
    });
}

// Composing half-black over white gives a mid grey, on which white text reaches only 3.95:1. Over
// navy, the same bar is dark enough for white text.
TEST_F(ScreenCheckTest, ContrastIsJudgedOnTheColourComposedUnderTheText)
{
    const Color navy = Color::fromRGB255(0x10, 0x18, 0x40);
    expectRules(*this, {
        { "white text on a half-black bar over white (3.95:1)",
            [&](ScreenCheckTest& test) {
                auto bar = test.layer(Color::black().withAlpha(0.5));
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } }, bar)->setTextColor(Color::white());
            },
            { "contrast" } },
        { "white text on the same bar over navy",
            [&](ScreenCheckTest& test) {
                test.m_root->setBackgroundColor(navy);
                auto bar = test.layer(Color::black().withAlpha(0.5));
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } }, bar)->setTextColor(Color::white());
            },
            {} },
        { "a bar faded to a fifth lets white through under white text",
            [&](ScreenCheckTest& test) {
                // At alpha 0.2 the navy bar lets mostly white show through, so white text on it
                // fails.
                auto bar = test.layer(navy);
                bar->setAlpha(0.2);
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } }, bar)->setTextColor(Color::white());
            },
            { "contrast" } },
        { "pale text under a dimming overlay lies under another screen",
            [&](ScreenCheckTest& test) {
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } })->setTextColor(Color::fromWhite(0.9));
                test.layer(Color::black().withAlpha(0.6));
            },
            {} },
        { "a dark tint over half a line darkens text and ground alike",
            [&](ScreenCheckTest& test) {
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } })->setTextColor(Color::fromWhite(0.3));
                // The tint covers x 60..320, so it darkens the right part of the label (20..140)
                // and its white ground together, and contrast is expected to be found.
                auto tint = ui::View::create(Rect { { 60, 0 }, { 260, 60 } });
                tint->setBackgroundColor(Color::black().withAlpha(0.7));
                test.m_root->addSubview(tint);
            },
            { "contrast" } },
        { "grey icon in the icon face needs only 3:1",
            [&](ScreenCheckTest& test) {
                auto icon = test.label(iconGlyph, { { 20, 20 }, { 30, 30 } });
                icon->setFont(ui::Font("TestIcons", 15));
                icon->setTextColor(Color::fromWhite(0.52));
            },
            {} },
        { "the same grey as words at 15 points needs 4.5:1",
            [&](ScreenCheckTest& test) {
                test.label("Close", { { 20, 20 }, { 80, 30 } })->setTextColor(Color::fromWhite(0.52));
            },
            { "contrast" } },
        { "an opaque panel over half a line hides it rather than fading it",
            [&](ScreenCheckTest& test) {
                test.label("Chapter 1", { { 20, 20 }, { 120, 21 } });
                auto sheet = ui::View::create(Rect { { 60, 0 }, { 260, 60 } });
                sheet->setBackgroundColor(Color::fromWhite(0.96));
                test.m_root->addSubview(sheet);
            },
            {} },
        { "attributed text is read in its runs' colours, not the label's",
            [&](ScreenCheckTest& test) {
                auto made = test.label("", { { 20, 20 }, { 120, 21 } });
                made->setTextColor(Color::white());
                base::TextAttributes dark;
                dark.foregroundColor = base::ColorAttr { 0.1, 0.1, 0.1, 1 };
                made->setAttributedText(base::AttributedString("Chapter 1", dark));
            },
            {} },
        { "one pale run in attributed text is found",
            [&](ScreenCheckTest& test) {
                auto made = test.label("", { { 20, 20 }, { 120, 21 } });
                base::TextAttributes dark, pale;
                dark.foregroundColor = base::ColorAttr { 0.1, 0.1, 0.1, 1 };
                pale.foregroundColor = base::ColorAttr { 0.9, 0.9, 0.9, 1 };
                base::AttributedString text("Chapter ", dark);
                text.append(base::AttributedString("1", pale));
                made->setAttributedText(text);
            },
            { "contrast" } },
    });
}

TEST_F(ScreenCheckTest, TheIconRuleJudgesTheProductsIconCodePoints)
{
    struct Case {
        const char* title;
        const char* face;
        bool found;
    };
    // Only code points in the configured table are judged, and only in a face other than the icon
    // face. "2" is in the table yet is expected to pass in both faces, and "D" is not in the
    // table.
    const std::vector<Case> cases {
        { iconGlyph, "System", true }, // a letter the product writes as an icon
        { "\xE2\x88\x9E", "System", true }, // a code point no text face shows as meant
        { iconGlyph, "TestIcons", false },
        { "2", "System", false }, // a speed "2" reads as the number
        { "2", "TestIcons", false },
        { "Close", "System", false },
        { "D", "System", false }, // not one of the product's icons
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(std::string(check.title) + " in " + check.face);
        freshScreen();
        auto made = button(check.title, { { 20, 20 }, { 60, 44 } });
        made->titleLabel()->setFont(std::string(check.face) == "System" ? ui::Font::systemFont(17) : ui::Font(check.face, 17));
        auto rules = rulesFound();
        EXPECT_EQ(std::count(rules.begin(), rules.end(), "icon-font"), check.found ? 1 : 0);
    }
    freshScreen();
    // A label's own letter is text, not an icon. The button added next yields exactly one finding,
    // named by its table entry.
    label(iconGlyph, { { 20, 80 }, { 60, 21 } });
    EXPECT_TRUE(rulesFound().empty()) << "a letter of a label's own text is text";
    button(iconGlyph, { { 20, 20 }, { 60, 44 } });
    auto findings = checkScreen(*m_root);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings.front().detail.find("delete_outline"), std::string::npos) << "the finding names the icon";
}

TEST(ScreenCheckIcons, TheIconTableGivesEachCodePointItsName)
{
    // Rows are "U+hex, icon name, use" and become a UTF-8 string mapped to a name. The comment
    // line, the bad hex, a code point past U+10FFFF and the indented row are all skipped.
    auto glyphs = iconGlyphsFromTable("# code point  icon  used for\n"
                                      "U+0043  delete_outline   ICON_DELETE_OUTLINE\n"
                                      "U+221E  close            ICON_CLOSE\n"
                                      "U+1F85  sync             ICON_AUDIO_SYNC\n"
                                      "U+ZZ    broken\n"
                                      "U+110000  beyond\n"
                                      "  U+0044  indented, not a row\n");
    std::map<std::string, std::string> expected { { "C", "delete_outline" }, { "\xE2\x88\x9E", "close" },
        { "\xE1\xBE\x85", "sync" } };
    EXPECT_EQ(glyphs, expected);
}

// checkPresentedBackgrounds expects a presented screen's text to sit on a painted view of its own.
// An opaque screen or an opaque white card counts. A dimmed screen, a clear screen, or a clear
// card does not.
TEST(ScreenCheckBackgrounds, APresentedScreenNeedsItsContentOnAPaintedViewOfItsOwn)
{
    struct Case {
        const char* name;
        std::optional<Color> screen;
        std::optional<Color> card; // a 200 x 120 card at (60, 180); none when unset
        bool labelOnCard;
        bool found;
    };
    const Case cases[] = {
        { "an opaque screen", Color::white(), std::nullopt, false, false },
        { "a dimmed screen with its texts on a white card", Color::black().withAlpha(0.4), Color::white(), true, false },
        { "a clear screen with its texts on a white card", std::nullopt, Color::white(), true, false },
        { "a dimmed screen with a text beside its card", Color::black().withAlpha(0.4), Color::white(), false, true },
        { "a clear screen and a clear card", std::nullopt, Color::clear(), true, true },
        { "a dimmed screen and nothing under its text", Color::black().withAlpha(0.4), std::nullopt, false, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets its own UIScope, window and presentation.
        UIScope scope;
        auto root = ui::ViewController::create();
        showInWindow(root);
        auto presented = ui::ViewController::create();
        // A std::nullopt here leaves the presented view with no background.
        presented->view()->setBackgroundColor(test.screen);
        std::shared_ptr<ui::View> holder = presented->view();
        if (test.card) {
            auto card = ui::View::create({ { 60, 180 }, { 200, 120 } });
            card->setBackgroundColor(test.card);
            presented->view()->addSubview(card);
            if (test.labelOnCard)
                holder = card;
        }
        auto text = ui::Label::create({ { 10, 10 }, { 120, 21 } });
        text->setText("Delete?");
        holder->addSubview(text);
        root->presentViewController(presented, false);
        // The presentation is finished before the check walks the presented controllers.
        completePresentations();
        auto findings = checkPresentedBackgrounds(*root);
        EXPECT_EQ(!findings.empty(), test.found);
    }
}

// The panel at (10,90), 200 x 120, covers the word at (20,100). Laid into the screen, it hides the
// word. Presented, it is its own screen and is expected to raise no over-text finding.
TEST(ScreenCheckPresented, APanelOverThePagesWordsIsAScreenOfItsOwnOnlyWhenPresented)
{
    for (bool presentedPanel : { false, true }) {
        SCOPED_TRACE(presentedPanel ? "a presented pop-over" : "a panel the screen lays itself");
        UIScope scope;
        // This test has no fixture, so it saves and restores the config itself in each pass.
        auto saved = screenCheckConfig();
        auto root = ui::ViewController::create();
        showInWindow(root);
        auto page = ui::View::create(root->view()->bounds());
        page->setBackgroundColor(Color::white());
        root->view()->addSubview(page);
        screenCheckConfig().paintedText = [&](const ui::View&) {
            return std::vector<PaintedWords> { { page.get(), { { { { 20, 100 }, { 60, 20 } }, "Rain," } }, Color::black(), Color::white() } };
        };
        auto popover = ui::ViewController::create();
        auto panel = ui::View::create({ { 10, 90 }, { 200, 120 } });
        panel->setBackgroundColor(Color::white());
        popover->view()->addSubview(panel);
        if (presentedPanel) {
            root->presentViewController(popover, false);
            completePresentations();
        } else {
            popover->view()->setFrame(root->view()->bounds());
            root->view()->addSubview(popover->view());
        }
        auto window = ui::Environment::current().keyWindow();
        ASSERT_TRUE(window);
        auto findings = checkScreen(*window);
        bool found = std::any_of(findings.begin(), findings.end(), [](const ScreenFinding& f) { return f.rule == "over-text"; });
        EXPECT_EQ(found, !presentedPanel);
        screenCheckConfig() = saved;
    }
}

} // namespace
} // namespace uitest
