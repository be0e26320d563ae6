// The learner table on screen: the two looks of a row, the fetch a row starts when it
// comes on screen, and a tap on a learner.

#include "TeacherReviewTestSupport.h"

#include "LectoroSDKWithReader/teacherreview/TeacherReviewStudentListTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace lectoro {
namespace {

using reviewtest::learner;
using reviewtest::pageWithWork;
using reviewtest::PanelTest;
using reviewtest::RecordingPanel;
using reviewtest::workResult;

// Fixture for the learner table's rows: it fetches a row's cell and checks which of the two looks
// that row shows.
class LearnerRowTest : public PanelTest {
protected:
    // The cell comes from the table's own cellForRowAtIndexPath in section 0; the cast gives null
    // if that cell is another type, so callers assert on it before use.
    std::shared_ptr<TeacherReviewStudentListTableViewCell> row(RecordingPanel& panel, int index)
    {
        return std::dynamic_pointer_cast<TeacherReviewStudentListTableViewCell>(
            panel.studentListTableView()->cellForRowAtIndexPath({ 0, index }));
    }

    // Not-submitted look: the status label and the blur sit in the main view, the blur is the last
    // subview so it lies on top, and the name hangs from its top anchor rather than being centred.
    static bool showsNotSubmitted(const TeacherReviewStudentListTableViewCell& cell)
    {
        return !cell.isDataAvailable && cell.submitStatusLabel()->superview() == cell.mainView()
            && cell.blurView()->superview() == cell.mainView() && cell.mainView()->subviews().back() == cell.blurView()
            && cell.userNamaLabelTopAnchor()->isActive() && !cell.userNamaLabelCenterYAnchor()->isActive();
    }
    // Submitted look: the status label and the blur are taken out of the view, and the name is
    // centred vertically with the top anchor off.
    static bool showsSubmitted(const TeacherReviewStudentListTableViewCell& cell)
    {
        return cell.isDataAvailable && !cell.submitStatusLabel()->superview() && !cell.blurView()->superview()
            && cell.userNamaLabelCenterYAnchor()->isActive() && !cell.userNamaLabelTopAnchor()->isActive();
    }
};

TEST_F(LearnerRowTest, RowsShowNameAndYetToSubmitUntilTheWorkArrives)
{
    // Ann has a picture URL that cannot be read, and Bob has none.
    auto panel = makePanel({ learner(int64_t { 11 }, "Ann", "Lemmory", "file:///nowhere.png"), learner(int64_t { 12 }, "Bob", "Ng") });
    uitest::showInWindow(panel);
    settle();
    auto ann = row(*panel, 0);
    ASSERT_TRUE(ann);
    // The reuse identifier is the learner id as text, so id 11 gives "11".
    EXPECT_EQ(ann->reuseIdentifier(), "11");
    EXPECT_EQ(ann->userNameLabel()->text(), "Ann Lemmory");
    EXPECT_EQ(ann->submitStatusLabel()->text(), "Yet to submit");
    EXPECT_TRUE(showsNotSubmitted(*ann));
    // The blur over a waiting row is white at 60% alpha.
    EXPECT_EQ(ann->blurView()->backgroundColor(), ui::Color::white().withAlpha(0.6));
    // An unreadable picture leaves the placeholder.
    EXPECT_EQ(ann->profileImageView()->image()->name(), "User_Profile_Pic");

    // Work for learner 11: page 7 with one pen drawing in its list.
    panel->setSubmittedStudentUGCArray(workResult("11", { pageWithWork(7) }));
    settle();
    // The main run loop's clock moves on by 3, so work the panel scheduled on it runs before the
    // rows are read again.
    base::RunLoop::main().advanceBy(3);
    ann = row(*panel, 0);
    EXPECT_TRUE(showsSubmitted(*ann));
    // Bob got no answer, so his row keeps the waiting look.
    EXPECT_TRUE(showsNotSubmitted(*row(*panel, 1)));
    // A submitted row is final.
    panel->studentListTableView()->reloadData();
    // The same cell object comes back after the reload, so the submitted look is not rebuilt or
    // reset.
    EXPECT_EQ(row(*panel, 0), ann);
    EXPECT_TRUE(showsSubmitted(*ann));
}

TEST_F(LearnerRowTest, RowsOnScreenClaimTheirLearnersOnce)
{
    auto panel = makePanel({ learner(int64_t { 11 }, "Ann", "Lemmory"), learner(int64_t { 12 }, "Bob", "Ng"),
        learner(int64_t { 13 }, "Cy", "Po") });
    uitest::showInWindow(panel);
    settle();
    // The chain took the first; the rows on screen claimed the other two at once.
    auto ids = panel->fetchedIDs();
    // Fetches are made on worker threads, so their order is not fixed; sorting makes the
    // comparison stable.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "11", "12", "13" }));
    // No learner is left pending once the chain and the visible rows have each taken theirs.
    EXPECT_TRUE(panel->studentIdArray().empty());
    panel->studentListTableView()->reloadData();
    base::RunLoop::main().advanceBy(6);
    settle();
    // A reload plus 6 more ticks asks nobody twice: there are still three fetches, one per
    // learner.
    EXPECT_EQ(panel->fetches().size(), 3u);
    EXPECT_EQ(panel->learnerFetchesAwaited(), 3u);

    // The first answer finds nobody left to ask and stops the timer while the rows' claims
    // are still out; the last of them still lands in the table.
    panel->setSubmittedStudentUGCArray(workResult("11", {}));
    settle();
    EXPECT_FALSE(panel->scheduledTimer());
    EXPECT_EQ(panel->learnerFetchesAwaited(), 2u);
    // A failure for 12 also settles its claim, so the awaited count goes from 2 to 1 here and to 0
    // after 13 answers.
    panel->serviceFailedWithLearnerID("12");
    panel->setSubmittedStudentUGCArray(workResult("13", { pageWithWork(7) }));
    settle();
    EXPECT_EQ(panel->learnerFetchesAwaited(), 0u);
    EXPECT_TRUE(showsSubmitted(*row(*panel, 2)));
    // An answer nobody asked for owes nothing.
    panel->setSubmittedStudentUGCArray(workResult("99", {}));
    settle();
    EXPECT_EQ(panel->learnerFetchesAwaited(), 0u);

    // Without a fetch callback a row leaves its learner pending.
    auto quiet = makePanel({ learner(int64_t { 21 }, "Dee", "Um") });
    // The callback is cleared before the panel is shown, so no row can hand its learner to an
    // owner.
    quiet->FetchEachLearnerData = nullptr;
    uitest::showInWindow(quiet);
    settle();
    EXPECT_TRUE(quiet->studentIdArray().empty()) << "the chain took it, with nobody to ask";
    auto pending = makePanel({ learner(int64_t { 31 }, "Eve", "Vo"), learner(int64_t { 32 }, "Fay", "Wu") });
    pending->FetchEachLearnerData = nullptr;
    uitest::showInWindow(pending);
    settle();
    // Only "32" stays pending: the chain took 31, and Fay's row had no callback to claim her with.
    EXPECT_EQ(pending->studentIdArray().keys(), (std::vector<std::string> { "32" }));
}

TEST_F(LearnerRowTest, TapHandsOverALearnerWithAnyPages)
{
    auto panel = makePanel({ learner(int64_t { 11 }, "Ann", "Lemmory", "https://pics/ann.png"),
        learner(int64_t { 12 }, "Bob", "Ng", "https://pics/bob.png"),
        learner(int64_t { 13 }, "Cy", "Po") });
    std::vector<std::pair<std::string, size_t>> opened;
    // Each opened learner is recorded as its id and the number of pages handed over.
    panel->LearnerSelectionAction = [&](const base::Value& pages, const std::string& id) {
        opened.push_back({ id, pages.count() });
    };
    uitest::showInWindow(panel);
    settle();
    // Ann gets two pages with work.
    panel->setSubmittedStudentUGCArray(workResult("11", { pageWithWork(7), pageWithWork(8) }));
    // Pages whose lists are empty: the row says "Yet to submit", yet the tap opens them.
    panel->setSubmittedStudentUGCArray(workResult("12", { pageWithWork(9, false) }));
    settle();
    base::RunLoop::main().advanceBy(3);
    EXPECT_TRUE(showsNotSubmitted(*row(*panel, 1)));

    const auto& table = panel->studentListTableView();
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    EXPECT_EQ(*panel->selectedLearnerName, "Ann Lemmory");
    EXPECT_EQ(*panel->selectedLearnerImageUrl, "https://pics/ann.png");
    EXPECT_EQ(*panel->selectedLearnerID, "11");
    // Bob's tap opens his one page even though its list is empty.
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 1 }));
    // No work: the selection moves, nothing opens.
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 2 }));
    EXPECT_EQ(*panel->selectedLearnerID, "13");
    // Cy never got a result, so only two learners opened: 11 with 2 pages and 12 with 1.
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, size_t>> { { "11", 2u }, { "12", 1u } }));
}

TEST_F(LearnerRowTest, RowGeometryFollowsTheDevice)
{
    struct Case {
        chrometest::Device device;
        double height, picture, radius;
    };
    // Phone rows are 55 tall with a 35-wide picture rounded by 17; pad rows are 60, 40 and 20.
    for (const auto& c : { Case { chrometest::Device::Phone, 55, 35, 17 }, Case { chrometest::Device::Pad, 60, 40, 20 } }) {
        SCOPED_TRACE(chrometest::deviceName(c.device));
        // The device is set before the panel is made, so the panel lays out for that device.
        useDevice(c.device);
        auto panel = makePanel({ learner(int64_t { 11 }, "Ann", "Lemmory") });
        uitest::showInWindow(panel);
        settle();
        EXPECT_DOUBLE_EQ(panel->studentListTableView()->rectForRowAtIndexPath({ 0, 0 }).height(), c.height);
        auto cell = row(*panel, 0);
        ASSERT_TRUE(cell);
        const auto& picture = *cell->profileImageView();
        EXPECT_EQ(picture.constraintWithFirstAttribute(ui::LayoutAttribute::Width)->constant(), c.picture);
        EXPECT_EQ(picture.constraintWithFirstAttribute(ui::LayoutAttribute::Height)->constant(), c.picture);
        EXPECT_EQ(picture.layer()->cornerRadius(), c.radius);
        // Clipping must be on for the corner radius to cut the picture.
        EXPECT_TRUE(picture.clipsToBounds());
        // The name's top gap is 10 on both devices.
        EXPECT_EQ(cell->userNamaLabelTopAnchor()->constant(), 10);
    }
}

} // namespace
} // namespace lectoro
