// Clearing answers and drawings: the confirmation, the store's submitted flag by class
// association, teacher review's page and book clearing, the clear-all and read-aloud items,
// and the reset dialog.

#include "annotations/pen/PenTestSupport.h"

#include "LectoroSDKWithReader/annotations/pen/ResetAllViewController.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace lectoro::pentest {
namespace {

// Fixture that adds two bars on top of PenRoadTest. The bottom bar holds a clear-all item and a
// read-aloud item. The vertical pen bar holds a second clear-all item, so the tests can check that
// status updates reach both bars.
class ClearAnswersTests : public PenRoadTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the inherited m_context and m_penHost are in place before
        // the bars are hung on them.
        PenRoadTest::SetUp();
        m_bottomBar = PlayerActionBar::create();
        // This is the item clearItemAlpha reads; the read-aloud item added next is found later
        // through getAudioButtonForPlayer.
        m_bottomBar->addActionBarItem(PlayerActionBarItem::createWithLabel(PlayerItemClearAllFIBs, "C"), 40, 0, true);
        m_bottomBar->addActionBarItem(PlayerActionBarItem::createWithLabel(PlayerItemReadAloud, "R"), 40, 0, true);
        // Handing the bar to the context is how the clearing calls below reach these items; the
        // tests only read the items' alpha afterwards.
        m_context.playerBottomActionBarView = m_bottomBar;
        m_penHost.verticalBar = PlayerActionBar::create();
        // The vertical bar carries its own clear-all item, so each status check can compare both
        // bars for the same case.
        m_penHost.verticalBar->addActionBarItem(PlayerActionBarItem::createWithLabel(PlayerItemClearAllFIBs, "C"), 40, 0, true);
    }

    // An answer on page 10 ("iv"), handed in or not.
    void answer(int64_t linkID, bool submitted)
    {
        // Each answer is keyed by its link ID, so two calls with different IDs give two distinct
        // records on the same page and folio.
        auto record = std::make_shared<SDKFIBVO>();
        record->localID = "fib" + std::to_string(linkID);
        record->linkID = linkID;
        record->text = "42";
        record->pageIdentifier = "10";
        record->displayNum = "iv";
        record->isSubmitted = submitted;
        // The availability queries below pass back the same page, folio, text and numeric
        // argument, so they find exactly this record.
        ASSERT_TRUE(m_store->saveFIB(record, "42", 5000000000).ok());
    }

    // Opacity of the bottom bar's clear-all item: in these tests 0.5 means dimmed and 1.0 means
    // active.
    double clearItemAlpha() { return ClearAnswersRoad::getClearAllFIBsButtonForPlayer(*m_bottomBar)->alpha(); }

    // Kept so helpers and tests can reach the bottom bar after setup has handed it to the context.
    std::shared_ptr<PlayerActionBar> m_bottomBar;
};

// NO keeps the answer. YES removes it and redraws the markup layer of each visible page, then dims
// the clear item because nothing is left.
TEST_F(ClearAnswersTests, NoClearsNothingAndYesClearsTheVisiblePagesRedrawingEachWithItsOwnFolio)
{
    answer(1, false);
    clearing().didTapOnClearAllFIBs();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    // The first alert action, NO, is checked for a black title.
    EXPECT_EQ(alert->actions().at(0)->titleTextColor(), std::optional<ui::Color>(ui::Color::black()));
    ASSERT_TRUE(uitest::tapAction("NO"));
    // Lets the alert dismiss and its handler run before the store is inspected.
    uitest::completePresentations();
    EXPECT_TRUE(m_store->isFIBsAvailableOnPageID("10", "iv", "42", 5000000000, true));

    clearing().didTapOnClearAllFIBs();
    ASSERT_TRUE(uitest::tapAction("YES"));
    uitest::completePresentations();
    EXPECT_FALSE(m_store->isFIBsAvailableOnPageID("10", "iv", "42", 5000000000, true));
    std::vector<std::string> markups;
    // rfind with position 0 is a prefix test, so only layers whose names begin with "markups:" are
    // kept.
    for (const auto& layer : m_penHost.overlays.layers) {
        if (layer.rfind("markups:", 0) == 0)
            markups.push_back(layer);
    }
    // Pages 10 and 11 are both redrawn, each with its own folio ("iv" and "v"), not with page 10's
    // folio reused.
    EXPECT_EQ(markups, std::vector<std::string>({ "markups:10/iv", "markups:11/v" }));
    EXPECT_DOUBLE_EQ(clearItemAlpha(), 0.5);
}

// With a class association, only answers not yet handed in count as clearable.
TEST_F(ClearAnswersTests, AClassAssociationAsksForAnswersNotYetHandedIn)
{
    // Only a handed-in answer: with a class there is nothing left to clear.
    answer(1, true);
    // One row per association state, paired with the opacity both clear items should end at.
    struct Case {
        bool classAssociation;
        double alpha;
    };
    // The single answer is submitted. With a class it does not count, so the items dim to 0.5;
    // without a class it counts, so they stay at 1.0.
    for (const auto& c : { Case { true, 0.5 }, Case { false, 1.0 } }) {
        m_context.hasClassAssociation = c.classAssociation;
        // submittedFlag is always the negation of the class association: true without a class,
        // false with one.
        EXPECT_EQ(clearing().submittedFlag(), !c.classAssociation);
        clearing().updateClearAllFIBsButtonStatus();
        EXPECT_DOUBLE_EQ(clearItemAlpha(), c.alpha) << c.classAssociation;
        auto vertical = ClearAnswersRoad::getClearAllFIBsButtonForPlayer(*m_penHost.verticalBar);
        EXPECT_DOUBLE_EQ(vertical->alpha(), c.alpha) << c.classAssociation;
        // The vertical item is enabled exactly when it is fully opaque, so dimming also blocks
        // taps.
        EXPECT_EQ(vertical->isEnabled(), c.alpha == 1.0);
    }
    // Clearing with a class leaves the handed-in answer alone.
    m_context.hasClassAssociation = true;
    // Clearing with a class goes by the same rule, so the handed-in answer survives.
    clearing().clearAllFIBs();
    EXPECT_TRUE(m_store->isFIBsAvailableOnPageID("10", "iv", "42", 5000000000, true));
}

// After switching to a reflowable book, neither clearing nor the status update touches the page
// answer, and the item keeps its starting opacity of 1.0.
TEST_F(ClearAnswersTests, AReflowableBookHasNothingToClear)
{
    answer(1, false);
    useReflowableBook();
    clearing().clearAllFIBs();
    clearing().updateClearAllFIBsButtonStatus();
    EXPECT_TRUE(m_store->isFIBsAvailableOnPageID("10", "iv", "42", 5000000000, true));
    EXPECT_DOUBLE_EQ(clearItemAlpha(), 1.0);
}

TEST_F(ClearAnswersTests, TheReadAloudItemFollowsTheVisibleChaptersAndAStrayIndexHasNoChapter)
{
    // Builds two chapters: file index 0 without audio sync and file index 1 with it.
    auto epub = std::make_shared<EPUBBookVO>();
    for (bool supported : { false, true }) {
        auto chapter = std::make_shared<EPUBChapterVO>();
        // fileIndex equals the chapter's position in the list, so a page index maps straight to a
        // chapter.
        chapter->fileIndex = static_cast<int64_t>(epub->chapters.size());
        chapter->isAudioSyncSupported = supported;
        epub->chapters.push_back(chapter);
    }
    m_context.currentBook = epub;
    auto item = ClearAnswersRoad::getAudioButtonForPlayer(*m_bottomBar);
    struct Case {
        std::vector<int64_t> pages;
        double alpha;
    };
    // {0} dims because chapter 0 has no sync. {0,1} lights because one visible chapter has it. {7}
    // has no chapter and dims. {-1,1} skips the stray -1 and lights from chapter 1. No pages at
    // all dims.
    const Case cases[] = {
        { { 0 }, 0.5 },
        { { 0, 1 }, 1.0 },
        { { 7 }, 0.5 },
        { { -1, 1 }, 1.0 },
        { {}, 0.5 },
    };
    for (const auto& c : cases) {
        std::vector<RendererPage> pages;
        for (auto index : c.pages)
            pages.push_back(page(index, std::to_string(index)));
        // The visible pages are replaced before each status update, so no case sees the previous
        // case's pages.
        m_renderer->setActivePages(pages);
        clearing().changeAudioButtonStatus();
        // The page count in the message identifies which case failed.
        EXPECT_DOUBLE_EQ(item->alpha(), c.alpha) << c.pages.size();
        EXPECT_EQ(item->isEnabled(), c.alpha == 1.0);
    }
}

// In teacher review, clearing goes to the learner panel page by page in visible order, not to the
// reader's own store.
TEST_F(ClearAnswersTests, TeacherReviewClearsThroughTheLearnerPanel)
{
    RecordingReviewPanel panel;
    m_penHost.panel = &panel;
    openPen();
    // The mode is switched after openPen, because opening sets the pen-tool mode itself.
    m_context.activeMode = ReaderActiveModeTeacherReview;

    clearing().clearAllFIBs();
    // For each page, the answers are cleared first and then the fill-ins and drop-downs are
    // redrawn, before the next page starts.
    EXPECT_EQ(panel.calls, std::vector<std::string>({ "clearFIBs:10", "drawFIB:10", "drawDropDown:10", "clearFIBs:11",
                               "drawFIB:11", "drawDropDown:11" }));
    panel.calls.clear();
    // With the panel's annotationEnabled off, clearAllPenDrawings yields one clearPen call per
    // visible page.
    panel.annotationEnabled = false;
    clearing().clearAllPenDrawings();
    EXPECT_EQ(panel.calls, std::vector<std::string>({ "clearPen:10", "clearPen:11" }));
    panel.calls.clear();
    // Whole-book pen clearing makes a single clearAllPen call, then redraws each visible page.
    clearing().clearAllPagePenDrawings();
    EXPECT_EQ(panel.calls, std::vector<std::string>({ "clearAllPen", "drawPen:10", "drawPen:11" }));

    // The pen bar's delete item stands for clearing in review.
    auto remove = penItem(PlayerItemPenDeleteSelection);
    // In review the delete item is lit only when the panel reports something available and at
    // least one page is visible; emptying the pages dims it again.
    panel.available = true;
    clearing().updateClearAllFIBsButtonStatus();
    EXPECT_DOUBLE_EQ(remove->alpha(), 1.0);
    m_renderer->setActivePages({});
    clearing().updateClearAllFIBsButtonStatus();
    EXPECT_DOUBLE_EQ(remove->alpha(), 0.5);

    // Outside review the learner's book is not touched.
    panel.calls.clear();
    // In pen-tool mode clearAllPageFIBs makes no panel call at all.
    m_context.activeMode = ReaderActiveModePenTool;
    clearing().clearAllPageFIBs();
    EXPECT_TRUE(panel.calls.empty());
}

// Fixture that presents the reset dialog and records each callback as "current", "all" or "cancel"
// in order.
class ResetAllDialogTests : public PenRoadTest {
protected:
    std::shared_ptr<ResetAllViewController> present()
    {
        auto dialog = ResetAllViewController::create();
        // OK passes whether the current-page option is chosen; the lambda turns that into the
        // string recorded in choices.
        dialog->setOkButtonAction([this](bool current) { choices.push_back(current ? "current" : "all"); });
        dialog->setCancelButtonAction([this] { choices.push_back("cancel"); });
        auto navigation = ui::NavigationController::create(dialog);
        // The dialog is wrapped in a navigation controller with its bar hidden and presented on
        // the host's controller.
        navigation->setNavigationBarHidden(true);
        m_penHost.controller->presentViewController(navigation, true);
        uitest::completePresentations();
        // Loads the dialog's views, so its buttons and radio icons exist before the test reaches
        // them.
        dialog->view();
        return dialog;
    }
    std::vector<std::string> choices;
};

TEST_F(ResetAllDialogTests, OkWithoutAChoiceReportsTheCurrentPageAndTheOtherOptionReportsAllPages)
{
    auto dialog = present();
    // On opening, the current-page option is selected and the all-pages option is not.
    EXPECT_EQ(dialog->currentPageRadioIcon()->text(), RADIO_SELECT);
    EXPECT_EQ(dialog->allPageRadioIcon()->text(), RADIO_UNSELECT);
    ASSERT_TRUE(uitest::tap(*dialog->okButton()));
    uitest::completePresentations();
    // OK dismisses the dialog, leaving nothing presented.
    EXPECT_FALSE(m_penHost.controller->presentedViewController());

    dialog = present();
    // The tap lands on the half of the option row that holds the icon; that selects all pages and
    // turns the current-page flag off.
    ASSERT_TRUE(uitest::tap(*dialog->allPageRadioIcon()->superview()));
    EXPECT_EQ(dialog->allPageRadioIcon()->text(), RADIO_SELECT);
    EXPECT_FALSE(dialog->isEnableCurrentPage());
    ASSERT_TRUE(uitest::tap(*dialog->okButton()));
    uitest::completePresentations();

    dialog = present();
    ASSERT_TRUE(uitest::tap(*dialog->cancelButton()));
    uitest::completePresentations();
    // The three presentations report, in order, the default choice, the switched choice and the
    // cancel.
    EXPECT_EQ(choices, std::vector<std::string>({ "current", "all", "cancel" }));
}

// The card and its parts are sized per idiom. Worked through for the phone: the option row's
// bottom is at 220 - 50 - 10 = 160, each half is (300 - 40) / 2 = 130 wide, and the words take 130
// - 25 = 105.
TEST_F(ResetAllDialogTests, TheCardTakesTheDevicesSizes)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        ui::Size card;
        double corner;
        double buttonHeight;
        double rowHeight;
        double radioWidth;
    };
    for (const auto& c : { Case { ui::UserInterfaceIdiom::Phone, { 300, 220 }, 5.0, 50, 40, 25 },
             Case { ui::UserInterfaceIdiom::Pad, { 400, 300 }, 8.0, 70, 50, 30 } }) {
        // The idiom is set before the dialog is created, so the dialog builds with that device's
        // sizes.
        ui::Environment::current().setIdiom(c.idiom);
        auto dialog = ResetAllViewController::create();
        auto root = dialog->view();
        // Forces layout so the frames read below hold their final values.
        root->layoutIfNeeded();
        auto card = dialog->mainView();
        EXPECT_EQ(card->frame().size, c.card);
        EXPECT_DOUBLE_EQ(card->frame().midX(), root->bounds().midX());
        EXPECT_DOUBLE_EQ(card->layer()->cornerRadius(), c.corner);
        EXPECT_DOUBLE_EQ(dialog->okButton()->frame().size.height, c.buttonHeight);
        // The OK button takes half the card's width, leaving the other half beside it.
        EXPECT_DOUBLE_EQ(dialog->okButton()->frame().size.width, c.card.width / 2);
        EXPECT_DOUBLE_EQ(dialog->optionRow()->frame().size.height, c.rowHeight);
        EXPECT_DOUBLE_EQ(dialog->optionRow()->frame().maxY(), c.card.height - c.buttonHeight - 10);
        EXPECT_EQ(dialog->titleLabel()->text(), "Reset all");
        // Each half of the option row: its radio glyph at the leading edge, its words beside it.
        for (const auto& radio : { dialog->currentPageRadioIcon(), dialog->allPageRadioIcon() }) {
            auto half = radio->superview();
            EXPECT_DOUBLE_EQ(half->frame().size.width, (c.card.width - 40) / 2);
            EXPECT_EQ(radio->frame(), (ui::Rect { { 0, 0 }, { c.radioWidth, c.rowHeight } }));
            // The words are the half's last subview; they start where the radio glyph ends and
            // fill the remaining width.
            auto words = half->subviews().back();
            EXPECT_EQ(words->frame(),
                (ui::Rect { { c.radioWidth, 0 }, { half->frame().size.width - c.radioWidth, c.rowHeight } }));
        }
    }
}

} // namespace
} // namespace lectoro::pentest
