// A phrase the search finds across the end of a screen: picked from the hit list, the screen
// where it starts shows its first part marked in the selected colour, and a turn shows the rest
// marked on the next screen, on every held device.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/ui/TableView.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <cctype>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class SearchedAcrossPagesJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(SearchedAcrossPagesJourney, AHitTheScreensEndCutsIsMarkedOnBothScreens)
{
    // Every word once in the chapter, so a phrase of two is found only where it was taken from;
    // paragraphs of many screens, so a screen ends inside one.
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    std::string prose;
    for (int paragraph = 0; paragraph < 2; ++paragraph) {
        prose += "<p>tide" + std::to_string(paragraph * 1000) + "x";
        for (int word = 1; word < 500; ++word)
            prose += " tide" + std::to_string(paragraph * 1000 + word) + "x";
        prose += ".</p>";
    }
    book.items.emplace_back("sea", "sea.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>The Sea</h1>" + prose));
    book.spine = { "sea" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());

    // Where the first screen ends: the page the next screen starts on (the third on a spread).
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    auto next = renderer->currentReflowPage();
    ASSERT_TRUE(next && next->index > 0);
    auto last = renderer->reflowPage(0, next->index - 1);
    ASSERT_TRUE(last);
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Previous));
    settle();
    const std::string& text = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook())->chapters.at(0)->content()->text;
    // The screen's last word and the next screen's first, as a reader would type them.
    size_t end = last->textEnd;
    while (end > 0 && !std::isalnum(static_cast<unsigned char>(text[end - 1])))
        --end;
    size_t start = next->textStart;
    while (start < text.size() && !std::isalnum(static_cast<unsigned char>(text[start])))
        ++start;
    const size_t phraseStart = text.rfind(" tide", end - 1) + 1;
    const size_t phraseEnd = text.find('x', start) + 1;
    ASSERT_LT(phraseStart, end);
    ASSERT_GT(phraseEnd, start);
    const std::string phrase = text.substr(phraseStart, phraseEnd - phraseStart);
    ASSERT_EQ(phrase.find('\n'), std::string::npos) << phrase;

    auto panel = searchFromBar(*reader, phrase);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->tableView()->numberOfRowsInSection(0), 1) << phrase;
    ASSERT_TRUE(uitest::tapRow(*panel->tableView(), { 0, 0 }));
    settle();

    ASSERT_EQ(renderer->currentReflowPage()->index, next->index - (renderer->reflowLayout().twoPages ? 2 : 1));
    picture("phrase-start");
    // What the screen shows of the phrase, marked as the selected hit.
    EXPECT_TRUE(companiontest::markedAsSelectedHit(companiontest::paintedAtBytes(*renderer, 0, phraseStart, end)));

    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("phrase-rest");
    ASSERT_EQ(renderer->currentReflowPage()->index, next->index);
    EXPECT_TRUE(companiontest::markedAsSelectedHit(companiontest::paintedAtBytes(*renderer, 0, start, phraseEnd)));
}

INSTANTIATE_TEST_SUITE_P(Holdings, SearchedAcrossPagesJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
