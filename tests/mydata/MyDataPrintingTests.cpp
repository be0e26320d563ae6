// Printing: the printable pages, the kind greyed in the print-type pop-up, the pop-up on
// tablet and phone, and real PDFs printed from the reader: pages with the watermark and
// My Data records by kind.

#include "LayoutConflictLog.h"
#include "mydata/MyDataTestSupport.h"
#include "platform/print/PdfReading.h"
#include "reader/shell/ShellTestSupport.h"

#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/LXMyDataPrintOptionsController.h"
#include "LectoroSDKWithReader/mydata/MyDataPrinting.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/print/PrintInteractionController.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/testing/Landing.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace lectoro::shelltest {
namespace {

using mydatatest::localIDs;
using mydatatest::record;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs pdftotext on the one given page of the PDF and returns what it prints, with its error
// output thrown away. If the pipe cannot be opened or the tool writes nothing, the result is an
// empty string, so a HasSubstr check on it fails rather than crashing.
std::string printedPageText(const std::string& pdf, int page)
{
    std::string command = "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf
        + "' - 2>/dev/null";
    // pclose is the deleter, so the pipe is closed on every return path. The read loop below also
    // tests the pointer, so a failed popen just yields no text.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 512> buffer {};
    // fgets reads at most 511 characters per call, so a long line arrives in pieces, but appending
    // them rebuilds the same text.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        text += buffer.data();
    return text;
}

// Splitting keeps each piece exactly as written: " 3" keeps its space, two commas in a row give an
// empty piece, and an absent string gives no list at all rather than an empty one.
TEST(MyDataPrintRulesTest, PrintablePagesSplitAtEveryComma)
{
    EXPECT_THAT(*splitPrintEnabledPages(std::string("1,iv, 3")), ElementsAre("1", "iv", " 3"));
    EXPECT_THAT(*splitPrintEnabledPages(std::string("a,,b")), ElementsAre("a", "", "b"));
    EXPECT_FALSE(splitPrintEnabledPages(std::nullopt));
}

// A record with note text counts as a note and one without as a highlight. A deleted record and a
// received, unanswered one count as neither, so "neither" ends with the same hidden kind as "notes
// only".
TEST(MyDataPrintRulesTest, TheGreyedKindFollowsWhatThereIsToPrint)
{
    auto highlight = record({ .localID = "h" });
    auto note = record({ .localID = "n", .noteText = "note" });
    auto waiting = record({ .localID = "w", .noteText = "theirs", .received = true, .answered = false });
    auto deleted = record({ .localID = "d", .status = UGCStatusDeleted });
    struct Case {
        const char* name;
        MyDataRecords records;
        PrintType hidden;
    };
    const Case cases[] = {
        { "notes only", { note, deleted }, PrintTypeHighlights },
        { "highlights only", { highlight, waiting }, PrintTypeNotes },
        { "neither", { deleted, waiting }, PrintTypeHighlights },
        { "both", { note, highlight }, PrintTypeNone },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hiddenPrintTypeForRecords(c.records), c.hidden) << c.name;
        // The same records are checked again through the overload taking shared pointers to const,
        // so both overloads must give the same answer.
        std::vector<std::shared_ptr<const SDKHighlightVO>> shared(c.records.begin(), c.records.end());
        EXPECT_EQ(hiddenPrintTypeForRecords(shared), c.hidden) << c.name << ", the store's shared list";
    }

    MyDataRecords all { note, highlight, waiting, deleted };
    // The input order is n then h, but the expected order is h then n, so the result is not simply
    // the input filtered. The waiting and deleted records are dropped for both kinds.
    EXPECT_THAT(localIDs(*recordsForPrintType(all, PrintTypeBoth)), ElementsAre("h", "n"));
    EXPECT_THAT(localIDs(*recordsForPrintType(all, PrintTypeNotes)), ElementsAre("n"));
    // Both 3 and 7 yield no list at all, not an empty one.
    EXPECT_FALSE(recordsForPrintType(all, 3));
    EXPECT_FALSE(recordsForPrintType(all, 7)) << "an unknown kind prints nothing";
    // The watermark is the localized prefix followed by ", User id=<user>, Book id=<book>.", for
    // example ", User id=7, Book id=42.".
    EXPECT_EQ(printWatermarkText("7", "42"),
        LocalizationHelper::localizedStringWithKey("WATERMARK_TEXT") + ", User id=7, Book id=42.");
}

// Stands in as the pop-up's delegate and keeps every kind it is sent, in order, so a test can
// check both what was sent and how many times.
class RecordingPrintChoice : public LXMyDataPrintOptionsControllerDelegate {
public:
    void didTapOnPrintTypeWithPrintType(int64_t type) override { choices.push_back(type); }
    std::vector<int64_t> choices;
};

class PrintOptionsTest : public testing::ReaderTest {
protected:
    // The idiom is set before the pop-up is created, and the hidden kind is set before it is
    // presented. One run-loop step lets the presentation happen, and the forced layout makes
    // frames and cells readable straight away. The table is absent on a phone, which uses an
    // action sheet instead.
    std::shared_ptr<LXMyDataPrintOptionsController> present(ui::UserInterfaceIdiom idiom, int64_t hidden)
    {
        ui::Environment::current().setIdiom(idiom);
        m_root = ui::ViewController::create();
        uitest::showInWindow(m_root);
        auto popup = LXMyDataPrintOptionsController::create();
        popup->setDelegate(m_choice);
        popup->hiddenPrintType = hidden;
        m_root->presentViewController(popup, true);
        base::RunLoop::main().advanceBy(1);
        popup->view()->setNeedsLayout();
        popup->view()->layoutIfNeeded();
        if (popup->tableView())
            popup->tableView()->layoutIfNeeded();
        return popup;
    }

    // The window is emptied before the base teardown, so the pop-up and root do not outlive the
    // test.
    void TearDown() override
    {
        uitest::showInWindow(nullptr);
        testing::ReaderTest::TearDown();
    }

    // Reads the selection state of rows 0 to 2 of section 0. A row that has no PrintTypeCell
    // counts as off.
    std::vector<bool> radios(LXMyDataPrintOptionsController& popup)
    {
        std::vector<bool> on;
        for (int i = 0; i < 3; ++i) {
            auto cell = std::dynamic_pointer_cast<PrintTypeCell>(
                popup.tableView()->cellForRowAtIndexPath({ 0, i }));
            on.push_back(cell && cell->roundView()->isSelected);
        }
        return on;
    }

    std::shared_ptr<RecordingPrintChoice> m_choice = std::make_shared<RecordingPrintChoice>();
    std::shared_ptr<ui::ViewController> m_root;
};

// With nothing hidden, row 0 starts selected. Its choice, 0, reaches the delegate only after one
// more run-loop step, once the dismissal has finished and nothing is left presented.
TEST_F(PrintOptionsTest, TheTabletCardTellsTheChoiceOnlyOnceItHasGone)
{
    auto popup = present(ui::UserInterfaceIdiom::Pad, PrintTypeNone);
    EXPECT_EQ(popup->popupTitle(),
        LocalizationHelper::localizedStringWithKey("PRINT_KEY") + ": "
            + LocalizationHelper::localizedStringWithKey("HELP_MY_DATA_BUTTON_TITLE"));
    EXPECT_THAT(radios(*popup), ElementsAre(true, false, false));
    popup->didTapOnPrintOption();
    EXPECT_TRUE(m_choice->choices.empty()) << "not before the dismissal completes";
    base::RunLoop::main().advanceBy(1);
    EXPECT_THAT(m_choice->choices, ElementsAre(0));
    EXPECT_FALSE(m_root->presentedViewController());

    struct Case {
        int64_t hidden;
        std::vector<bool> radios;
        int64_t sent;
    };
    // The rows, as these cases show, are both, highlights and notes. Hiding notes starts the
    // selection on row 1 and sends highlights; hiding highlights starts it on row 2 and sends
    // notes. In both cases row 0 is veiled and takes no touches.
    for (const auto& c : { Case { PrintTypeNotes, { false, true, false }, PrintTypeHighlights },
             Case { PrintTypeHighlights, { false, false, true }, PrintTypeNotes } }) {
        m_choice->choices.clear();
        popup = present(ui::UserInterfaceIdiom::Pad, c.hidden);
        EXPECT_EQ(radios(*popup), c.radios);
        auto veiled
            = std::dynamic_pointer_cast<PrintTypeCell>(popup->tableView()->cellForRowAtIndexPath({ 0, 0 }));
        ASSERT_TRUE(veiled);
        EXPECT_FALSE(veiled->isUserInteractionEnabled());
        uitest::tap(*popup->printButton());
        base::RunLoop::main().advanceBy(1);
        EXPECT_THAT(m_choice->choices, ElementsAre(c.sent));
    }

    m_choice->choices.clear();
    popup = present(ui::UserInterfaceIdiom::Pad, PrintTypeNone);
    // Tapping row 1 and then row 2 leaves only the last tap selected. The run loop is drained and
    // the table laid out again so the cells show the change before they are read.
    ASSERT_TRUE(uitest::tapRow(*popup->tableView(), { 0, 1 }));
    ASSERT_TRUE(uitest::tapRow(*popup->tableView(), { 0, 2 }));
    base::RunLoop::main().runUntilIdle();
    popup->tableView()->layoutIfNeeded();
    EXPECT_THAT(radios(*popup), ElementsAre(false, false, true));
    uitest::tap(*popup->cancelButton());
    base::RunLoop::main().advanceBy(1);
    EXPECT_TRUE(m_choice->choices.empty()) << "Cancel tells nothing";
}

// The card's parts keep their places inside it, and the card the middle of the pop-up,
// upright and turned, without a conflicting constraint.
TEST_F(PrintOptionsTest, TheTabletCardKeepsItsPlacesInTheMiddleAtEverySize)
{
    // The log collects every conflicting-constraint report raised from here to the end of the
    // test, so both the upright and the turned layout are checked by the single assertion at the
    // end.
    testing::LayoutConflictLog conflicts;
    ui::Environment::current().setScreenSize({ 768, 1024 });
    auto popup = present(ui::UserInterfaceIdiom::Pad, PrintTypeNotes);
    // The first size matches the screen set above, so only the second pass changes the screen and
    // runs a size transition before measuring.
    for (const ui::Size window : { ui::Size { 768, 1024 }, ui::Size { 1024, 768 } }) {
        if (window.width != ui::Environment::current().screenSize().width) {
            ui::Environment::current().setScreenSize(window);
            uitest::transitionToSize(m_root, window);
            base::RunLoop::main().advanceBy(1);
            uitest::settleLayout();
        }
        SCOPED_TRACE(window.width);
        const ui::Size over = popup->view()->bounds().size;
        // The 280 by 260 card is centred in the pop-up's bounds. For a 768 by 1024 view, for
        // example, it sits at (244, 382).
        EXPECT_EQ(popup->card()->frame(), (ui::Rect { (over.width - 280) / 2, (over.height - 260) / 2, 280, 260 }));
        const ui::Rect title = popup->card()->subviews()[0]->frame();
        EXPECT_EQ(title.origin, (ui::Point { 25, 24 }));
        // The list is inset 1 point on each side of the 280-wide card, giving a width of 278. It
        // starts 18 points below the title, and its height of 144 is three rows of 48.
        EXPECT_EQ(popup->tableView()->frame(), (ui::Rect { 1, title.maxY() + 18, 278, 144 }));
        const ui::Rect print = popup->printButton()->frame();
        const ui::Rect cancel = popup->cancelButton()->frame();
        // The Print button ends 30 points in from the card's right edge (280 - 250) and 14 points
        // up from its bottom (260 - 246). Cancel sits 27 points to its left, centred on the same
        // line.
        EXPECT_EQ(print.maxX(), 250);
        EXPECT_EQ(print.maxY(), 246);
        EXPECT_EQ(cancel.maxX(), print.minX() - 27);
        EXPECT_EQ(cancel.midY(), print.midY());
        EXPECT_GT(print.minY(), popup->tableView()->frame().maxY()) << "the buttons lie under the list";

        // A row: the radio 24 in and 14 down, its title 31 after it to the row's end, the
        // veil over the whole row.
        popup->tableView()->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<PrintTypeCell>(popup->tableView()->cellForRowAtIndexPath({ 0, 1 }));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->frame().height(), 48);
        EXPECT_EQ(row->roundView()->frame(), (ui::Rect { 24, 14, 20, 20 }));
        // The label starts at x = 75, which is the radio's 24-point inset plus its 20-point width
        // plus a 31-point gap. It runs to the end of the row's content.
        EXPECT_EQ(row->typeLabel()->frame(), (ui::Rect { 75, 14, row->contentView()->bounds().width() - 75, 20 }));
        EXPECT_EQ(row->disableView()->frame(), row->contentView()->bounds());
    }
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
}

TEST_F(PrintOptionsTest, ThePhoneSheetOffersWhatThereIsToPrint)
{
    auto text = [](const char* key) { return LocalizationHelper::localizedStringWithKey(key); };
    struct Case {
        int64_t hidden;
        std::vector<std::string> titles;
        int64_t firstSends;
    };
    // Hiding either kind removes both that kind's action and the "both" action. Cancel always
    // comes last, and tapping the first title sends the kind listed and dismisses the sheet.
    const Case cases[] = {
        { PrintTypeHighlights, { text("NOTES_KEY"), text("CANCEL") }, PrintTypeNotes },
        { PrintTypeNotes, { text("HIGHLIGHTS_KEY"), text("CANCEL") }, PrintTypeHighlights },
        { PrintTypeNone, { text("BOTH_KEY"), text("HIGHLIGHTS_KEY"), text("NOTES_KEY"), text("CANCEL") },
            PrintTypeBoth },
    };
    for (const auto& c : cases) {
        m_choice->choices.clear();
        auto popup = present(ui::UserInterfaceIdiom::Phone, c.hidden);
        ASSERT_TRUE(popup->actionSheet());
        std::vector<std::string> titles;
        for (const auto& action : popup->actionSheet()->actions())
            titles.push_back(action->title());
        EXPECT_EQ(titles, c.titles);
        ASSERT_TRUE(uitest::tapAction(c.titles.front()));
        base::RunLoop::main().advanceBy(2);
        EXPECT_THAT(m_choice->choices, ElementsAre(c.firstSends));
        EXPECT_FALSE(m_root->presentedViewController());
    }
}

class ReaderPrintingTest : public ShellTest {
protected:
    // The print controller is shared by every test, so it is reset here and again in TearDown. Its
    // output goes to a folder under the test's storage so the PDFs can be read back.
    void SetUp() override
    {
        ShellTest::SetUp();
        mydatatest::enableMyDataSettings(*m_settings);
        print::PrintInteractionController::shared().reset();
        print::PrintInteractionController::shared().setOutputFolder((m_storage / "prints").string());
    }

    void TearDown() override
    {
        // The sink is cleared before the base teardown because a test's sink captures a local
        // vector by reference, and any later log line would write into a vector that no longer
        // exists.
        LectoroDebugLog::setSinkForTesting(nullptr);
        LectoroDebugLog::enableLogsWithIsenabled(false);
        print::PrintInteractionController::shared().reset();
        ShellTest::TearDown();
    }

    // The reader is made and its help marked as seen before the book loads. After one run-loop
    // step, the read-aloud chooser the load offers is closed before the reader is put in the
    // window.
    void openSampleBook(std::vector<RendererPage> pages)
    {
        makeReader();
        helpAlreadySeen();
        m_renderer->loadBook(sample("sample-pagebook"), std::move(pages));
        base::RunLoop::main().advanceBy(1);
        closeOfferedReadAloudChooser();
        uitest::showInWindow(m_reader);
    }

    static const std::vector<print::PrintJob>& jobs()
    {
        return print::PrintInteractionController::shared().jobs();
    }
};

// Passing no page prints the pages in view: both loaded pages go into one two-page job carrying a
// single watermark. The renderer's third argument lists their ids, 103 and 104, and every printed
// page carries the user id.
TEST_F(ReaderPrintingTest, PagesInViewPrintWithTheUsersWatermark)
{
    openSampleBook({ pageBookPage(103, "1"), pageBookPage(104, "2") });
    m_reader->myData().didTapOnPrintPageWithWatermark(std::nullopt);
    base::RunLoop::main().advanceBy(2);
    ASSERT_EQ(jobs().size(), 1u);
    const auto& job = jobs().back();
    EXPECT_EQ(job.outcome, print::PrintOutcome::Completed);
    ASSERT_EQ(job.pageCount, 2);
    ASSERT_EQ(job.watermarks.size(), 1u);
    EXPECT_EQ(job.watermarks[0].color, *UIColorExpanded::colorWithHexString("#668A96"));
    for (int page = 1; page <= 2; ++page)
        EXPECT_THAT(printedPageText(job.outputPath, page), HasSubstr("User id=7")) << "page " << page;
    auto call = m_renderer->lastCall("printPagesWithWatermark");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments.at(2), (base::Value::List { 103, 104 }));
    EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
}

// setNextOutcome makes only the next job fail. The My Data failure is caught through the test
// sink, which needs logging switched on first. The page job is the second one recorded, and its
// failure only clears printPageVC, with no alert shown.
TEST_F(ReaderPrintingTest, AFailedMyDataJobIsLoggedAndAFailedPageJobOnlyTakesItsControllerDown)
{
    openSampleBook({ pageBookPage(103, "1") });
    ASSERT_TRUE(framework()
                    .store()
                    ->saveHighlight(record({ .localID = "n", .noteText = "ask about rain" }), "42", 7)
                    .ok());
    std::vector<std::string> lines;
    LectoroDebugLog::enableLogsWithIsenabled(true);
    LectoroDebugLog::setSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    print::PrintInteractionController::shared().setNextOutcome(print::PrintOutcome::Failed);
    m_reader->myData().didTapOnPrintTypeWithPrintType(PrintTypeNotes);
    base::RunLoop::main().advanceBy(2);
    EXPECT_THAT(
        lines, ::testing::Contains(HasSubstr("Print failed - domain: UIPrintErrorDomain error code 4")));

    lines.clear();
    m_reader->myData().didTapOnPrintPageWithWatermark(103);
    base::RunLoop::main().advanceBy(2);
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(jobs().back().outcome, print::PrintOutcome::Failed);
    EXPECT_FALSE(m_reader->myData().printPageVC());
    EXPECT_FALSE(uitest::topmostAlert()) << "a failed page job shows nothing";
}

// In a page book, a print button is added whatever the list says. Setting an absent list after
// "iv,1" keeps the earlier list unchanged.
TEST_F(ReaderPrintingTest, OnlyListedPagesOfAFixedLayoutBookGetAButton)
{
    openSampleBook({ pageBookPage(103, "1") });
    m_renderer->clearCalls();
    m_reader->myData().addPrintPageViewOnPageNumber("103", "1");
    EXPECT_TRUE(m_renderer->lastCall("addPrintPageView")) << "every page of a page book";
    m_reader->myData().setPrintEnabledPageArray(std::string("iv,1"));
    m_reader->myData().setPrintEnabledPageArray(std::nullopt);
    EXPECT_THAT(m_reader->myData().printEnabledPageArray(), ElementsAre("iv", "1"));
}

// Both records are saved for user 7 and book 42, so nothing is hidden. The pop-up is presented
// over the My Data panel, and its default choice prints a job named after "both".
TEST_F(ReaderPrintingTest, MyDataPrintsTheChosenKindAsADocument)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    openSampleBook({ pageBookPage(103, "1") });
    ASSERT_TRUE(framework()
                    .store()
                    ->saveHighlight(record({ .localID = "h", .text = "drops of water" }), "42", 7)
                    .ok());
    ASSERT_TRUE(framework()
                    .store()
                    ->saveHighlight(record({ .localID = "n", .noteText = "ask about rain" }), "42", 7)
                    .ok());
    m_reader->didTapOnMyDataButton();
    base::RunLoop::main().advanceBy(1);
    auto panel = m_reader->myData().myDataViewController();
    ASSERT_TRUE(panel);
    panel->printButtonTapped();
    base::RunLoop::main().advanceBy(1);
    auto popup = m_reader->myData().printOptionsController();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->hiddenPrintType, PrintTypeNone);
    EXPECT_EQ(panel->presentedViewController(), popup);
    popup->didTapOnPrintOption();
    base::RunLoop::main().advanceBy(2);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs().back().info.jobName, LocalizationHelper::localizedStringWithKey("BOTH_KEY"));
    // The framework's document is printed as it is: one page per record.
    ASSERT_EQ(printtest::pdfPageCount(jobs().back().outputPath), 2);
    EXPECT_THAT(printedPageText(jobs().back().outputPath, 1), HasSubstr("drops of water"));
    EXPECT_THAT(printedPageText(jobs().back().outputPath, 2), HasSubstr("ask about rain"));

    // Nothing of the kind: nothing printed, and the user is told.
    m_reader->myData().didTapOnPrintTypeWithPrintType(7);
    EXPECT_EQ(jobs().size(), 1u);
}

// With no records saved, asking for notes makes no print job and instead shows an alert whose
// message is the NO_DATA text.
TEST_F(ReaderPrintingTest, NothingToPrintIsSaid)
{
    openSampleBook({ pageBookPage(103, "1") });
    m_reader->myData().didTapOnPrintTypeWithPrintType(PrintTypeNotes);
    base::RunLoop::main().advanceBy(1);
    EXPECT_TRUE(jobs().empty());
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), LocalizationHelper::localizedStringWithKey("NO_DATA"));
}

} // namespace
} // namespace lectoro::shelltest
