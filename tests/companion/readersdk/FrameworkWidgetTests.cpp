/*
 * Drives the reader's widgets as a user would, with taps, text, keys and button actions, and
 * checks what they report. Every widget sends its reports to one recording delegate, which turns
 * each report into a line of a log, and each test compares that log with the expected lines in
 * order. Before each test the fixture sets a 768 by 1024 portrait screen. openSample opens the
 * sample page book in a renderer sized to that screen, and the tests use the renderer to place
 * views on pages and to check their superviews and frames. fillInLink builds a fill-in link whose
 * fixed values the answer-field test checks again.
 */
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkController.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "LectoroSDKWithReader/readersdk/widgets/EquationEditorKeyboardViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/HighlightActionView.h"
#include "LectoroSDKWithReader/readersdk/widgets/LinkDropDownViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/readersdk/widgets/StickyNoteController.h"
#include "companion/books/PageBookMarkups.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/ScreenCheck.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

using namespace lectoro;

namespace {

using Lines = std::vector<std::string>;

// One delegate for every widget: each report becomes a line of the log.
class RecordingWidgetDelegate : public HighlightActionViewDelegate,
                                public BookMarkViewDelegate,
                                public BookmarkControllerDelegate,
                                public StickyNoteControllerDelegate,
                                public MVFIBDelegate,
                                public FIBMathEquationViewDelegate,
                                public LinkDropDownViewControllerDelegate,
                                public GlossaryViewControllerDelegate,
                                public EquationEditorKeyboardViewControllerDelegate {
public:
    // Each override appends one line, a report name plus its details joined by colons, so the log
    // keeps the order in which reports came.
    void didHighlightClosed() override { log.push_back("highlightClosed"); }
    void didTapOnBookMark(BookMarkView& view) override
    {
        log.push_back("bookmarkTap:" + std::to_string(view.pageNumber()));
    }
    void didBookmarkCompleteWithBookmarkVO(std::shared_ptr<SDKBookmarkVO> record) override
    {
        // The status is written as a number, so the expected lines read it as 1 when a bookmark is
        // made and 3 when it is deleted.
        log.push_back("bookmark:" + record->title + ":" + std::to_string(record->status));
    }
    void didTapOnStickNoteController(StickyNoteController&, const ui::Point& point) override
    {
        // The coordinates are cut to whole numbers: a tap at (120, 340) logs "sticky:120,340".
        log.push_back("sticky:" + std::to_string(static_cast<int>(point.x)) + ","
            + std::to_string(static_cast<int>(point.y)));
    }
    void didUpdateSDKFIBVO(std::shared_ptr<SDKFIBVO> fib) override
    {
        log.push_back("fib:" + fib->text + ":" + std::to_string(fib->status));
        // The record itself is kept so a test can change it, for example its ugcID or status,
        // after the report.
        fibs.push_back(fib);
    }
    void didSelectSubmittedFIB(
        std::shared_ptr<SDKFIBVO> fib, std::shared_ptr<PXLinkVO>, std::shared_ptr<ui::View>) override
    {
        log.push_back("submittedFib:" + fib->text);
    }
    // This answer comes from allowEditing, so a test can make the delegate refuse an edit.
    bool shouldAllowEditingForLinkVO(std::shared_ptr<PXLinkVO>) override { return allowEditing; }
    void showEquationEditorKeyboardForLink(std::shared_ptr<PXLinkVO>, std::shared_ptr<SDKFIBVO>) override
    {
        log.push_back("equationKeyboard");
    }
    void didSelectSubmittedEquation(
        FIBMathEquationView&, std::shared_ptr<PXLinkVO>, std::shared_ptr<ui::View>) override
    {
        log.push_back("submittedEquation");
    }
    void didSelectDropDownItemWithText(const std::string& text, std::shared_ptr<MarkupView> box) override
    {
        // With no box, 0 is logged in place of the link id.
        log.push_back("dropDown:" + text + ":" + std::to_string(box ? box->linkID : 0));
    }
    void didSelectActionToCloseDropDown() override { log.push_back("dropDownClosed"); }
    void didSelectGlossaryItemWithType(int64_t kind, const std::string& path) override
    {
        log.push_back("glossary:" + std::to_string(kind) + ":" + path);
    }
    void changeEquationKeyboardToNormalForLink(
        std::shared_ptr<PXLinkVO>, std::shared_ptr<SDKFIBVO>, const std::string& text) override
    {
        log.push_back("normalKeyboard:" + text);
    }
    void saveEquationEditorForLink(
        std::shared_ptr<PXLinkVO>, std::shared_ptr<SDKFIBVO>, const std::string& text) override
    {
        log.push_back("saveEquation:" + text);
    }
    void closeEquationEditor() override { log.push_back("closeEquation"); }

    Lines log;
    // Starts true, so editing is allowed until a test turns it off.
    bool allowEditing = true;
    std::vector<std::shared_ptr<SDKFIBVO>> fibs;
};

class FrameworkWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen is set before any widget or renderer is made, so their layout uses 768 by
        // 1024 in portrait.
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }

    std::shared_ptr<companion::BookRenderer> openSample()
    {
        auto renderer = companion::BookRenderer::create(
            std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", {});
        renderer->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
        // Running the main loop until it is idle lets the renderer's queued work finish before the
        // test uses the pages.
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }

    static std::shared_ptr<PXLinkVO> fillInLink()
    {
        auto link = std::make_shared<PXLinkVO>();
        // 1051 comes back as the field's tag and record linkID, "105" as pageIdentifier, "3" as
        // displayNum, and the rect as the field's frame.
        link->linkID = 1051;
        link->linkType = 5;
        link->pageID = "105";
        link->folioNumber = "3";
        link->boxTansformedRect = { { 200, 300 }, { 160, 36 } };
        return link;
    }

    uitest::UIScope scope;
    // The fixture is made anew for each test, so each test starts with an empty log and
    // allowEditing set to true.
    std::shared_ptr<RecordingWidgetDelegate> delegate = std::make_shared<RecordingWidgetDelegate>();
};

TEST_F(FrameworkWidgetTest, TheHighlightPopUpKnowsItsHighlightAndClosesOnATapBeside)
{
    auto renderer = openSample();
    renderer->navigateToPageNumber("103");
    auto popup = HighlightActionView::create({ { 0, 0 }, { 300, 44 } });
    popup->setDelegate(delegate);
    renderer->setHighlightView(popup);

    ASSERT_TRUE(renderer->selectWords(103, 3, 5));
    ASSERT_TRUE(renderer->openHighlightView(popup, 103, renderer->selection()->rectInView.origin));
    // No highlight lies under the first selection yet, so the pop-up holds no highlight record.
    EXPECT_FALSE(popup->highlightVO()) << "fresh text";
    renderer->highlight(popup, "#FFFF00", "#FFFF00", false);
    // The test takes the first highlight of page 103's overlay to be the one just made.
    auto highlight = renderer->overlayForPage(103).highlights.at(0);

    // This selection lies inside the first one, so the pop-up is opened on the highlight made
    // there.
    ASSERT_TRUE(renderer->selectWords(103, 4, 4));
    ASSERT_TRUE(renderer->openHighlightView(popup, 103, renderer->selection()->rectInView.origin));
    EXPECT_EQ(popup->highlightVO(), highlight) << "opened on a word of the highlight";
    // A tap at (600, 900), away from the pop-up, takes the pop-up off, clears the selection and
    // gives exactly one report.
    renderer->tapPoint(103, { 600, 900 });
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(renderer->hasSelection());
    EXPECT_EQ(delegate->log, (Lines { "highlightClosed" }));
}

TEST_F(FrameworkWidgetTest, BookmarksAreMarkedNamedAndDeleted)
{
    auto renderer = openSample();
    // The icon shows its first label, "q", until its page is marked, and its second label, "p",
    // after that.
    auto icon = BookMarkView::create("q", "p");
    icon->setDelegate(delegate);
    renderer->addBookmarkView(icon, 101);
    EXPECT_EQ(icon->pageNumber(), 101);
    EXPECT_EQ(icon->iconLabel()->text(), "q");
    EXPECT_EQ(icon->iconLabel()->font().name(), MVLectoroFontManager::getFontName());
    EXPECT_TRUE(renderer->pageView(101)->bounds().contains(icon->frame()));
    // The tap gives the first report, with the page number the icon was placed on.
    icon->tap();

    auto popup = BookMarkController::create();
    popup->setDelegate(delegate);
    popup->setBookmarkVO(renderer->getBookmarkVOForPageNo(101));
    popup->setBackgroundColorForView("#FFEEDD");
    // A name of only spaces adds nothing to the log; the first report comes only with "Start
    // here", with status 1.
    popup->textField()->setText("   ");
    popup->completeBookmark();
    popup->textField()->setText("Start here");
    popup->completeBookmark();
    auto record = popup->getBookmarkVO();
    // Adding the record marks the icon as selected, and its label changes from "q" to "p".
    renderer->addBookmark(record, 101);
    EXPECT_TRUE(icon->isSelected());
    EXPECT_EQ(icon->iconLabel()->text(), "p");

    // Emptying the name of an existing bookmark deletes it, and the icon shows it.
    popup->textField()->setText("");
    // With an empty name the record is reported with status 3, and handing it back to the renderer
    // clears the icon's selection.
    popup->completeBookmark();
    renderer->setBookmarkVO(record);
    EXPECT_FALSE(icon->isSelected());
    EXPECT_EQ(delegate->log, (Lines { "bookmarkTap:101", "bookmark:Start here:1", "bookmark:Start here:3" }));
    EXPECT_EQ(record->pageIdentifier, "101");
}

TEST_F(FrameworkWidgetTest, AnswerFieldsMakeChangeAndDeleteTheirRecord)
{
    // No record yet, and false as the last argument, the value that makes this a learner's field
    // in the test below.
    auto field = MVFIB::create(fillInLink(), nullptr, false);
    field->setDelegate(delegate);
    EXPECT_EQ(field->tag(), 1051);
    EXPECT_EQ(field->frame(), fillInLink()->boxTansformedRect);

    ASSERT_TRUE(field->beginEditing());
    // The text is reported without its spaces, as "full" with status 1.
    field->endEditingWithText(" full ");
    ASSERT_EQ(delegate->fibs.size(), 1u);
    auto fib = delegate->fibs[0];
    EXPECT_EQ(fib->linkID, 1051);
    EXPECT_EQ(fib->pageIdentifier, "105");
    EXPECT_EQ(fib->displayNum, "3");
    // After the ugcID is set, three more edits follow but only two are reported, both with the
    // text "heavy", with statuses 2 then 3.
    fib->ugcID = "77";
    ASSERT_TRUE(field->beginEditing());
    field->endEditingWithText("heavy");
    ASSERT_TRUE(field->beginEditing());
    field->endEditingWithText("heavy");
    ASSERT_TRUE(field->beginEditing());
    field->endEditingWithText("");
    EXPECT_EQ(delegate->log, (Lines { "fib:full:1", "fib:heavy:2", "fib:heavy:3" }));

    // A learner's submitted answer is shown, not edited; a teacher may still edit it.
    fib->status = UGCStatusUpdated;
    fib->isSubmitted = true;
    delegate->log.clear();
    // This field has no delegate, so its refusal adds nothing to the log; the one submittedFib
    // line comes from learnerField.
    EXPECT_FALSE(MVFIB::create(fillInLink(), fib, false)->beginEditing());
    auto learnerField = MVFIB::create(fillInLink(), fib, false);
    learnerField->setDelegate(delegate);
    EXPECT_FALSE(learnerField->beginEditing());
    // Passing true lets editing begin, and no report is logged; the delegate's
    // shouldAllowEditingForLinkVO answer is still asked.
    auto teacherField = MVFIB::create(fillInLink(), fib, true);
    teacherField->setDelegate(delegate);
    EXPECT_TRUE(teacherField->beginEditing());
    delegate->allowEditing = false;
    EXPECT_FALSE(teacherField->beginEditing()) << "the delegate may refuse";
    EXPECT_EQ(delegate->log, (Lines { "submittedFib:heavy" }));

    auto equation = FIBMathEquationView::create(fillInLink(), fib, { { 360, 300 }, { 40, 36 } }, true);
    equation->setDelegate(delegate);
    // While the record is submitted, the tap reports submittedEquation; after isSubmitted is set
    // false, the same tap asks for the equation keyboard.
    equation->tap();
    fib->isSubmitted = false;
    equation->tap();
    auto keyboard = EquationEditorKeyboardViewController::create(fib);
    keyboard->setDelegate(delegate);
    // Two keys are typed onto the record's text and the last one is deleted, so save reports
    // "heavy" followed by the first key only.
    keyboard->typeKey("\xCF\x80");
    keyboard->typeKey("r");
    keyboard->deleteBackward();
    keyboard->save();
    // Switching to the normal keyboard reports the same text that was saved; closing then reports
    // closeEquation.
    keyboard->switchToNormalKeyboard();
    keyboard->close();
    EXPECT_EQ(delegate->log,
        (Lines { "submittedFib:heavy", "submittedEquation", "equationKeyboard", "saveEquation:heavy\xCF\x80",
            "normalKeyboard:heavy\xCF\x80", "closeEquation" }));
}

TEST_F(FrameworkWidgetTest, MarkupViewsDropDownsGlossaryAndStickyNotesReport)
{
    auto renderer = openSample();
    renderer->navigateToPageNumber("105");
    auto book = std::dynamic_pointer_cast<PXBookVO>(renderer->currentBook());
    // Link "1052" from the book's records; its id appears in the drop-down report through the
    // box's linkID.
    auto link = book->links.at("1052");
    auto box = MarkupView::create(link->boxTansformedRect);
    box->pageID = 105;
    box->linkID = link->linkID;
    box->updateForDropDownWithInputText("Select", link->properties);
    auto hitArea = MarkupHitAreaLabel::create(link->boxTansformedRect);
    link->iconView = box;
    link->iconHitAreaLabel = hitArea;
    // Drawing the link puts both its box and its hit area on page 105's view, with the box at the
    // link's rect.
    renderer->drawMarkups({ link }, 105);
    EXPECT_EQ(box->superview(), renderer->pageView(105));
    EXPECT_EQ(hitArea->superview(), renderer->pageView(105));
    EXPECT_EQ(box->frame(), link->boxTansformedRect);
    renderer->drawMarkups({}, 105);
    EXPECT_FALSE(box->superview()) << "drawing the page again takes the old views off";

    // "Select" is the first row, and the link's items follow it; four rows in all means the link
    // gives three items.
    std::vector<std::string> items { "Select" };
    for (const auto& item : companion::dropDownItems(*link))
        items.push_back(item);
    auto list = LinkDropDownViewController::create(items, box);
    list->setDelegate(delegate);
    ASSERT_EQ(list->rows().size(), 4u);
    // A row's tap reports its choice, then asks for the list to close.
    list->rows()[2]->sendActions(ui::ControlEvent::TouchUpInside);
    // Index 9 is past the four rows, and the log gains no line from it.
    list->selectItemAtIndex(9);

    auto glossary = GlossaryViewController::create();
    glossary->setDelegate(delegate);
    // Both labels come from the item; tapping the second media button reports kind 2 and that
    // media's path.
    glossary->setGlossaryItem(book->glossary["evaporation"]);
    EXPECT_EQ(glossary->keywordLabel()->text(), "Evaporation");
    EXPECT_EQ(glossary->alphabetLabel()->text(), "E");
    ASSERT_EQ(glossary->mediaButtons().size(), 2u);
    glossary->mediaButtons()[1]->sendActions(ui::ControlEvent::TouchUpInside);

    auto sticky = StickyNoteController::create({ { 0, 0 }, { 768, 1024 } }, delegate);
    sticky->tapAtPoint({ 120, 340 });
    // This point lies outside the 768 by 1024 frame and is not reported.
    sticky->tapAtPoint({ 900, 10 });
    EXPECT_EQ(delegate->log,
        (Lines { "dropDown:cools:1052", "dropDownClosed", "glossary:2:assets/media/evaporation.jpg",
            "sticky:120,340" }));
}

TEST_F(FrameworkWidgetTest, AGlossaryDescriptionLongerThanThePopUpScrollsInItWithAllItsLines)
{
    std::string description;
    // Twelve copies of the sentence make a description longer than the pop-up at either size.
    for (int i = 0; i < 12; ++i)
        description += "Water turning into vapour when it is warmed. ";
    base::Value::Dictionary item;
    item.set("term", base::Value("Evaporation"));
    item.set("alphabet", base::Value("E"));
    item.set("description", base::Value(description));
    // Two square sizes for the pop-up, 250 and 300 points, each checked the same way.
    for (double side : { 250.0, 300.0 }) {
        SCOPED_TRACE(side);
        auto glossary = GlossaryViewController::create();
        glossary->setGlossaryItem(base::Value(item));
        glossary->setAlphabetLabelColor(ui::Color::white());
        glossary->view()->setFrame({ { 40, 60 }, { side, side } });
        scope.window()->addSubview(glossary->view());
        // Layout runs before any frame is read, so the label and the scroll view have their final
        // sizes.
        scope.window()->layoutIfNeeded();

        auto label = glossary->descriptionLabel();
        auto scroll = glossary->descriptionScrollView();
        ASSERT_GT(label->frame().width(), 0);
        // Every line of the description is in the label, and the scroll view's content holds it.
        double needed = ui::TextMetrics::boundingHeight(description, label->font(), label->frame().width());
        EXPECT_GE(label->frame().height(), needed);
        EXPECT_GE(scroll->contentSize().height, label->frame().maxY());
        EXPECT_GT(scroll->contentSize().height, scroll->bounds().height()) << "the description does not scroll";
        // The scroll view stays between the term and the card's bottom.
        ui::Rect inCard = scroll->convertRectTo(scroll->bounds(), glossary->view().get());
        // The scroll view's rect is changed into the card's coordinates, then checked to start
        // below the term label and end within the card's side.
        EXPECT_GE(inCard.minY(), glossary->keywordLabel()->frame().maxY());
        EXPECT_LE(inCard.maxY(), side);
        // Each finding of the screen check fails the test with its own description.
        for (const auto& finding : uitest::checkScreen(*scope.window()))
            ADD_FAILURE() << finding.description();
        // The view is taken off so the next size starts with an empty window.
        glossary->view()->removeFromSuperview();
    }
}

} // namespace
