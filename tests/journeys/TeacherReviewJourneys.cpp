// A teacher's review through the launcher, on a phone and a tablet held upright and turned:
// Ada has handed in work from her own device; the teacher opens the sample page book,
// taps the review item, picks the class, opens Ada from the learner panel, marks her page
// with the review pen, asks for a report of her work by mail and leaves review with Done; and
// resets all her pages, after which the service no longer holds that work.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"
#include "reader/ReaderJourneySupport.h"
#include "teacherreview/TeacherReviewEndToEndSupport.h"

#include "LectoroSDKWithReader/annotations/pen/ResetAllViewController.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/reader/ReaderBars.h"
#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/chrome/LectoroPenToolColorPalleteViewController.h"
#include "LectoroSDKWithReader/reader/help/HelpScreen.h"
#include "LectoroSDKWithReader/reader/help/ReaderHelp.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/teacherreview/TeacherAnnotationCells.h"
#include "LectoroSDKWithReader/teacherreview/TeacherAnnotationViewController.h"
#include "LectoroSDKWithReader/teacherreview/report/GenerateReportMailViewController.h"
#include "LectoroSDKWithReader/teacherreview/report/GenerateReportViewController.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lectoro::journeys {
namespace {

using reviewe2e::adaID;
using reviewe2e::teacherID;
constexpr int64_t cleoID = 9000000004;

class TeacherReviewJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        setBiologyClass(base::Value::List { testing::classMember(adaID, "Ada", "Fennick"),
            testing::classMember(reviewe2e::benID, "Ben", "Ostrowe") });
        // The report service knows two of the book's chapters.
        inProcessService().setBookTOC(reviewe2e::bookID, base::Value::List { 2, 3 });
        m_userID = std::to_string(teacherID);
        m_role = "TEACHER";
        m_email = "tess@school.example";
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_withClassAssociation = true;
        // The in-process service is the device's network.
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityWithSource(
            std::make_shared<testing::JourneyNetwork>(std::make_shared<bool>(true))));
    }
    void TearDown() override
    {
        Journey::TearDown();
        // The network as a fresh process finds it, so the next test does not start offline.
        LectoroNetworkManager::getInstance().setInternetReachability(Reachability::reachabilityForInternetConnection());
    }

    // The book's one class, Biology, taught by Tess, with these learners.
    void setBiologyClass(base::Value::List learners)
    {
        inProcessService().setClassInfo(reviewe2e::bookID,
            base::Value::List { base::Value::Dictionary {
                { "classId", "class-1" },
                { "classTitle", "Biology" },
                { "teachers", base::Value::List { testing::classMember(teacherID, "Tess", "Teach") } },
                { "learners", std::move(learners) },
            } });
    }

    // The sample page book opened by the teacher on the device held as the test says.
    std::shared_ptr<ReaderViewController> openHeld()
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        if (GetParam().orientation != ui::Orientation::Portrait) {
            turnDevice(m_launcher, GetParam().orientation);
            settle();
            base::RunLoop::main().advanceBy(1);
            settle();
            picture("turned");
        }
        return reader;
    }

    // Lets the learners' work come in (the panel fetches one learner at a time).
    void settleFetches()
    {
        for (int i = 0; i < 4; ++i)
            settle();
    }

    // Every page on screen lies whole between the review bars: none of the learner's work
    // is hidden under them.
    static ::testing::AssertionResult pagesClearOfReviewBars(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        auto top = reader.context().penToolActionBarView;
        auto bottom = reader.context().penToolActionBottomBarView;
        if (!renderer || !top || !bottom)
            return ::testing::AssertionFailure() << "no review bars";
        const auto window = ui::Environment::current().keyWindow();
        const ui::Rect topBar = top->convertRectTo(top->bounds(), window.get());
        const ui::Rect bottomBar = bottom->convertRectTo(bottom->bounds(), window.get());
        for (const auto& shown : renderer->getActivePages()) {
            auto page = renderer->pageView(shown.pageID);
            if (!page)
                continue;
            const ui::Rect onScreen = page->convertRectTo(page->bounds(), window.get());
            if (onScreen.minY() < topBar.maxY() - 0.5 || onScreen.maxY() > bottomBar.minY() + 0.5)
                return ::testing::AssertionFailure() << "page " << shown.pageID << " spans " << onScreen.minY() << "-"
                                                     << onScreen.maxY() << " between bars ending at " << topBar.maxY()
                                                     << " and starting at " << bottomBar.minY();
        }
        return ::testing::AssertionSuccess();
    }

    // Ada's drawing is drawn where she drew it on her page: the window shows her pen's
    // colour on the line, not the page's paper.
    static ::testing::AssertionResult showsAdasDrawing(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        auto page = renderer ? renderer->pageView(106) : nullptr;
        if (!page)
            return ::testing::AssertionFailure() << "page 106 is not shown";
        const ui::Size size = renderer->pageSize(106);
        if (size.width <= 0 || size.height <= 0)
            return ::testing::AssertionFailure() << "page 106 has no size";
        const ui::Rect bounds = page->bounds();
        const ui::Point ink = page->convertPointTo({ bounds.minX() + reviewe2e::adasUnderlineInk.x * bounds.width() / size.width,
                                                        bounds.minY() + reviewe2e::adasUnderlineInk.y * bounds.height() / size.height },
            ui::Environment::current().keyWindow().get());
        const auto shown = windowPixelsAt({ ink }).front();
        if (!shown)
            return ::testing::AssertionFailure() << "no picture of the window";
        // Her pen's colour, not the page's cream paper (the line's middle is solid ink).
        const ui::Color pen = UIColorExpanded::colorWithHexString(reviewe2e::adasPenColor).value_or(ui::Color::clear());
        if (std::abs(shown->redComponent() - pen.redComponent()) < 0.1
            && std::abs(shown->greenComponent() - pen.greenComponent()) < 0.1
            && std::abs(shown->blueComponent() - pen.blueComponent()) < 0.1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at (" << ink.x << ", " << ink.y << ") the window shows " << shown->toDebugString();
    }

    static bool showsPage(ReaderViewController& reader, int64_t page)
    {
        for (const auto& shown : rendererOf(reader)->getActivePages()) {
            if (shown.pageID == page)
                return true;
        }
        return false;
    }

    // The review item, the class and Ada from the learner panel: her work under the review
    // bars. Null when a step is not reached.
    std::shared_ptr<TeacherReviewViewController> reviewAda(ReaderViewController& reader)
    {
        auto review = mainBarItem(reader, PlayerItemTeacherReview);
        EXPECT_TRUE(review) << "the bars offer the review item";
        if (!review || !tapAndSettle(*review))
            return nullptr;
        auto picker = presentedScreen<TeacherReviewClassListViewController>(reader);
        if (!picker)
            return nullptr;
        picture("class-list");
        if (!uitest::tapRow(*picker->classListTableView(), { 0, 0 }))
            return nullptr;
        settleFetches();
        auto panel = presentedScreen<TeacherReviewViewController>(reader);
        if (!panel)
            return nullptr;
        return panel;
    }

    // Ada's learner row, then her page under the review bars with help out of the way.
    // The review's first help overlay is closed unless the journey looks at it itself.
    ::testing::AssertionResult openAdasPage(
        ReaderViewController& reader, TeacherReviewViewController& panel, bool keepHelp = false)
    {
        if (auto tapped = uitest::tapRow(*panel.studentListTableView(), { 0, 0 }); !tapped)
            return tapped;
        settleFetches();
        if (reader.activeMode() != ReaderActiveModeTeacherReview)
            return ::testing::AssertionFailure() << "review did not start";
        if (!keepHelp)
            testing::closeHelpIfShown(reader);
        settle();
        return ::testing::AssertionSuccess();
    }

    // The teacher's mark: the review pen draws a stroke across the right of the screen (her
    // page, also when a turned device shows two).
    ::testing::AssertionResult markWithReviewPen(ReaderViewController& reader)
    {
        auto& teacherReview = reader.teacherReview();
        if (!teacherReview.penToolController())
            teacherReview.actionForTeacherReviewPageChanged();
        auto pen = teacherReview.penToolController();
        if (!pen)
            return ::testing::AssertionFailure() << "no review pen";
        teacherReview.didSelectPenTypeForTeacherReview();
        const double width = ui::Environment::current().screenSize().width;
        pen->drawStroke({ { width * 0.55, 200 }, { width * 0.75, 260 } });
        settle();
        return ::testing::AssertionSuccess();
    }

    // A finger on the control of `root` known by that identifier; what it presents or
    // dismisses runs out.
    ::testing::AssertionResult tapControl(ui::View& root, const std::string& identifier)
    {
        auto control = root.viewWithAccessibilityIdentifier(identifier);
        if (!control)
            return ::testing::AssertionFailure() << "no " << identifier;
        auto tapped = tapAndSettle(*control);
        uitest::completePresentations();
        settle();
        return tapped;
    }

    // Those records still standing: a cleared answer or drawing stays listed, marked deleted,
    // so that the save can tell the service.
    static size_t liveRecordsUnderReview(const TeacherReviewViewController& panel)
    {
        size_t count = 0;
        if (panel.studentPageUGCDictionary) {
            for (const auto& [page, records] : *panel.studentPageUGCDictionary)
                count += std::count_if(records.begin(), records.end(),
                    [](const auto& record) { return record && record->status != UGCStatusDeleted; });
        }
        return count;
    }

};

TEST_P(TeacherReviewJourney, ClassLearnerMarksReportAndDone)
{
    reviewe2e::submitWork(*m_companion, adaID, true);
    auto reader = openHeld();
    ASSERT_TRUE(reader);

    // The review item of the reader's bar opens the class picker; the class, the learner
    // panel: Ada (with work) and Ben (yet to submit).
    auto panel = reviewAda(*reader);
    ASSERT_TRUE(panel);
    auto ben = std::dynamic_pointer_cast<TeacherReviewStudentListTableViewCell>(
        panel->studentListTableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->submitStatusLabel()->text(), "Yet to submit");
    // The teacher asks to see the learners' drawings with their answers.
    ASSERT_TRUE(tapAndSettle(*panel->annotationSwitch()));
    ASSERT_TRUE(panel->annotationSwitch()->isOn());
    picture("learner-panel");

    // Ada: her page with work under the review bars.
    ASSERT_TRUE(openAdasPage(*reader, *panel, /*keepHelp=*/true));
    EXPECT_FALSE(reader->presentedViewController());
    // The review's own help overlay explains its bars once.
    auto help = reader->chrome().help().helpScreen();
    ASSERT_TRUE(help && help->view()->window()) << "a first review shows its help";
    EXPECT_TRUE(help->isForTeacherReview());
    picture("review-help");
    ASSERT_TRUE(uitest::swipe(*help->view(), ui::SwipeDirection::Left));
    settle();
    EXPECT_EQ(help->button()->currentTitle(), "Got It");
    picture("review-help-second-screen");
    testing::closeHelpIfShown(*reader);
    settle();
    EXPECT_TRUE(showsPage(*reader, 106)) << "the page with her work";
    auto& teacherReview = reader->teacherReview();
    // The page label has no room beside the learner on a phone held upright.
    if (auto pageLabel = teacherReview.getTeacherViewPlayerActionBarItemLabelWithTag(PlayerItemPageNumber)) {
        EXPECT_NE(pageLabel->text().find('4'), std::string::npos) << pageLabel->text();
    } else {
        EXPECT_EQ(GetParam().name, std::string("PhoneUpright"));
    }
    EXPECT_TRUE(pagesClearOfReviewBars(*reader));
    EXPECT_TRUE(showsAdasDrawing(*reader));
    picture("reviewing");

    // The teacher's mark: the review pen draws a stroke onto her page.
    const size_t before = reviewe2e::recordsUnderReview(*panel);
    ASSERT_TRUE(markWithReviewPen(*reader));
    EXPECT_EQ(reviewe2e::recordsUnderReview(*panel), before + 1) << "the mark joined her work";
    picture("marked");

    // The report: a chapter and Ada, then the mail sheet with the teacher's address.
    auto report = reviewe2e::reviewBarItem(*reader, PlayerItemGenerateReport);
    ASSERT_TRUE(report);
    ASSERT_TRUE(tapAndSettle(*report));
    auto choice = teacherReview.generateReportVC();
    ASSERT_TRUE(choice && choice->viewIfLoaded() && choice->viewIfLoaded()->window());
    ASSERT_EQ(choice->chapters().size(), 2u);
    picture("report-chapters");
    ASSERT_TRUE(uitest::tapRow(*choice->tableView(), { 0, 1 }));
    ASSERT_TRUE(choice->segmentedControl()->simulateSelectSegment(GenerateReportViewController::StudentSegment));
    settle();
    ASSERT_TRUE(uitest::tapRow(*choice->tableView(), { 0, 0 }));
    // Every row shows its box, ticked or not, so what is chosen can be seen.
    for (auto [row, ticked] : { std::pair { 0, true }, std::pair { 1, false } }) {
        auto cell = choice->tableView()->cellForRowAtIndexPath({ 0, row });
        ASSERT_TRUE(cell && cell->accessoryView()) << row;
        const auto& box = *cell->accessoryView();
        EXPECT_TRUE(ui::Environment::current().keyWindow()->bounds().contains(box.convertRectTo(box.bounds(), nullptr)))
            << row;
        EXPECT_EQ(cell->accessoryView()->accessibilityValue(), std::string(ticked ? "1" : "0")) << row;
    }
    picture("report-learners");
    ASSERT_TRUE(tapAndSettle(*choice->nextButton()));
    auto mail = teacherReview.mailVC();
    ASSERT_TRUE(mail && mail->viewIfLoaded() && mail->viewIfLoaded()->window());
    EXPECT_EQ(mail->emailField()->text(), "tess@school.example");
    picture("report-mail");
    ASSERT_TRUE(tapAndSettle(*mail->doneButton()));
    auto requests = inProcessService().reportRequests();
    ASSERT_EQ(requests.count(), 1u);
    EXPECT_EQ(requests.at(0)["userIds"], base::Value(base::Value::List { adaID }));
    EXPECT_EQ(requests.at(0)["emailID"].description(), "tess@school.example");
    picture("report-sent");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();

    // Done saves the review: the service holds the teacher's mark.
    auto done = teacherReview.getActionBarItemItemWithTag(PlayerItemDone);
    ASSERT_TRUE(done);
    ASSERT_TRUE(tapAndSettle(*done));
    picture("saved");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNone);
    picture("review-left");
}

TEST_P(TeacherReviewJourney, TheResetDialogKeepsHerWorkOnCancelAndClearsItOnOK)
{
    reviewe2e::submitWork(*m_companion, adaID, true);
    ASSERT_EQ(inProcessService().submittedWorkFor(adaID, reviewe2e::bookID).count(), 2u);
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto panel = reviewAda(*reader);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(openAdasPage(*reader, *panel));
    ASSERT_EQ(reviewe2e::recordsUnderReview(*panel), 2u) << "her drawing and her answer";

    // The teacher picks the review pen's colour from its palette; a touch beside the palette
    // puts it away and leaves the pen drawing.
    auto penItem = reviewe2e::reviewBarItem(*reader, PlayerItemTeacherPenColor);
    ASSERT_TRUE(penItem);
    ASSERT_TRUE(tapAndSettle(*penItem));
    auto palette = reader->readAloud().penColorPallete();
    ASSERT_TRUE(palette && palette->penItemsBar()) << "the review pen's colours show";
    const auto swatches = palette->penItemsBar()->items();
    ASSERT_FALSE(swatches.empty());
    ASSERT_TRUE(tapAndSettle(*swatches.front()));
    picture("review-pen-colours");
    const ui::Point beside { 100, 200 };
    auto outside = uitest::landAtWindowPoint(beside);
    ASSERT_TRUE(outside) << outside.obstacle;
    ASSERT_TRUE(uitest::longPress(
        *outside.view, outside.view->convertPointFrom(beside, ui::Environment::current().keyWindow().get())));
    settle();
    EXPECT_FALSE(reader->readAloud().penColorPallete());
    auto pen = reader->teacherReview().penToolController();
    ASSERT_TRUE(pen && pen->getPenMode() == PenToolModeDraw);
    const double width = ui::Environment::current().screenSize().width;
    pen->drawStroke({ { width * 0.55, 120 }, { width * 0.75, 180 } });
    settle();
    const size_t marked = liveRecordsUnderReview(*panel);
    ASSERT_EQ(marked, 3u) << "the mark joined her work";
    EXPECT_TRUE(pagesClearOfReviewBars(*reader));
    picture("marked");

    auto reset = reviewe2e::reviewBarItem(*reader, PlayerItemTeacherDelete);
    ASSERT_TRUE(reset && reset->isUserInteractionEnabled()) << "there is work to reset";
    auto openDialog = [&]() -> std::shared_ptr<ResetAllViewController> {
        if (!tapAndSettle(*reset))
            return nullptr;
        return presentedScreen<ResetAllViewController>(*reader);
    };

    // Cancel leaves her work and the mark as they were.
    auto dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), localized("RESET_ALL"));
    EXPECT_TRUE(dialog->isEnableCurrentPage()) << "the current page is chosen at first";
    picture("reset-dialog");
    ASSERT_TRUE(tapAndSettle(*dialog->cancelButton()));
    uitest::completePresentations();
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(liveRecordsUnderReview(*panel), marked);
    EXPECT_TRUE(panel->isFIBsAndPentoolAvailable());

    // All pages, OK: nothing of hers on the page is left standing.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(tapAndSettle(*dialog->allPageRadioIcon()->superview()));
    EXPECT_FALSE(dialog->isEnableCurrentPage());
    picture("reset-all-pages");
    ASSERT_TRUE(tapAndSettle(*dialog->okButton()));
    uitest::completePresentations();
    settle();
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(liveRecordsUnderReview(*panel), 0u) << "her answer, her drawing and the mark are cleared";
    EXPECT_FALSE(panel->isFIBsAndPentoolAvailable()) << "none of her work is left to review";
    EXPECT_FALSE(reset->isUserInteractionEnabled()) << "nothing is left to reset";
    for (const auto& shown : rendererOf(*reader)->getActivePages()) {
        const auto overlay = rendererOf(*reader)->overlayForPage(shown.pageID);
        EXPECT_TRUE(overlay.reviewUGC.empty() && overlay.penDrawings.empty())
            << "work left on page " << shown.pageID;
    }
    picture("reset-cleared");

    // Done saves the review: the service no longer holds her reset work.
    auto done = reader->teacherReview().getActionBarItemItemWithTag(PlayerItemDone);
    ASSERT_TRUE(done);
    ASSERT_TRUE(tapAndSettle(*done));
    settle();
    picture("saved");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();
    EXPECT_EQ(inProcessService().submittedWorkFor(adaID, reviewe2e::bookID).count(), 0u)
        << "the service no longer holds her reset work";
    picture("review-left");
}

// The learner row whose name reads `name` in the panel's list.
static std::shared_ptr<TeacherReviewStudentListTableViewCell> learnerRow(TeacherReviewViewController& panel, const std::string& name, int* row = nullptr)
{
    auto& table = *panel.studentListTableView();
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
        auto cell = std::dynamic_pointer_cast<TeacherReviewStudentListTableViewCell>(table.cellForRowAtIndexPath({ 0, r }));
        if (cell && cell->userNameLabel()->text().find(name) != std::string::npos) {
            if (row)
                *row = r;
            return cell;
        }
    }
    return nullptr;
}

TEST_P(TeacherReviewJourney, LearnerDropDownNextLearnerToolsAndChangeClass)
{
    // A third learner, Cleo, has handed in work too; Ben has not.
    setBiologyClass(base::Value::List { testing::classMember(adaID, "Ada", "Fennick"),
        testing::classMember(reviewe2e::benID, "Ben", "Ostrowe"), testing::classMember(cleoID, "Cleo", "Marsh") });
    reviewe2e::submitWork(*m_companion, adaID, true);
    reviewe2e::submitWork(*m_companion, cleoID, true);
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto panel = reviewAda(*reader);
    ASSERT_TRUE(panel);

    // Ben has handed in nothing: his row opens no review page, the panel stays.
    int benRow = -1;
    auto ben = learnerRow(*panel, "Ben", &benRow);
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->submitStatusLabel()->text(), "Yet to submit");
    ASSERT_TRUE(uitest::tapRow(*panel->studentListTableView(), { 0, benRow }));
    settleFetches();
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNone);
    EXPECT_EQ(presentedScreen<TeacherReviewViewController>(*reader), panel);
    picture("learner-not-submitted");

    // Change class: the panel gives way to the class picker; the class again, a new panel.
    ASSERT_TRUE(tapControl(*panel->view(), "ChangeClassButton"));
    auto picker = presentedScreen<TeacherReviewClassListViewController>(*reader);
    ASSERT_TRUE(picker) << "the class picker is back";
    picture("change-class");
    ASSERT_TRUE(uitest::tapRow(*picker->classListTableView(), { 0, 0 }));
    settleFetches();
    panel = presentedScreen<TeacherReviewViewController>(*reader);
    ASSERT_TRUE(panel);

    // The Annotations switch on: the learners' drawings come with their answers.
    ASSERT_TRUE(tapAndSettle(*panel->annotationSwitch()));
    ASSERT_TRUE(panel->annotationSwitch()->isOn());
    picture("annotations-switch-on");

    // Ada's page, with her drawing showing.
    int adaRow = -1;
    ASSERT_TRUE(learnerRow(*panel, "Ada", &adaRow));
    ASSERT_TRUE(uitest::tapRow(*panel->studentListTableView(), { 0, adaRow }));
    settleFetches();
    ASSERT_EQ(reader->activeMode(), ReaderActiveModeTeacherReview);
    testing::closeHelpIfShown(*reader);
    settle();
    EXPECT_TRUE(showsAdasDrawing(*reader));
    picture("annotations-drawing-shown");

    // The learner drop-down ("Learner n / 3 ▾") opens the list of the class's learners.
    auto dropDown = reviewe2e::reviewBarItem(*reader, PlayerItemProfile);
    ASSERT_TRUE(dropDown);
    ASSERT_TRUE(tapAndSettle(*dropDown));
    settleFetches();
    auto list = presentedScreen<TeacherReviewViewController>(*reader);
    ASSERT_TRUE(list) << "the learner list is open";
    EXPECT_TRUE(learnerRow(*list, "Cleo"));
    picture("learner-drop-down-open");

    // Back to Ada, then the next learner with work: Cleo (Ben is passed over).
    ASSERT_TRUE(learnerRow(*list, "Ada", &adaRow));
    ASSERT_TRUE(uitest::tapRow(*list->studentListTableView(), { 0, adaRow }));
    settleFetches();
    ASSERT_EQ(reader->activeMode(), ReaderActiveModeTeacherReview);
    testing::closeHelpIfShown(*reader);
    auto next = reviewe2e::reviewBarItem(*reader, PlayerItemNextStudent);
    ASSERT_TRUE(next);
    ASSERT_TRUE(tapAndSettle(*next));
    settleFetches();
    testing::closeHelpIfShown(*reader);
    settle();
    ASSERT_EQ(reader->activeMode(), ReaderActiveModeTeacherReview);
    EXPECT_EQ(reader->teacherReview().selectLearnerIDForTeacherReview(), std::optional<std::string>(std::to_string(cleoID)));
    EXPECT_EQ(list->selectedLearnerName.value_or(""), "Cleo Marsh");
    picture("next-learner");

    // The eraser of the review bar: the review pen rubs out instead of drawing.
    auto eraser = reviewe2e::reviewBarItem(*reader, PlayerItemTeacherEraser);
    ASSERT_TRUE(eraser);
    ASSERT_TRUE(tapAndSettle(*eraser));
    auto pen = reader->teacherReview().penToolController();
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->getPenMode(), PenToolModeErase);
    picture("review-eraser");

    // The thumbnails of the review bar: the book's pages to jump to.
    auto thumbnails = reviewe2e::reviewBarItem(*reader, PlayerItemTeacherThumbnail);
    ASSERT_TRUE(thumbnails);
    ASSERT_TRUE(tapAndSettle(*thumbnails));
    picture("review-thumbnails");
}

TEST_P(TeacherReviewJourney, ReportWithoutChaptersAndAReportRefused)
{
    reviewe2e::submitWork(*m_companion, adaID, true);
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto panel = reviewAda(*reader);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(openAdasPage(*reader, *panel));
    auto& teacherReview = reader->teacherReview();

    // The service knows no chapter of the book: the choice says so instead of a list.
    inProcessService().setBookTOC(reviewe2e::bookID, base::Value::List {});
    auto report = reviewe2e::reviewBarItem(*reader, PlayerItemGenerateReport);
    ASSERT_TRUE(report);
    ASSERT_TRUE(tapAndSettle(*report));
    auto choice = teacherReview.generateReportVC();
    ASSERT_TRUE(choice && choice->viewIfLoaded() && choice->viewIfLoaded()->window());
    EXPECT_FALSE(choice->emptyLabel()->isHidden());
    EXPECT_EQ(choice->emptyLabel()->text(), localized("GENERATE_REPORT_NO_CHAPTERS"));
    EXPECT_FALSE(choice->nextButton()->isEnabled());
    picture("report-empty-selection");
    ASSERT_TRUE(tapControl(*choice->view(), "GenerateReportCancelButton"));

    // Chapters again, but only Ben, who handed in nothing: the service refuses the report.
    inProcessService().setBookTOC(reviewe2e::bookID, base::Value::List { 2, 3 });
    ASSERT_TRUE(tapAndSettle(*report));
    choice = teacherReview.generateReportVC();
    ASSERT_TRUE(choice && choice->viewIfLoaded() && choice->viewIfLoaded()->window());
    ASSERT_TRUE(uitest::tapRow(*choice->tableView(), { 0, 0 }));
    ASSERT_TRUE(choice->segmentedControl()->simulateSelectSegment(GenerateReportViewController::StudentSegment));
    settle();
    ASSERT_TRUE(uitest::tapRow(*choice->tableView(), { 0, 1 }));
    ASSERT_TRUE(tapAndSettle(*choice->nextButton()));
    auto mail = teacherReview.mailVC();
    ASSERT_TRUE(mail);
    ASSERT_TRUE(tapAndSettle(*mail->doneButton()));
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the refusal is told";
    EXPECT_EQ(alert->message().value_or(""), localized("GENERATE_REPORT_NO_KEY"));
    picture("report-failed");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();
}

// The older, self-contained review panel, as a host presents it over the reader with the
// book's classes from the reader's store: the class tab and its learners, each asked for
// from the host as the panel shows them.
TEST_P(TeacherReviewJourney, TheOlderReviewPanelAHostPresents)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto classes = reader->context().dbManager->bookClassInfoArrayForBookID(std::to_string(reviewe2e::bookID), teacherID);
    ASSERT_EQ(classes.size(), 1u) << "the reader stored the teacher's class";
    auto older = reader->teacherReview().getTeacherAnnocationViewController();
    ASSERT_TRUE(older);
    older->themeVo = reader->context().theme;
    older->setClasses(classes);
    auto asked = std::make_shared<std::atomic<int>>(0);
    older->fetchEachLearnerData = [asked](const std::string&, const std::string&) { ++*asked; };
    reader->presentViewController(older, true, {});
    uitest::completePresentations();
    settle();
    ASSERT_EQ(presentedScreen<TeacherAnnotationViewController>(*reader), older);
    EXPECT_EQ(older->classTitles(), std::vector<std::string> { "Biology" });
    ASSERT_EQ(older->tableView()->numberOfRowsInSection(0), 2);
    for (auto [row, name] : { std::pair { 0, "Ada" }, std::pair { 1, "Ben" } }) {
        auto cell = std::dynamic_pointer_cast<TeacherAnnotationTableViewCell>(
            older->tableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell) << row;
        EXPECT_NE(cell->nameLabel()->text().find(name), std::string::npos) << cell->nameLabel()->text();
    }
    base::waitForBackgroundWork();
    EXPECT_EQ(asked->load(), 2) << "each learner's work is asked of the host";
    picture("older-review-panel");

    // The host answers: Ada's work came (her row's dot), Ben's fetch failed (a "?" and a
    // refresh button).
    older->setSubmittedStudentUGCArray(base::Value::Dictionary { { std::to_string(adaID),
        base::Value::Dictionary { { "pageUgc",
            base::Value::List { base::Value::Dictionary {
                { "pageId", "106" }, { "folioID", "4" }, { "ugcList", base::Value::List {} } } } } } } });
    older->serviceFailedWithLearnerID(std::to_string(reviewe2e::benID));
    settle();
    auto benRow = std::dynamic_pointer_cast<TeacherAnnotationTableViewCell>(
        older->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(benRow);
    EXPECT_EQ(benRow->dotViewLabel()->text(), "?");
    EXPECT_FALSE(benRow->refreshButton()->isHidden());
    picture("older-review-panel-fetched");
}

INSTANTIATE_TEST_SUITE_P(Devices, TeacherReviewJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
