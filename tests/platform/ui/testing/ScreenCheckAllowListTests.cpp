/*
 * Checks how allow-list lines parsed from text decide which screen-check findings are let through.
 * The fixture saves the global screenCheckConfig and clears it, then builds a white 320 x 480
 * root; TearDown puts the saved config back so hooks set here do not reach other suites. unallowed
 * runs unallowedFindings on that root and keeps one rule's findings. The tests cover three kinds
 * of line: lines keyed to a screen's state facts, view paths with star wildcards, and over-text
 * lines bounded by a distance from the text a marker marks. MarkedTextTest installs the
 * paintedText and markedText hooks that the last kind needs.
 */
#include "platform/testing/ScreenCheckAssertion.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace uitest {
namespace {

using ui::Color;
using ui::Rect;

class ScreenCheckAllowListTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Saved before the reset, because the reset also empties whatever icon table and hooks
        // were configured before.
        m_saved = screenCheckConfig();
        screenCheckConfig() = {};
        m_root = ui::View::create({ { 0, 0 }, { 320, 480 } });
        m_root->setBackgroundColor(Color::white());
    }
    void TearDown() override { screenCheckConfig() = m_saved; }

    std::shared_ptr<ui::Label> label(
        const std::string& text, const Rect& frame, const std::shared_ptr<ui::View>& parent)
    {
        auto made = ui::Label::create(frame);
        made->setFont(ui::Font::systemFont(17));
        made->setText(text);
        parent->addSubview(made);
        return made;
    }

    // The findings of the rule the list does not allow on the screen.
    std::vector<ScreenFinding> unallowed(
        const std::string& rule, const ScreenCheckAllowList& list, const CheckedScreen& screen)
    {
        // gtest builds the streamed message only when the expectation fails, so front() runs only
        // when the list holds an error. A list that parsed with errors is reported here, before
        // its findings are compared.
        EXPECT_TRUE(list.errors().empty()) << list.errors().front();
        auto findings = unallowedFindings(*m_root, screen, list);
        // Other rules raised on the same screen, such as text-fits, must not count against the
        // rule under test.
        std::erase_if(findings, [&](const ScreenFinding& finding) { return finding.rule != rule; });
        return findings;
    }

    ScreenCheckConfig m_saved;
    std::shared_ptr<ui::View> m_root;
};

TEST_F(ScreenCheckAllowListTest, AStateLineAllowsItsFindingOnEveryPictureOfThatStateAndOnNoOther)
{
    auto bar = label("Chapter 3", { { 20, 440 }, { 200, 21 } }, m_root);
    bar->setTextColor(Color::fromWhite(0.8));
    // Fields are split on '|': rule, then screen, then view path, then reason. A screen field
    // starting with "state:" lists facts rather than a picture name.
    auto list = ScreenCheckAllowList::parse("contrast | state: scroll-mode, bars-shown | Label \"Chapter 3\" "
                                            "| the bar's grey while scrolled text runs under it\n");
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_TRUE(list.entries().front().screen.empty()) << "a state names no picture";
    struct Case {
        const char* name;
        CheckedScreen screen;
        bool allowed;
    };
    // A screen matches when its facts include every listed fact, in any order and with extra facts
    // allowed. Missing one fact does not match, and neither does a picture merely named like the
    // state text.
    const std::vector<Case> cases {
        { "the journey that made the line",
            { "TheBarsComeInOverAScrolledPage-scrolled-bars-in", { "scroll-mode", "bars-shown" } }, true },
        { "another journey reaching the state",
            { "ChapterPlace-after-turn", { "bars-shown", "scroll-mode" } }, true },
        { "the state with more facts besides",
            { "Search-first-hit", { "bars-shown", "scroll-mode", "search-previous-dimmed" } }, true },
        { "scroll mode with the bars away",
            { "TheBarsComeInOverAScrolledPage-scrolled-bars-in", { "scroll-mode" } }, false },
        { "pages with the bars in", { "PagesTurn-bars-in", { "bars-shown" } }, false },
        { "a picture named as the state, with no state", "state: scroll-mode, bars-shown", false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        EXPECT_EQ(unallowed("contrast", list, check.screen).empty(), check.allowed);
        // screenPasses with the list must agree with unallowed for every case.
        EXPECT_EQ(static_cast<bool>(screenPasses(*m_root, check.screen, list)), check.allowed);
    }
    // "state: ," yields no fact, so the line is refused into errors() and adds no entry.
    auto refused = ScreenCheckAllowList::parse("contrast | state: , | Label \"Chapter 3\" | a grey\n");
    EXPECT_TRUE(refused.entries().empty());
    EXPECT_EQ(refused.errors().size(), 1u) << "a state line naming no fact would allow every screen";
    // A picture-name line keeps matching names as before.
    auto named = ScreenCheckAllowList::parse("contrast | scrolled | Label \"Chapter 3\" | a grey\n");
    EXPECT_TRUE(unallowed("contrast", named, "Bars-scrolled-bars-in").empty());
    EXPECT_FALSE(
        unallowed("contrast", named, CheckedScreen("Bars-paged", { "scroll-mode", "bars-shown" })).empty());
}

// A row holding a glyph in its own colour beside its title and page: a line naming the
// glyph allows it and not the row's other labels, whichever row it is.
TEST_F(ScreenCheckAllowListTest, AStarInTheViewsStandsForAnyRunSoALineNamesOneLabelOfEveryRow)
{
    // Two rows at y 0 and 60, each a cell with identifier bookMarkCell0-<row>, a content view, and
    // a pale blue glyph "p" that the contrast rule finds on white.
    for (int row = 0; row < 2; ++row) {
        auto cell = ui::View::create({ { 0, 60.0 * row }, { 320, 60 } });
        cell->setAccessibilityIdentifier("bookMarkCell0-" + std::to_string(row));
        m_root->addSubview(cell);
        auto content = ui::View::create(cell->bounds());
        cell->addSubview(content);
        label("p", { { 280, 20 }, { 20, 20 } }, content)->setTextColor(Color::fromRGB255(0xA0, 0xD0, 0xF0));
    }
    // "bookMarkCell*" matches both rows' identifiers, and "> View > Label" walks through the
    // content view to the glyph. The empty screen field still lets the line apply on the screen
    // named "contents".
    auto line = "contrast | | View#bookMarkCell* > View > Label \"p\" | the glyph in the side tab's colour\n";
    auto list = ScreenCheckAllowList::parse(line);
    EXPECT_TRUE(unallowed("contrast", list, "contents").empty()) << "the glyph of every row";

    // A pale title in the first row's content view shares the glyph's path up to the label's text.
    // Since its text differs, it must be the one finding left.
    auto title = label(
        "Rain and rivers", { { 20, 20 }, { 200, 20 } }, m_root->subviews().front()->subviews().front());
    title->setTextColor(Color::fromWhite(0.85));
    auto left = unallowed("contrast", list, "contents");
    ASSERT_EQ(left.size(), 1u) << "the row's title is not its glyph";
    EXPECT_NE(left.front().views.find("Label \"Rain and rivers\""), std::string::npos)
        << left.front().description();
    // A path of only a star names no view and is refused.
    EXPECT_EQ(ScreenCheckAllowList::parse("contrast | | * | any grey\n").errors().size(), 1u)
        << "a line of stars alone names no view";
}

// A page of painted words, five lines of them, with a marker (a note's icon) on it that
// marks the first line's first two words, as the product tells the check.
class MarkedTextTest : public ScreenCheckAllowListTest {
public:
    // Five lines of words at a 24 pt pitch (y 10, 34, 58, 82, 106), four 60 pt words per line at x
    // 20, 84, 148 and 212. They are reported as black on white on m_page.
    void SetUp() override
    {
        ScreenCheckAllowListTest::SetUp();
        m_page = ui::View::create(m_root->bounds());
        m_page->setBackgroundColor(Color::white());
        m_root->addSubview(m_page);
        for (int line = 0; line < 5; ++line) {
            double y = 10 + 24.0 * line;
            m_words.push_back({ { { 20, y }, { 60, 20 } }, "Rain" });
            m_words.push_back({ { { 84, y }, { 60, 20 } }, "fell" });
            m_words.push_back({ { { 148, y }, { 60, 20 } }, "on" });
            m_words.push_back({ { { 212, y }, { 60, 20 } }, "rivers" });
        }
        screenCheckConfig().paintedText = [this](const ui::View&) {
            return std::vector<PaintedWords> { { m_page.get(), m_words, Color::black(), Color::white() } };
        };
        screenCheckConfig().markedText = [this](const ui::View& view, const ui::View&) {
            // The rect spans x 20..144 and y 10..30, covering "Rain" (20..80) and "fell" (84..144)
            // of the first line. It is returned only for the current marker and only while m_marks
            // is set.
            return m_marks && &view == m_marker.get() ? std::vector<Rect> { { { 20, 10 }, { 124, 20 } } }
                                                      : std::vector<Rect> {};
        };
    }

    std::shared_ptr<ui::View> m_page;
    std::vector<PaintedWords::Word> m_words;
    std::shared_ptr<ui::Label> m_marker;
    bool m_marks = true;
};

TEST_F(MarkedTextTest, AMarkerOverTheWordsIsAllowedOnlyWithinItsStatedDistanceOfTheTextItMarks)
{
    // The "within 24 pt of its text" clause is split off the view path into withinOfMarkedText,
    // leaving only the label part in views.
    auto list = ScreenCheckAllowList::parse("over-text | | Label#noteIcon \"V\" within 24 pt of its text | a "
                                            "40-point icon stands just after its note's words\n");
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries().front().views, "Label#noteIcon \"V\"");
    EXPECT_EQ(list.entries().front().withinOfMarkedText, 24.0);
    struct Case {
        const char* name;
        Rect icon;
        bool marks;
        bool allowed;
    };
    // Against the marked rect (x 20..144, y 10..30), a 40 pt icon at (148,10) starts 4 pt after
    // it. At (148,34) it starts 4 pt below it. At (148,82) it starts 52 pt below, and at (260,10)
    // it starts 116 pt to the right, both beyond 24.
    const std::vector<Case> cases {
        { "just after its words, over the words after them and the line below", { { 148, 10 }, { 40, 40 } },
            true, true },
        { "a line below its words", { { 148, 34 }, { 40, 40 } }, true, true },
        { "three lines below its words", { { 148, 82 }, { 40, 40 } }, true, false },
        { "on its line, across the page from its words", { { 260, 10 }, { 40, 40 } }, true, false },
        { "just after words, marking none the check is told of", { { 148, 10 }, { 40, 40 } }, false, false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // Only one noteIcon may exist per case; otherwise an earlier marker would still hide
        // words.
        if (m_marker)
            m_marker->removeFromSuperview();
        m_marker = label("V", check.icon, m_page);
        m_marker->setAccessibilityIdentifier("noteIcon");
        m_marks = check.marks;
        auto findings = unallowed("over-text", list, "page");
        EXPECT_EQ(findings.empty(), check.allowed)
            << (findings.empty() ? "" : findings.front().description());
        // A finding carries fromMarkedText only when the hook told the check of marked text for
        // that marker.
        if (!findings.empty())
            EXPECT_EQ(findings.front().fromMarkedText.has_value(), check.marks);
    }
    // The distance clause is accepted only on over-text lines; on a contrast line it is an error.
    EXPECT_EQ(
        ScreenCheckAllowList::parse("contrast | | Label#noteIcon within 24 pt of its text | its colour\n")
            .errors()
            .size(),
        1u)
        << "the distance bounds what a marker hides, not another rule";
}

} // namespace
} // namespace uitest
