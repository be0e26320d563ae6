// Printing through the launcher. The host's print limit on a reflowable book: the top bar's
// print item is away in a chapter the host does not list, before and after the device turns
// (the turn builds the bars again), and prints in a listed chapter after a turn. The print
// button on a page book's page: the print-page screen over the reader while the dialog
// runs, on a phone and a tablet held upright and turned. My Data's print options (a card on
// a tablet, an action sheet on a phone), turned while open, print the kind picked.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/mydata/LXMyDataPrintOptionsController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/PrintPageViewController.h"

#include "platform/print/PrintInteractionController.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace lectoro::journeys {

namespace {

class PrintJourneyBase : public Journey {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        auto& printer = print::PrintInteractionController::shared();
        printer.reset();
        printer.setOutputFolder((m_storage / "prints").string());
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_settings->setIsPrintEnabled(true);
    }
    void TearDown() override
    {
        print::PrintInteractionController::shared().reset();
        Journey::TearDown();
    }

    static size_t printJobs() { return print::PrintInteractionController::shared().jobs().size(); }
};

class PrintJourney : public PrintJourneyBase {
protected:
    void SetUp() override
    {
        PrintJourneyBase::SetUp();
        // The host names the one printable chapter before the book has loaded.
        m_afterLaunch = [this] {
            if (auto reader = m_launcher->reader())
                reader->setPrintEnabledPageArray(std::string("text/chapter-3.xhtml"));
        };
    }

};

TEST_F(PrintJourney, ThePrintLimitHoldsAfterATurnInAChapterTheHostDoesNotList)
{
    auto reader = open(SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(reader);
    ASSERT_EQ(pageOnScreen(*reader).substr(pageOnScreen(*reader).rfind('/') + 1), "0") << "the first chapter";

    struct Step {
        const char* name;
        ui::Orientation orientation;
    };
    for (const Step& step : { Step { "before-turn", ui::Orientation::Portrait },
             Step { "turned", ui::Orientation::LandscapeLeft }, Step { "turned-back", ui::Orientation::Portrait } }) {
        SCOPED_TRACE(step.name);
        if (ui::Environment::current().interfaceOrientation() != step.orientation)
            turn(step.orientation);
        auto item = testing::readerBarItem(*reader, PlayerItemPrint);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->alpha(), 0.0);
        picture(step.name);
        // A finger where the item lies meets nothing that prints.
        EXPECT_FALSE(uitest::tap(*item));
        settle();
        EXPECT_EQ(printJobs(), 0u);
        // The bars go away again before the next turn.
        EXPECT_TRUE(testing::tapPage(*reader));
        settle();
    }
}

TEST_F(PrintJourney, AListedChapterStillPrintsAfterATurn)
{
    auto reader = open(SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(reader);
    rendererOf(*reader)->navigateToPageNumber("text/chapter-3.xhtml");
    settle();
    turn(ui::Orientation::LandscapeLeft);
    auto item = testing::readerBarItem(*reader, PlayerItemPrint);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->alpha(), 1.0);
    picture("listed-turned");
    ASSERT_TRUE(testing::tapReaderBarItem(*reader, PlayerItemPrint));
    settle();
    ASSERT_EQ(printJobs(), 1u);
    EXPECT_EQ(print::PrintInteractionController::shared().jobs().back().outcome, print::PrintOutcome::Completed);
}

// MARK: - The print-page screen of a page book

class PrintPageJourney : public PrintJourneyBase, public ::testing::WithParamInterface<HeldDevice> { };

// The print button on the page dims the reader under the print dialog; printing writes the
// page, with the reader's watermark, and gives the page back.
TEST_P(PrintPageJourney, ThePagesPrintButtonPrintsThatPageUnderTheDimmedReader)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    const auto page = rendererOf(*reader)->getActivePages().front().pageID;
    auto button = viewNamed(*reader->view(), "printPageButton" + std::to_string(page));
    ASSERT_TRUE(button) << "the page carries its print button";
    picture("page");
    // The glyph is drawn inside its button, which stands clear of the page's edge: just
    // beside the button the page shows, not the glyph spilling out towards the edge.
    {
        const ui::Rect placed = button->convertRectTo(button->bounds(), nullptr);
        auto pageView = rendererOf(*reader)->pageView(page);
        ASSERT_TRUE(pageView);
        const ui::Rect shown = pageView->convertRectTo(pageView->bounds(), nullptr);
        EXPECT_GE(placed.minX() - shown.minX(), 12) << "the print button hugs the page's edge";
        auto beside = windowPixelAt({ placed.minX() - 2, placed.midY() });
        ASSERT_TRUE(beside) << "no picture of the screen";
        EXPECT_GT(beside->relativeLuminance(), 0.5) << "the print glyph spills out of its button";
    }

    // The job waits on the dialog until the run loop turns: the screen under it first.
    ASSERT_TRUE(uitest::tap(*button));
    base::RunLoop::main().runUntil([&] { return reader->myData().printPageVC() != nullptr; }, 1);
    auto screen = reader->myData().printPageVC();
    ASSERT_TRUE(screen && screen->viewIfLoaded() && screen->viewIfLoaded()->window());
    EXPECT_EQ(uitest::visibleRectInWindow(*screen->view()), uitest::visibleRectInWindow(*reader->view()))
        << "the print-page screen lies over the whole reader";
    picture("print-page");

    settle();
    ASSERT_EQ(printJobs(), 1u);
    const auto& job = print::PrintInteractionController::shared().jobs().back();
    EXPECT_EQ(job.outcome, print::PrintOutcome::Completed);
    EXPECT_EQ(job.pageCount, 1);
    ASSERT_FALSE(job.watermarks.empty());
    EXPECT_NE(job.watermarks.front().text.find("User id=" + m_userID), std::string::npos) << job.watermarks.front().text;
    EXPECT_FALSE(reader->myData().printPageVC()) << "the screen goes with the finished job";
    picture("printed");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Devices, PrintPageJourney, everyHeldDevice(), heldDeviceName);

// MARK: - My Data's print options

class MyDataPrintJourney : public PrintJourneyBase, public ::testing::WithParamInterface<HeldDevice> {
protected:
    void SetUp() override
    {
        PrintJourneyBase::SetUp();
        m_settings->setIsHighLightEnabled(true);
        m_settings->setIsContextualNoteEnabled(true);
        m_settings->setIsMydataEnabled(true);
        m_settings->setIsMyDataPrintEnabled(true);
    }

    bool pad() const { return GetParam().idiom == ui::UserInterfaceIdiom::Pad; }

    // A highlight and a note on the first page, made there with a finger's selection and
    // kept in the reader's store, so both kinds have something to print.
    ::testing::AssertionResult keepAHighlightAndANote(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        const auto page = renderer->getActivePages().front();
        for (auto [from, to, note] : { std::tuple { 1, 2, "" }, std::tuple { 5, 7, "water keeps time" } }) {
            if (!renderer->selectWords(page.pageID, from, to))
                return ::testing::AssertionFailure() << "no words " << from << "-" << to << " on the page";
            auto record = renderer->getHighlightForSelectedTextWithTextColor("#FFE082", "#FFE082");
            if (!record)
                return ::testing::AssertionFailure() << "the selection gave no record";
            record->noteText = note;
            if (!reader.context().dbManager->saveHighlight(record, "1001", std::stoll(m_userID)).ok())
                return ::testing::AssertionFailure() << "the store refused the record";
        }
        renderer->tapPoint(page.pageID, { 5, 5 });
        settle();
        return ::testing::AssertionSuccess();
    }

    // The tablet's card in the middle of the window, whole, with its list and both buttons
    // inside it.
    static void expectCardInTheMiddle(LXMyDataPrintOptionsController& options)
    {
        auto window = ui::Environment::current().keyWindow();
        ASSERT_TRUE(window);
        auto& card = *options.card();
        const ui::Rect inWindow = card.convertRectTo(card.bounds(), window.get());
        EXPECT_EQ(inWindow.size, (ui::Size { 280, 260 }));
        EXPECT_NEAR(inWindow.midX(), window->bounds().midX(), 0.5);
        EXPECT_NEAR(inWindow.midY(), window->bounds().midY(), 0.5);
        for (ui::View* part : std::initializer_list<ui::View*> {
                 options.tableView().get(), options.printButton().get(), options.cancelButton().get() })
            EXPECT_TRUE(card.bounds().contains(part->frame())) << part->className() << " lies outside the card";
        EXPECT_TRUE(uitest::isTouchable(*options.printButton()));
        EXPECT_TRUE(uitest::isTouchable(*options.cancelButton()));
    }
};

TEST_P(MyDataPrintJourney, ThePrintOptionsFollowATurnAndPrintTheKindPicked)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(keepAHighlightAndANote(*reader));
    holdAs(GetParam().orientation);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemMyData));
    auto myData = presentedScreen<LXMyDataViewController>(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->printButton()));
    uitest::completePresentations();
    settle();
    auto options = reader->myData().printOptionsController();
    ASSERT_TRUE(options && options->view()->isInWindow()) << "the print options show";
    EXPECT_EQ(options->hiddenPrintType, PrintTypeNone) << "both kinds have something to print";
    picture("print-options");
    if (pad())
        expectCardInTheMiddle(*options);

    // Turned with the options open, the card is in the middle of the turned window.
    turn(turnedFrom(GetParam().orientation));
    ASSERT_TRUE(options->view()->isInWindow()) << "the print options stay through the turn";
    EXPECT_EQ(options->view()->frame(), ui::Environment::current().keyWindow()->bounds());
    picture("print-options-turned");

    const std::string highlights = LocalizationHelper::localizedStringWithKey("HIGHLIGHTS_KEY");
    if (pad()) {
        expectCardInTheMiddle(*options);
        // The dimmed page around the card, turned, still takes a tap that closes it unprinted.
        ASSERT_TRUE(tapAndSettle(*options->view(), ui::Point { 10, 10 }));
        uitest::completePresentations();
        EXPECT_FALSE(options->view()->isInWindow()) << "a tap beside the card closes it";
        EXPECT_EQ(printJobs(), 0u);
        ASSERT_TRUE(tapAndSettle(*myData->printButton()));
        uitest::completePresentations();
        settle();
        options = reader->myData().printOptionsController();
        ASSERT_TRUE(options && options->view()->isInWindow()) << "the print options show again";
        expectCardInTheMiddle(*options);
        ASSERT_TRUE(uitest::tapRow(*options->tableView(), { 0, PrintTypeHighlights }));
        settle();
        picture("highlights-picked");
        ASSERT_TRUE(tapAndSettle(*options->printButton()));
    } else {
        auto sheet = uitest::topmostAlert();
        ASSERT_TRUE(sheet) << "a phone offers the kinds as an action sheet";
        ASSERT_TRUE(uitest::tapAction(highlights));
    }
    uitest::completePresentations();
    settle();
    EXPECT_FALSE(options->view()->isInWindow()) << "the options go once a kind is printed";
    ASSERT_EQ(printJobs(), 1u);
    const auto& job = print::PrintInteractionController::shared().jobs().back();
    EXPECT_EQ(job.info.jobName, highlights) << "the highlights were printed";
    EXPECT_EQ(job.outcome, print::PrintOutcome::Completed);
}

INSTANTIATE_TEST_SUITE_P(Devices, MyDataPrintJourney, everyHeldDevice(), heldDeviceName);

} // namespace

} // namespace lectoro::journeys
