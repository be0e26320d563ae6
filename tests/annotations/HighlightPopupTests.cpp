// The highlight pop-up as the reader builds it: items, tags, accessibility, marks, the
// dimmed delete tool and what each tap reports.

#include "AnnotationsTestSupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/StackView.h"

namespace lectoro::annotationstest {
namespace {

// Each test sets the fixture's settings, context or colours first and then calls popup(), so the
// pop-up is built from that state. The helpers find items and buttons by their place in the view
// tree and by tag, the way a user or accessibility tool would meet them.
class HighlightPopupTests : public AnnotationsTest {
protected:
    // initializeHighlight() runs before the view is read, so settings changed earlier in a test
    // are applied to the pop-up that is returned.
    std::shared_ptr<HighlightView> popup()
    {
        road().initializeHighlight();
        return road().highlightView();
    }
    // Every arranged subview of the tool stack is cast to HighLightToolView. A subview of any
    // other kind would show up as a null entry, not be skipped.
    static std::vector<std::shared_ptr<HighLightToolView>> items(const HighlightView& view)
    {
        std::vector<std::shared_ptr<HighLightToolView>> found;
        for (const auto& item : view.horizontalStackForHighLightTools()->arrangedSubviews())
            found.push_back(std::dynamic_pointer_cast<HighLightToolView>(item));
        return found;
    }
    // An item's button is its second subview. at(1) throws when an item has fewer than two
    // subviews.
    static std::shared_ptr<ui::Button> button(const HighLightToolView& item)
    {
        return std::dynamic_pointer_cast<ui::Button>(item.subviews().at(1));
    }
    // Items are matched on tag equal to the enum value, not on position. A hidden tool gives null,
    // and callers dereference that null without checking.
    static std::shared_ptr<HighLightToolView> tool(const HighlightView& view, HighlightItemType type)
    {
        for (const auto& item : items(view)) {
            if (item->tag() == static_cast<int>(type))
                return item;
        }
        return nullptr;
    }
    // An item counts as marked when its border layer has any colour other than clear. One red
    // border among ten items gives 1.
    static size_t markedSwatches(const HighlightView& view)
    {
        size_t marked = 0;
        // The negated comparison is a bool, so each item adds 0 or 1.
        for (const auto& item : items(view))
            marked += !(item->borderView()->layer()->borderColor() == ui::Color::clear());
        return marked;
    }
};

// With allTools() the pop-up has ten items. Button tags follow position: the sixth item's button
// has tag 105.
TEST_F(HighlightPopupTests, ItemsAreTaggedByPositionAndToolsAnnouncedByKind)
{
    allTools();
    auto view = popup();
    auto all = items(*view);
    ASSERT_EQ(all.size(), 10u);
    for (size_t index = 0; index < all.size(); ++index)
        EXPECT_EQ(button(*all[index])->tag(), 100 + static_cast<int>(index));

    // The labels are checked after resetHighlightView(). The first five items' labels end in their
    // 1-based place, so index 2 must end in " 3".
    view->resetHighlightView();
    for (size_t index = 0; index < 5; ++index) {
        auto colourButton = button(*all[index]);
        EXPECT_EQ(colourButton->accessibilityIdentifier(), "ReaderHighlightPopUpColor");
        EXPECT_TRUE(colourButton->accessibilityLabel().ends_with(" " + std::to_string(index + 1)))
            << colourButton->accessibilityLabel();
    }
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Note))->accessibilityIdentifier(), "ReaderHighlightPopUpTextButton");
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Search))->accessibilityIdentifier(), "ReaderHighlightPopUpSearchButton");
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Delete))->accessibilityIdentifier(), "ReaderHighlightPopUpDeleteButton");
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Translation))->accessibilityIdentifier(), "highlight_Translation");
    EXPECT_EQ(button(*tool(*view, HighlightItemType::ImmersiveReader))->accessibilityIdentifier(),
        "highlight_Immersive_Reader");
}

// A host without a theme file gives no pop-up colour: the tools still stand on a panel,
// not straight over the page's text and buttons.
TEST_F(HighlightPopupTests, WithoutAThemeColourThePanelIsWhite)
{
    // This rests on the fixture's default theme having no pop-up background colour.
    ASSERT_FALSE(m_theme->highlight_popup_background());
    auto view = popup();
    EXPECT_EQ(view->contentView()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(view->backgroundColor(), ui::Color::clear());
}

// Each identifier follows the tool's kind, not its slot, so hiding search moves translation and
// delete without renaming them.
TEST_F(HighlightPopupTests, AHiddenToolDoesNotShiftAnotherToolsIdentifier)
{
    // Search off: translation sits where search would, and delete where translation would.
    m_settings->setIsContextualNoteEnabled(true);
    m_context.isGoogleTranslateEnabled = true;
    auto view = popup();
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Translation))->accessibilityIdentifier(), "highlight_Translation");
    EXPECT_EQ(button(*tool(*view, HighlightItemType::Delete))->accessibilityIdentifier(), "ReaderHighlightPopUpDeleteButton");
}

// "#0000AA" is not among the offered colours. No swatch is marked, delete stays fully opaque and
// tappable, and search reports the stored colour rather than an offered one.
TEST_F(HighlightPopupTests, AStoredColourNoLongerOfferedMarksNothingAndToolsReportIt)
{
    m_settings->setIsSearchEnabled(true);
    auto view = popup();
    auto record = std::make_shared<SDKHighlightVO>();
    record->backgroundColor = "#0000AA";
    view->setHighlightVO(record);
    view->resetHighlightView();

    EXPECT_EQ(markedSwatches(*view), 0u);
    auto deleteTool = tool(*view, HighlightItemType::Delete);
    EXPECT_EQ(deleteTool->iconLabel()->alpha(), 1.0);
    EXPECT_TRUE(deleteTool->isUserInteractionEnabled());
    std::string reported;
    view->setHighLightToolActions([&](const std::shared_ptr<HighLightToolView>&, const std::string& colour) { reported = colour; });
    ASSERT_TRUE(button(*tool(*view, HighlightItemType::Search))->simulateTap());
    EXPECT_EQ(reported, "#0000AA");
}

// With no record set, delete is drawn at 0.6 alpha and refuses the tap. A tool tap reports the
// first offered colour, "#A1".
TEST_F(HighlightPopupTests, FreshTextDimsDeleteAndToolsReportTheFirstColour)
{
    m_settings->setIsSearchEnabled(true);
    auto view = popup();
    view->resetHighlightView();
    auto deleteTool = tool(*view, HighlightItemType::Delete);
    EXPECT_EQ(deleteTool->iconLabel()->alpha(), 0.6);
    EXPECT_FALSE(button(*deleteTool)->simulateTap());

    std::string reported;
    view->setHighLightToolActions([&](const std::shared_ptr<HighLightToolView>&, const std::string& colour) { reported = colour; });
    ASSERT_TRUE(button(*tool(*view, HighlightItemType::Search))->simulateTap());
    EXPECT_EQ(reported, "#A1");
}

// Two taps on different swatches leave a single red mark on the last one, labelled "Selected". The
// renderer gets one "highlight" call per tap, and the second carries "#C3" as arguments 1 and 2
// and false as argument 3.
TEST_F(HighlightPopupTests, ASwatchTappedTwiceLeavesOneMarkHighlightsAndSendsTheLiveEvent)
{
    auto view = popup();
    view->resetHighlightView();
    auto all = items(*view);
    ASSERT_TRUE(button(*all[1])->simulateTap());
    ASSERT_TRUE(button(*all[2])->simulateTap());

    EXPECT_EQ(markedSwatches(*view), 1u);
    EXPECT_EQ(all[2]->borderView()->layer()->borderColor(), ui::Color::red());
    EXPECT_TRUE(button(*all[2])->accessibilityLabel().find("Selected") != std::string::npos);
    EXPECT_EQ(view->selectedColorStr(), "#C3");
    auto asked = m_renderer->callsNamed("highlight");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].arguments.at(1).asString(), "#C3");
    EXPECT_EQ(asked[1].arguments.at(2).asString(), "#C3");
    EXPECT_EQ(asked[1].arguments.at(3).asBool(), false);
    // Delete is enabled once a colour was chosen.
    EXPECT_TRUE(tool(*view, HighlightItemType::Delete)->isUserInteractionEnabled());

    // Each tap also sends one live analytics event, and the second event names the colour chosen
    // second.
    ASSERT_EQ(m_analytics->live.size(), 2u);
    EXPECT_EQ(m_analytics->live[1].name, "highlight_data_live");
    EXPECT_EQ(m_analytics->live[1].info["note_color"].asString(), "#C3");
}

// With no colours, only two tool items remain and the colour list is empty.
TEST_F(HighlightPopupTests, AThemeWithoutColoursGivesToolsOnly)
{
    setColours({});
    m_settings->setIsSearchEnabled(true);
    auto view = popup();
    view->resetHighlightView();
    ASSERT_EQ(items(*view).size(), 2u);
    EXPECT_TRUE(view->highlighColorsArray().empty());
    // The optional tells "never called" apart from "called with an empty string". The test expects
    // a call with "".
    std::optional<std::string> reported;
    view->setHighLightToolActions([&](const std::shared_ptr<HighLightToolView>&, const std::string& colour) { reported = colour; });
    ASSERT_TRUE(button(*tool(*view, HighlightItemType::Search))->simulateTap());
    EXPECT_EQ(reported, "");
}

// Two swatches share "#A1": only the first, index 0, gets the mark, so the count stays at 1.
TEST_F(HighlightPopupTests, TheSameColourTwiceMarksOnlyItsFirstSwatch)
{
    setColours({ "#A1", "#A1", "#B2" });
    auto view = popup();
    auto record = std::make_shared<SDKHighlightVO>();
    record->backgroundColor = "#A1";
    view->setHighlightVO(record);
    view->resetHighlightView();
    auto all = items(*view);
    EXPECT_FALSE(all[0]->borderView()->layer()->borderColor() == ui::Color::clear());
    EXPECT_EQ(markedSwatches(*view), 1u);
}

// A new item starts with empty frames. Only the last height given counts: at 25 the icon is 25 by
// 25 with radius 12.5, and the border view is 39 by 39 (25 + 14) with radius 19.5. Both radii are
// half of the side.
TEST(HighLightToolViewTests, SizesAsASwatchOfTheLastHeight)
{
    auto item = HighLightToolView::create();
    EXPECT_EQ(item->frame(), ui::Rect());
    EXPECT_EQ(item->contentView()->frame(), ui::Rect());
    item->resetViewForColorPalletWithColorHeight(22);
    item->resetViewForColorPalletWithColorHeight(25);
    EXPECT_EQ(item->widthConstraintOfIcon()->constant(), 25);
    EXPECT_EQ(item->heightConstraintOfIcon()->constant(), 25);
    EXPECT_EQ(item->iconLabel()->layer()->cornerRadius(), 12.5);
    EXPECT_EQ(item->widthConstraintOfBorderView()->constant(), 39);
    EXPECT_EQ(item->heightConstraintOfBorderView()->constant(), 39);
    EXPECT_EQ(item->borderView()->layer()->cornerRadius(), 19.5);
}

} // namespace
} // namespace lectoro::annotationstest
