/*
 * Builds a fake teacher-review setup in the reader and drives it like a teacher would. SetUp
 * stores two classes for the current book and makes pages 10 and 11 active. openClass taps the
 * review item, picks a class row and returns the learner panel. Each learner's annotation fetch
 * then waits in the fake service until pendingFetches or answerFetch finds it by learnerId and
 * answers it. So a test must call openClass before answering fetches, and reviewAda and
 * reviewAdaWithKnownWork do these steps in that order.
 */
#pragma once

// Teacher review inside a reader with the fake renderer and service: the class picker
// with the book's classes, a chosen class's panel, each learner's fetch answered by the
// test, and a learner opened for review.

#include "reader/bars/BarsTestSupport.h"
#include "reader/shell/ShellTestSupport.h"
#include "teacherreview/TeacherReviewTestSupport.h"

#include "LectoroSDKWithReader/reader/ReaderBars.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewClassListViewController.h"
#include "companion/service/ServiceErrors.h"
#include "companion/service/Transport.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"

#include <algorithm>

namespace lectoro::reviewtest {

using companion::ServiceAnswer;

// The id is built from the title, so "Biology" gives "class-Biology". The learners list is moved
// in, not copied.
inline std::shared_ptr<SDKBookClassInfoVO> makeClass(const std::string& title, base::Value::List learners)
{
    auto info = std::make_shared<SDKBookClassInfoVO>();
    info->classId = "class-" + title;
    info->classTitle = title;
    info->learners = std::move(learners);
    return info;
}

// The one id fills the page id, the file index and the display number, so page(10) shows as "10".
inline RendererPage page(int64_t id)
{
    RendererPage result;
    result.pageID = id;
    result.fileIndex = id;
    result.displayNum = std::to_string(id);
    return result;
}

// The top-most alert's title and message, answered so the next one can show; "none"
// twice when no alert is up.
inline std::pair<std::string, std::string> takeAlert()
{
    auto alert = uitest::topmostAlert();
    if (!alert)
        return { "none", "none" };
    std::pair<std::string, std::string> shown { alert->alertTitle().value_or(""), alert->message().value_or("") };
    // Whatever its title, the first action is the one tapped. completePresentations finishes the
    // dismissal before the title and message are returned.
    uitest::tapActionAtIndex(0);
    uitest::completePresentations();
    return shown;
}

class ReaderTeacherReviewTest : public barstest::BarsTest {
protected:
    void SetUp() override
    {
        BarsTest::SetUp();
        // The fixture keeps the delegate so tests can read what the reader reported to it.
        m_delegate = std::make_shared<shelltest::RecordingReaderDelegate>();
        m_reader->setDelegate(m_delegate);
        context().currentBook = std::make_shared<PXBookVO>();
        m_renderer->setActivePages({ page(10), page(11) });
        // The classes are stored under "42" and 7. Biology has two learners, Ada then Ben, so row
        // 0 of the picker leads to both fetches. Chemistry has no learners.
        framework().store()->saveBookClassInfo("42", 7,
            { makeClass("Biology",
                  { learner(int64_t { 9000000002 }, "Ada", "Fennick", "https://pics/ada.png"),
                      learner(int64_t { 9000000003 }, "Ben", "Ostrowe") }),
                makeClass("Chemistry", {}) });
    }

    void TearDown() override
    {
        // This waits for work queued off the main thread before the base fixture tears down.
        base::waitForBackgroundWork();
        BarsTest::TearDown();
    }

    ReaderTeacherReview& review() { return m_reader->teacherReview(); }

    static void settle()
    {
        uitest::runUntilSettled();
    }

    template <typename T> std::shared_ptr<T> presented()
    {
        // Returns null when the reader presents nothing, when what it presents is not a navigation
        // controller, or when the navigation controller's root is not a T.
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(m_reader->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<T>(navigation->rootViewController()) : nullptr;
    }

    // The teacher taps the review item of the reader's bar.
    void tapReviewItem()
    {
        // A fresh top bar is wired to the reader's action delegate. Tapping its item goes through
        // the same path as the reader's own bar.
        auto bar = barstest::makeBar(TopBar);
        bar->setDelegate(m_reader->playerActionDelegate());
        barstest::addItem(*bar, PlayerItemTeacherReview);
        bar->tapItemWithTag(PlayerItemTeacherReview);
        uitest::completePresentations();
    }

    std::shared_ptr<TeacherReviewViewController> openClass(int row)
    {
        tapReviewItem();
        auto picker = presented<TeacherReviewClassListViewController>();
        // EXPECT is used instead of ASSERT because gtest's ASSERT only works in functions that
        // return void, and this one returns a pointer.
        EXPECT_TRUE(picker);
        if (!picker)
            return nullptr;
        uitest::tapRow(*picker->classListTableView(), { 0, row });
        uitest::completePresentations();
        settle();
        return presented<TeacherReviewViewController>();
    }

    std::vector<std::string> pendingFetches()
    {
        std::vector<std::string> learners;
        for (size_t i = 0; i < service().pendingCount(); ++i) {
            auto request = service().pendingRequest(i);
            if (request && request->operation == companion::op::studentAnnotationsFetch)
                learners.push_back(request->body["learnerId"].asString().value_or("?") + "@" + request->userToken);
        }
        return learners;
    }

    // Only the first pending fetch for that learner is answered. Returns false when no fetch
    // matches, or whatever the service returns from answer.
    bool answerFetch(const std::string& learnerID, const ServiceAnswer& answer)
    {
        for (size_t i = 0; i < service().pendingCount(); ++i) {
            auto request = service().pendingRequest(i);
            if (request && request->operation == companion::op::studentAnnotationsFetch
                && request->body["learnerId"].asString() == learnerID) {
                bool answered = service().answer(i, answer);
                settle();
                return answered;
            }
        }
        return false;
    }

    static base::Value work(base::Value::List pages)
    {
        return base::Value::Dictionary { { "pageUgc", std::move(pages) } };
    }

    // A class opened, Ada's work fetched and her row tapped.
    std::shared_ptr<TeacherReviewViewController> reviewAda()
    {
        auto panel = openClass(0);
        if (!panel)
            return nullptr;
        answerFetch("9000000002", ServiceAnswer::success(work({ pageWithWork(7) })));
        answerFetch("9000000003", ServiceAnswer::success(work({})));
        // Both learners are answered before the clock moves 3 s. Only then is row 0, Ada's,
        // tapped.
        base::RunLoop::main().advanceBy(3);
        uitest::tapRow(*panel->studentListTableView(), { 0, 0 });
        uitest::completePresentations();
        settle();
        return panel;
    }

    size_t requestsOf(const std::string& operation)
    {
        auto requests = service().requests();
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
            [&](const auto& request) { return request.operation == operation; }));
    }

    // Ada's work: page 7 with a drawing and an answer the service already knows; Ben has
    // work on page 9 when asked.
    std::shared_ptr<TeacherReviewViewController> reviewAdaWithKnownWork(bool benHasWork = false)
    {
        auto panel = openClass(0);
        if (!panel)
            return nullptr;
        // Both records sit on folio "7" and each has a service ugcID and a localID. The second
        // also has linkID 501 and the text "answer".
        base::Value::List items {
            base::Value::Dictionary { { "type", 3 }, { "folioID", "7" }, { "ugcID", "77" }, { "localID", "l-77" } },
            base::Value::Dictionary { { "type", 5 }, { "folioID", "7" }, { "ugcID", "78" }, { "localID", "l-78" },
                { "linkID", 501 }, { "text", "answer" } },
        };
        answerFetch("9000000002",
            ServiceAnswer::success(work({ base::Value::Dictionary {
                { "pageId", 7 }, { "folioID", "7" }, { "ugcList", std::move(items) } } })));
        answerFetch("9000000003",
            ServiceAnswer::success(work(benHasWork ? base::Value::List { pageWithWork(9) } : base::Value::List {})));
        base::RunLoop::main().advanceBy(3);
        uitest::tapRow(*panel->studentListTableView(), { 0, 0 });
        uitest::completePresentations();
        settle();
        return panel;
    }

    void answerEverything(const ServiceAnswer& answer)
    {
        // Answering and settling can leave new requests pending, so this repeats. It stops after
        // four rounds, or sooner once nothing is pending.
        for (int i = 0; i < 4 && service().pendingCount() > 0; ++i) {
            service().answerAll(answer);
            settle();
        }
    }

    std::shared_ptr<shelltest::RecordingReaderDelegate> m_delegate;
};

} // namespace lectoro::reviewtest
