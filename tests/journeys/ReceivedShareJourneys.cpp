// A classmate's notes waiting in My Data: Ada shares two notes with Bo, and Bo finds both
// waiting among his received notes at once; he declines one, its row goes, the other still
// waits, and the service lists Bo among those who declined Ada's note. Opened again, the book
// still leaves the declined note off the page and off the list.

#include "journeys/MyDataJourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/NavigationController.h"

namespace lectoro::journeys {
namespace {

constexpr int64_t adaSharerID = 6000000001;
constexpr int64_t receivedClassTeacherID = 9000000001;

class ReceivedShareJourney : public MyDataJourney {
protected:
    base::Value::List theClass() { return testing::sharingClass(receivedClassTeacherID, adaSharerID, myDataClassmateID); }

    // Ada's notes on words of her first page, shared with Bo, uploaded as her book closes.
    ::testing::AssertionResult adaSharesNotes(const std::vector<std::pair<size_t, std::string>>& notes)
    {
        m_userID = std::to_string(adaSharerID);
        auto reader = openHeld(theClass());
        if (!reader)
            return ::testing::AssertionFailure() << "Ada's book did not open";
        auto renderer = rendererOf(*reader);
        const auto page = renderer->getActivePages().front();
        for (const auto& [firstWord, text] : notes) {
            if (!renderer->selectWords(page.pageID, firstWord, firstWord + 1))
                return ::testing::AssertionFailure() << "no words at " << firstWord;
            auto note = renderer->getHighlightForSelectedTextWithTextColor("#FFE082", "#FFE082");
            renderer->tapPoint(page.pageID, { 5, 5 });
            settle();
            if (!note)
                return ::testing::AssertionFailure() << "no note at " << firstWord;
            note->noteText = text;
            note->isShare = true;
            note->sharedUsers = base::Value::List { myDataClassmateID };
            if (!reader->context().dbManager->saveHighlight(note, "1001", adaSharerID).ok())
                return ::testing::AssertionFailure() << "the note is not stored";
        }
        if (!tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf))
            return ::testing::AssertionFailure() << "the book does not close";
        settle();
        if (m_launcher->reader())
            return ::testing::AssertionFailure() << "the book stays open";
        ui::Environment::current().rotateTo(ui::Orientation::Portrait);
        return ::testing::AssertionSuccess();
    }

    // Bo's waiting rows as the window shows them, top first.
    static std::vector<std::shared_ptr<LXMyDataNoteAnswerCell>> waitingRows()
    {
        auto rows = uitest::findDescendants<LXMyDataNoteAnswerCell>(ui::Environment::current().keyWindow());
        std::erase_if(rows, [](const auto& row) { return !shownOnMyData(*row); });
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return uitest::visibleRectInWindow(*a).minY() < uitest::visibleRectInWindow(*b).minY();
        });
        return rows;
    }

    std::string declinedBy()
    {
        std::string declined;
        const base::Value notes = inProcessService().ugcFor(adaSharerID, 1001);
        if (const auto* list = notes.asList())
            for (const auto& note : *list)
                declined += note["declinedUsers"].description();
        return declined;
    }
};

TEST_P(ReceivedShareJourney, SeveralReceivedNotesWaitTogetherAndADeclinedOneLeavesTheList)
{
    ASSERT_TRUE(adaSharesNotes({ { 1, "Look at the tide" }, { 5, "The keeper's log" } }));

    m_userID = std::to_string(myDataClassmateID);
    auto reader = openHeld(theClass());
    ASSERT_TRUE(reader);
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notificationButton()));
    auto rows = waitingRows();
    ASSERT_EQ(rows.size(), 2u) << "both notes wait for an answer";
    for (const auto& row : rows) {
        EXPECT_NE(row->creatorNameLabel()->text().find("Ada Fennick"), std::string::npos)
            << row->creatorNameLabel()->text();
        EXPECT_TRUE(uitest::isTouchable(*row->rejectButton()));
    }
    picture("received-several");

    const std::string declined = rows.front()->ugcId;
    const std::string kept = rows.back()->ugcId;
    ASSERT_EQ(declinedBy().find(std::to_string(myDataClassmateID)), std::string::npos);
    ASSERT_TRUE(tapAndSettle(*rows.front()->rejectButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_NE(declinedBy().find(std::to_string(myDataClassmateID)), std::string::npos)
        << "the service hears Bo declined";
    rows = waitingRows();
    ASSERT_EQ(rows.size(), 1u) << "the declined note's row has gone";
    EXPECT_EQ(rows.front()->ugcId, kept);
    EXPECT_NE(rows.front()->ugcId, declined);
    picture("received-one-declined");

    // Back on the page, only the note still waiting is drawn there. A phone shows the
    // received notes on a screen of their own, left with its back button first.
    ASSERT_TRUE(leaveReceivedNotesScreen(*myData, settle));
    closeMyData(*reader, *myData);
    if (HasFatalFailure())
        return;
    auto renderer = rendererOf(*reader);
    size_t drawn = 0;
    for (const auto& page : renderer->getActivePages())
        for (const auto& highlight : renderer->overlayForPage(page.pageID).highlights)
            drawn += highlight->ugcID == declined ? 100 : 1;
    EXPECT_EQ(drawn, 1u) << "the declined note is drawn no more";
    picture("received-declined-page");

    // The answer outlives the book: opened again, with the store's copy and the service's
    // answer both read afresh, the declined note stays away and the other still waits.
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
    settle();
    ASSERT_FALSE(m_launcher->reader()) << "the book closes";
    reader.reset();
    myData.reset();
    rows.clear();
    reader = openHeld(theClass());
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    bool keptDrawn = false;
    bool declinedDrawn = false;
    for (const auto& page : renderer->getActivePages())
        for (const auto& highlight : renderer->overlayForPage(page.pageID).highlights) {
            keptDrawn |= highlight->ugcID == kept;
            declinedDrawn |= highlight->ugcID == declined;
        }
    EXPECT_FALSE(declinedDrawn) << "the declined note is not drawn after the book opens again";
    EXPECT_TRUE(keptDrawn) << "the note still waiting is drawn after the book opens again";
    picture("reopened-page");

    myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notificationButton()));
    rows = waitingRows();
    ASSERT_EQ(rows.size(), 1u) << "only the note still waiting is listed after the book opens again";
    EXPECT_EQ(rows.front()->ugcId, kept);
    picture("reopened-received");
}

INSTANTIATE_TEST_SUITE_P(Holdings, ReceivedShareJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
