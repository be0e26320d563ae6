/*
 * Tests of the book renderer's selection and annotation records. A fixture fixes a 768 by 1024
 * portrait screen, then opens a renderer either on a sample book or on a one-page book it writes
 * itself. Each test selects text by word indices, by a point pair or by a UTF-16 range. It then
 * checks the selection's text, the rects passed to the recording delegate, and the highlight, note
 * and text-box records built from it. Notes are also checked through the page overlay, whose icons
 * come either from the renderer or from the delegate's noteIcon callback.
 */
#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "companion/SampleBooks.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using companiontest::RecordingRendererDelegate;

using companiontest::samplePath;

// Midpoint of a rect, e.g. origin (10, 20) and size 100 by 40 give (60, 40); used to drag or tap
// onto the middle of a word or icon.
ui::Point centre(const ui::Rect& rect)
{
    return { rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2 };
}

// A rect with zero or negative width or height fails before the containment check, so a collapsed
// rect never counts as lying on the page.
bool inside(const ui::Rect& inner, const ui::Rect& outer)
{
    return inner.size.width > 0 && inner.size.height > 0 && outer.contains(inner);
}

// Each test gets a fresh UI scope, temporary folder and recording delegate; the delegate is shared
// with every renderer the test opens.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size matches the view frame set in open, so points such as { 700, 1000 } used
        // later fall inside the view.
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }

    std::shared_ptr<companion::BookRenderer> open(const std::string& folder)
    {
        auto renderer = companion::BookRenderer::create(folder, delegate);
        renderer->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
        // Lets work the renderer queued on the main run loop finish before the test queries pages
        // or layouts.
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }

    // A one-page book whose text is given.
    std::string bookWithText(const std::string& text)
    {
        // Writes one chapter holding one page with id 1 and display number 1; the text goes into
        // the XML unescaped, so callers pass text without markup characters.
        std::filesystem::create_directories(folder.path() / "assets/xml-bin");
        std::ofstream(folder.path() / "assets/xml-bin/eBook.xml")
            << "<ebook id=\"9\"><chapters><chapter id=\"1\"><page id=\"1\" display=\"1\"><text>" << text
            << "</text></page></chapter></chapters></ebook>";
        return folder.string();
    }

    // The UI scope the renderer's views are created under, for the test's lifetime.
    uitest::UIScope scope;
    companion::testing::TemporaryFolder folder;
    // Records what the renderer reports (selection rects, logged lines such as noteTap) and can
    // supply note icons.
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
};

// Words are counted from 1 on page 103: words 3 to 5 are "lifts tiny drops".
TEST_F(SelectionTest, WordsThreeToFiveBecomeAHighlightRecordOfThePage)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("103");
    ASSERT_TRUE(renderer->selectWords(103, 3, 5));
    ASSERT_TRUE(renderer->selection());
    EXPECT_EQ(renderer->selection()->text, "lifts tiny drops");
    ASSERT_EQ(delegate->selectionRects.size(), 1u);
    ui::Rect page { { 0, 0 }, renderer->pageSize(103) };
    EXPECT_TRUE(inside(delegate->selectionRects[0], page));
    EXPECT_EQ(delegate->selectionRects[0], renderer->selection()->rectInView);

    auto record = renderer->getHighlightForSelectedTextWithTextColor("#FFFF00", "#FFFF00");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, "lifts tiny drops");
    EXPECT_EQ(record->pageIdentifier, "103");
    EXPECT_EQ(record->displayNum, "1");
    // Offsets are in UTF-16 units: 25 - 9 = 16, the length of "lifts tiny drops" (5 + 1 + 4 + 1 +
    // 5).
    EXPECT_EQ(record->startIndex, 9);
    EXPECT_EQ(record->endIndex, 25);
    EXPECT_FALSE(record->localID.empty());
    EXPECT_TRUE(inside(record->noteRect, page)) << "a note made from it puts its icon on the page";

    // Out of range, on a page off screen, or past the last word: nothing is selected.
    delegate->selectionRects.clear();
    // Index 0 is rejected because word numbers start at 1; a reversed pair such as 5 to 3 is
    // rejected too, unlike selectRange, which reorders.
    EXPECT_FALSE(renderer->selectWords(103, 0, 2));
    EXPECT_FALSE(renderer->selectWords(103, 5, 3));
    EXPECT_FALSE(renderer->selectWords(103, 20, 400));
    // Page 104 is not the page navigated to, so nothing on it can be selected.
    EXPECT_FALSE(renderer->selectWords(104, 1, 1));
    EXPECT_TRUE(delegate->selectionRects.empty());
}

TEST_F(SelectionTest, APointPairSelectsAsAFingerDrags)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("103");
    const companion::PageTextLayout* layout = renderer->textLayoutForPage(103);
    ASSERT_TRUE(layout);
    // Centres of the third and fifth words, taken from the page's own text layout.
    ui::Point third = centre(layout->rectForRange(*layout->rangeOfWords(3, 3)));
    ui::Point fifth = centre(layout->rectForRange(*layout->rangeOfWords(5, 5)));
    // Either way round, from the first touched word to the last, in the renderer's view.
    for (auto [from, to] : { std::pair { third, fifth }, std::pair { fifth, third } }) {
        ASSERT_TRUE(renderer->selectBetweenPoints(from, to));
        EXPECT_EQ(renderer->selection()->text, "lifts tiny drops");
    }
    // A drag that ends in the margin below the text selects up to the nearest word.
    ASSERT_TRUE(renderer->selectBetweenPoints(third, { 700, 1000 }));
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(renderer->selection()->text.rfind("lifts tiny drops", 0), 0u);
    EXPECT_EQ(renderer->selection()->text.back(), '.');
    EXPECT_FALSE(renderer->selectBetweenPoints({ -5, -5 }, fifth)) << "no page under the first touch";
}

// In UTF-16 units the text is C a f e (0 to 3), the accent (4), a space (5), "under" (6 to 10), a
// space (11), the cloud's two halves (12, 13), a space (14) and "clouds" (15 to 20): 21 units in
// all.
TEST_F(SelectionTest, ASelectionNeverCutsACharacter)
{
    // "e" + combining acute, and a rain cloud outside the basic plane (a surrogate pair).
    auto renderer = open(bookWithText("Cafe\xCC\x81 under \xF0\x9F\x8C\xA7 clouds"));
    ASSERT_TRUE(renderer->isBookLoaded());
    struct Case {
        int64_t start;
        int64_t end;
        const char* text;
    };
    // Worked cases: an end at 4 grows to 5, a start at 4 shrinks back to 3, an end at 13 grows to
    // 14, a start at 13 moves to 12, and 400 and 15 become 15 to 21.
    const Case cases[] = {
        // Ends between the "e" and its accent: the accent comes along.
        { 0, 4, "Cafe\xCC\x81" },
        // Starts between them: the selection starts at the "e".
        { 4, 5, "e\xCC\x81" },
        // Ends between the two halves of the cloud.
        { 6, 13, "under \xF0\x9F\x8C\xA7" },
        // Starts between them.
        { 13, 14, "\xF0\x9F\x8C\xA7" },
        // Reversed and out-of-range offsets are put in order and clamped.
        { 400, 15, "clouds" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        ASSERT_TRUE(renderer->selectRange(1, testCase.start, testCase.end));
        EXPECT_EQ(renderer->selection()->text, testCase.text);
        auto record = renderer->getHighlightForSelectedTextWithTextColor("#FFFF00", "#FFFF00");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text, testCase.text);
        // The record's span matches the widened text, e.g. 5 units for "Cafe" plus its accent, not
        // the 4 asked for.
        EXPECT_EQ(
            record->endIndex - record->startIndex, static_cast<int64_t>(base::utf16Length(testCase.text)));
    }
    // A start of 30 is past the 21 units of text.
    EXPECT_FALSE(renderer->selectRange(1, 30, 40)) << "past the end there is nothing to select";
}

TEST_F(SelectionTest, ThePopUpStaysInsideTheViewBesideTheSelection)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("103");
    ASSERT_TRUE(renderer->selectWords(103, 1, 2));
    ui::Rect selected = renderer->selection()->rectInView;
    // A 400 by 54 pop-up, large enough to cover the words if it were placed carelessly.
    auto popup = ui::View::create({ { 0, 0 }, { 400, 54 } });
    ASSERT_TRUE(renderer->openHighlightView(popup, 103, selected.origin));
    ui::Rect frame = popup->frame();
    EXPECT_TRUE(renderer->view()->bounds().contains(frame));
    EXPECT_FALSE(frame.intersects(selected)) << "the pop-up leaves the selected words readable";
    EXPECT_LE(frame.origin.y + frame.size.height, selected.origin.y) << "the page's top margin has room: it stands above";

    // Near the right edge the pop-up is pulled back into the view.
    ASSERT_TRUE(renderer->selectWords(103, 8, 8));
    // Anchored at x 700, a 400-wide pop-up would run past the 768-point view unless it is moved
    // left.
    ASSERT_TRUE(renderer->openHighlightView(popup, 103, { 700, 500 }));
    EXPECT_LE(popup->frame().origin.x + popup->frame().size.width, 768);
    EXPECT_LE(popup->frame().origin.y + popup->frame().size.height, 500) << "room above: it stands above";
}

TEST_F(SelectionTest, NotesShowAnIconOnThePage)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("103");
    ASSERT_TRUE(renderer->selectWords(103, 3, 5));
    auto note = renderer->getHighlightForSelectedTextWithTextColor("#FFFF00", "#FFFF00");
    // Giving the record note text is what makes it a note with an icon rather than a plain
    // highlight.
    note->noteText = "Why do the drops rise?";
    renderer->postNoteWithHighlightVO(note);

    // Without an icon from the owner the renderer draws its own label, at the note.
    auto overlay = renderer->overlayForPage(103);
    ASSERT_EQ(overlay.noteIcons.size(), 1u);
    auto label = std::dynamic_pointer_cast<lectoro::UGCLabel>(overlay.noteIcons[0].view);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->highlightVO(), note);
    EXPECT_EQ(label->frame(), note->noteRect);
    EXPECT_EQ(label->superview(), renderer->pageView(103));
    renderer->tapPoint(103, centre(note->noteRect));
    EXPECT_EQ(delegate->linesStartingWith("noteTap").size(), 1u);

    // The owner's icon is used when it gives one, keeping its size; a plain highlight gets none.
    delegate->noteIcon = [] { return lectoro::UGCLabel::create({ { 0, 0 }, { 50, 50 } }); };
    ASSERT_TRUE(renderer->selectWords(103, 7, 7));
    auto plain = renderer->getHighlightForSelectedTextWithTextColor("#00FF00", "#00FF00");
    // Redrawing the page's highlights replaces its icons; the green highlight has no note text, so
    // only the note gets an icon.
    renderer->drawHighlights({ note, plain }, 103);
    overlay = renderer->overlayForPage(103);
    ASSERT_EQ(overlay.noteIcons.size(), 1u);
    EXPECT_EQ(overlay.noteIcons[0].view->frame().size, (ui::Size { 50, 50 }));
    EXPECT_EQ(overlay.noteIcons[0].view->frame().origin, note->noteRect.origin);
    EXPECT_FALSE(label->superview()) << "the earlier icon is taken off the page";

    // Deleting the note leaves the page with no icons.
    renderer->deleteNoteWithHighlightVO(note);
    EXPECT_TRUE(renderer->overlayForPage(103).noteIcons.empty());
}

TEST_F(SelectionTest, ANoteMadeOnAnotherScreenShowsItsIconAfterItsTextHere)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("103");
    ASSERT_TRUE(renderer->selectWords(103, 3, 5));
    auto here = renderer->getHighlightForSelectedTextWithTextColor("#FFFF00", "#FFFF00");
    ASSERT_TRUE(here);
    const ui::Rect afterText = here->noteRect;

    // The same note as it arrives from a device that measured its page at another size: a
    // sticky note keeps the place it was put, a contextual one follows its text.
    auto received = std::make_shared<lectoro::SDKHighlightVO>(*here);
    received->noteText = "Why do the drops rise?";
    received->noteRect.origin = { afterText.origin.x / 2, afterText.origin.y + 200 };
    // A sticky note placed at the renderer's default position for the page.
    auto sticky = renderer->getHighlightVOForStickyNoteWithDefaultPosition();
    ASSERT_TRUE(sticky);
    const ui::Rect stickyPlace = sticky->noteRect;
    renderer->drawHighlights({ received, sticky }, 103);
    auto overlay = renderer->overlayForPage(103);
    ASSERT_EQ(overlay.noteIcons.size(), 2u);
    for (const auto& icon : overlay.noteIcons) {
        if (icon.highlight == received)
            EXPECT_EQ(icon.view->frame().origin, afterText.origin) << "just after its words on this page";
        else
            EXPECT_EQ(icon.view->frame().origin, stickyPlace.origin) << "where it was put";
    }
    // The tap goes to the place the icon is drawn, not to the moved rect the received record
    // carried.
    renderer->tapPoint(103, centre(afterText));
    EXPECT_EQ(delegate->linesStartingWith("noteTap").size(), 1u) << "a tap finds the icon where it is drawn";
}

TEST_F(SelectionTest, TextBoxRecordsCarryTheirPage)
{
    auto renderer = open(samplePath("sample-pagebook"));
    renderer->navigateToPageNumber("105");
    // A text box made at its default position on the page shown, page 105, whose display number is
    // 3.
    auto box = renderer->getTextAnnotationVOWithDefaultPosition();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->pageIdentifier, "105");
    EXPECT_EQ(box->displayNum, "3");
    EXPECT_FALSE(box->localID.empty());
    EXPECT_TRUE(inside(box->rect, { { 0, 0 }, renderer->pageSize(105) }));
    renderer->addTextAnnotation(box);
    // The text is changed after the box is added; the overlay holds this same record object, so
    // the check below compares identity.
    box->text = "Remember: clouds are water.";
    renderer->exitTextAnnotationMode();
    ASSERT_EQ(renderer->overlayForPage(105).textAnnotations.size(), 1u);
    EXPECT_EQ(renderer->overlayForPage(105).textAnnotations[0], box);
}

} // namespace
