// A book read right to left whose one chapter is long, Arabic letters and digits taking turns
// for pages on end: the reader keeps a bookmark a few pages in, turns the tablet (every page
// is cut anew, the chapter's rest in the background) and closes the book at once. The close
// does not wait for the rest of the chapter; opened again, the book shows the page it was
// closed on, with its bookmark, and is cut whole.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkController.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/ui/TextField.h"

#include <string>

namespace lectoro::journeys {
namespace {

void writeLongArabicBook(const std::filesystem::path& root)
{
    std::string body = "<h1>\u0627\u0644\u0641\u0635\u0644 1</h1>";
    for (int paragraph = 0; paragraph < 40; ++paragraph)
        body += "<p>\u0643\u0627\u0646 \u0627\u0644\u0628\u062D\u0631 \u0647\u0627\u062F\u0626\u0627 "
                "\u0641\u064A \u0627\u0644\u0633\u0627\u0639\u0629 "
            + std::to_string(paragraph + 1)
            + ":30 \u0648\u0627\u0644\u0645\u0631\u0627\u0643\u0628 \u0641\u064A "
            + "\u0627\u0644\u0645\u064A\u0646\u0627\u0621 \u0645\u0646\u0630 \u0639\u0627\u0645 1,000 "
              "\u062A\u0642\u0631\u064A\u0628\u0627.</p>";
    // Letters and digits taking turns with no space: a word of pages.
    body += "<p>";
    for (int turn = 0; turn < 40'000; ++turn)
        body += "\u0628"
                "1";
    body += "</p><p>\u0627\u0644\u0646\u0647\u0627\u064A\u0629.</p>";
    companiontest::MiniEpub book;
    book.items = { { "long", "long.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(body) } };
    book.spine = { "long" };
    book.language = "ar";
    book.spineAttributes = "page-progression-direction=\"rtl\"";
    companiontest::writeMiniEpub(root, book);
}

class LongChapterCloseJourney : public Journey {
protected:
    // The screen's bookmark kept under a name, from its ribbon.
    void keepBookmark(ReaderViewController& reader, const std::string& name)
    {
        // The bars away first: the top bar lies over the page's ribbon.
        if (!reader.isPlayerActionBarHidden()) {
            ASSERT_TRUE(testing::tapPage(reader));
            base::RunLoop::main().advanceBy(1);
            settle();
            ASSERT_TRUE(reader.isPlayerActionBarHidden());
        }
        const auto page = rendererOf(reader)->getActivePages().front().pageID;
        auto ribbon = reader.bookmarkRoad().bookMarkViewForPage(page);
        ASSERT_TRUE(ribbon);
        ASSERT_TRUE(tapAndSettle(*ribbon));
        auto popover = reader.bookmarkRoad().bookMarkController();
        ASSERT_TRUE(popover && popover->view()->isInWindow());
        ASSERT_TRUE(uitest::type(*popover->textField(), name));
        popover->textField()->simulateReturn();
        if (reader.presentedViewController()) {
            ASSERT_TRUE(uitest::tapOutsidePopover(popover));
        } else if (popover->view()->isInWindow()) {
            const ui::Rect screen = reader.view()->bounds();
            ASSERT_TRUE(uitest::tap(*reader.view(), ui::Point { screen.midX(), screen.height() * 0.75 }));
        }
        settle();
        ASSERT_FALSE(popover->view()->isInWindow());
    }

    std::vector<std::string> keptBookmarks(ReaderViewController& reader) const
    {
        std::vector<std::string> titles;
        for (const auto& kept : reader.context().dbManager->bookMarkBookID("1001", std::stoll(m_userID)))
            titles.push_back(kept->title);
        return titles;
    }
};

TEST_F(LongChapterCloseJourney, ClosedWhileItsLongChapterIsCutItOpensAgainWhereItWasWithItsBookmark)
{
    companion::testing::TemporaryFolder folder;
    writeLongArabicBook(folder.path());
    auto reader = openFolder(folder.string());
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    const auto pagesUpright = renderer->reflowBookPageCount();
    ASSERT_TRUE(pagesUpright);
    ASSERT_GT(*pagesUpright, 20) << "the chapter runs over many pages";
    // Forward is a finger moving right in a book read right to left.
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Right));
        settle();
    }
    ASSERT_EQ(renderer->currentReflowPage()->index, 3u);
    keepBookmark(*reader, "Fourth page");
    const std::string position = renderer->getCurrentCFI();
    picture("bookmark-kept");

    // Turned, the chapter is cut anew; closed at once, while its pages are not all cut. Only
    // then does the journey let go of the reader and wait for what is left in the background:
    // the cut gives up, as nothing holds the closed reader's pages.
    ui::Environment::current().rotateTo(ui::Orientation::LandscapeLeft);
    uitest::transitionToSize(m_launcher, ui::Environment::current().screenSize());
    EXPECT_FALSE(renderer->reflowBookPageCount()) << "the turned book's pages are still being cut";
    renderer.reset();
    auto back = barItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf);
    ASSERT_TRUE(back);
    ASSERT_TRUE(uitest::tap(*back));
    reader.reset();
    settle();
    ASSERT_FALSE(m_host->closes.empty());
    ASSERT_TRUE(m_host->closes.back().lastPageFolio);
    EXPECT_NE(m_host->closes.back().lastPageFolio->find(position), std::string::npos)
        << *m_host->closes.back().lastPageFolio;

    m_launcher = LectoroReaderViewController::create();
    m_launcher->setDelegate(m_host);
    uitest::showInWindow(m_launcher);
    reader = openFolder(folder.string());
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    picture("reopened");
    ASSERT_TRUE(renderer->currentReflowPage());
    EXPECT_EQ(renderer->currentReflowPage()->index, 3u);
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    EXPECT_EQ(renderer->reflowBookPageCount(), pagesUpright) << "cut whole again";
    EXPECT_EQ(keptBookmarks(*reader), std::vector<std::string> { "Fourth page" });
    auto ribbon = reader->bookmarkRoad().bookMarkViewForPage(renderer->getActivePages().front().pageID);
    ASSERT_TRUE(ribbon);
    EXPECT_TRUE(ribbon->isSelected()) << "the page shows its bookmark";
    expectReading(*reader);
}

} // namespace
} // namespace lectoro::journeys
