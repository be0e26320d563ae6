// A highlight made in a chapter of a flowing book. A chapter's highlights are read on a
// worker and drawn when the answer comes back to the main queue, so a read of the page can
// be under way while the user taps a colour; the new mark must stay on the page.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/reader/ReaderPageOverlays.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"

namespace lectoro::journeys {
namespace {

class ChapterHighlightJourney : public HostThemedJourney { };

TEST_F(ChapterHighlightJourney, AColourOverAParagraphBreakStaysOnThePageWhenAReadOfThePageAnswersAfterTheTap)
{
    auto reader = open(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_FALSE(renderer->getActivePages().empty());
    const auto page = renderer->getActivePages().front().fileIndex;
    // From the chapter's heading into its first paragraph.
    ASSERT_TRUE(renderer->selectWords(page, 3, 5));
    settle();
    ASSERT_TRUE(renderer->selection());
    EXPECT_NE(renderer->selection()->text.find('\n'), std::string::npos) << renderer->selection()->text;
    auto popup = reader->highlightRoad().highlightView();
    ASSERT_TRUE(popup && popup->window());
    picture("popup");

    // The page's highlights are read again (as a page load asks) while the pop-up is up: the
    // read finishes on its worker before the tap, and its answer waits on the main queue.
    const std::string key = std::to_string(page);
    reader->pageOverlays().drawHighlightsOnPageNumber(key, key);
    base::waitForBackgroundWork();
    auto swatch = popup->horizontalStackForHighLightTools()->arrangedSubviews().at(0);
    auto colour = std::dynamic_pointer_cast<ui::Button>(swatch->subviews().at(1));
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));

    auto stored = reader->context().dbManager->highlightBookID("1001", reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    auto drawn = renderer->overlayForPage(page).highlights;
    ASSERT_EQ(drawn.size(), 1u) << "the mark is on the page, not only in the store";
    EXPECT_EQ(drawn.front()->localID, stored.front()->localID);
    picture("highlighted");
    EXPECT_FALSE(popup->window()) << "the pop-up is gone";
    expectReading(*reader);
}

} // namespace
} // namespace lectoro::journeys
