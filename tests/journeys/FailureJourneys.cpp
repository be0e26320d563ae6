// When things go wrong: a book folder that lost its index says so, closes, and opens again
// once mended with what the reader had saved; a device whose storage cannot be written tells
// the reader that their work is not kept.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/testing/StorageFaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"

#include <filesystem>

namespace lectoro::journeys {
namespace {

namespace fs = std::filesystem;

class FailureJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // Words of the first page on screen (1 to 3 unless said) highlighted with the pop-up's
    // first colour.
    ::testing::AssertionResult highlightFirstWords(ReaderViewController& reader, size_t first = 1, size_t last = 3)
    {
        auto renderer = rendererOf(reader);
        if (!renderer->selectWords(renderer->getActivePages().front().pageID, first, last))
            return ::testing::AssertionFailure() << "no words to select";
        settle();
        auto popup = reader.highlightRoad().highlightView();
        if (!popup || !popup->window())
            return ::testing::AssertionFailure() << "no highlight pop-up over the selection";
        // A colour swatch is an item that is not one of the tools (tags 1 to 99).
        for (const auto& row :
            { popup->horizontalStackForHighLightTools(), popup->horizontalStackForColors() }) {
            for (const auto& item :
                row ? row->arrangedSubviews() : std::vector<std::shared_ptr<ui::View>> {}) {
                auto swatch = std::dynamic_pointer_cast<HighLightToolView>(item);
                if (swatch && swatch->subviews().size() > 1 && (swatch->tag() <= 0 || swatch->tag() >= 100))
                    return tapAndSettle(*swatch->subviews().at(1));
            }
        }
        return ::testing::AssertionFailure() << "the pop-up offers no colour";
    }

    // The highlights drawn on the pages on screen.
    static size_t highlightsOnScreen(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        size_t count = 0;
        for (const auto& page : renderer->getActivePages())
            count += renderer->overlayForPage(page.pageID).highlights.size();
        return count;
    }

    static bool showsPage(ReaderViewController& reader, int64_t pageID)
    {
        for (const auto& page : rendererOf(reader)->getActivePages()) {
            if (page.pageID == pageID)
                return true;
        }
        return false;
    }

    size_t storedHighlights()
    {
        auto store = companionFramework()->makeDatabaseManager();
        return store->highlightBookID("1001", 6000000001).size();
    }
};

// A book folder whose index went missing (a download cut short) opens to an alert, not to an
// empty reading screen; its answer gives the screen back to the host, and nothing the reader
// had saved in the book is lost: mended, it opens again with the highlight.
TEST_P(FailureJourney, ABookThatCannotOpenSaysSoAndKeepsWhatWasSaved)
{
    const fs::path book = fs::canonical(m_storage) / "pagebook";
    fs::copy(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", book, fs::copy_options::recursive);
    const fs::path index = book / "assets/xml-bin/eBook.xml";
    const fs::path aside = fs::canonical(m_storage) / "eBook.xml";

    auto reader = openFolder(book.string(), GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    ASSERT_TRUE(highlightFirstWords(*reader));
    ASSERT_EQ(storedHighlights(), 1u);
    // Read on a page, and closed there.
    ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Left));
    settle();
    ASSERT_FALSE(rendererOf(*reader)->getActivePages().empty());
    const int64_t readTo = rendererOf(*reader)->getActivePages().front().pageID;
    ASSERT_EQ(highlightsOnScreen(*reader), 0u) << "a page on from the highlight";
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
    settle();
    ASSERT_EQ(m_host->closes.size(), 1u);
    const auto closedAt = m_host->closes.back().lastPageFolio;
    reader.reset();

    fs::rename(index, aside);
    const size_t heardBefore = m_host->events.size();
    m_keepHelpShown = true;
    reader = openFolder(book.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    EXPECT_FALSE(reader->currentBook());
    EXPECT_EQ(topmostAlertText(), localized("ERROR_ALERT_TITLE") + " / " + localized("LOADING_FAILED"));
    EXPECT_EQ(std::vector<std::string>(
                  m_host->events.begin() + static_cast<std::ptrdiff_t>(heardBefore), m_host->events.end()),
        std::vector<std::string> { "bookLoadingFailed:1001" });
    EXPECT_TRUE(m_host->closes.size() == 1u)
        << "the host keeps the screen given to the reader until the user answers";
    picture("cannot-open");

    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(m_launcher->reader()) << "the reader has gone";
    EXPECT_FALSE(uitest::topmostAlert());
    ASSERT_EQ(m_host->closes.size(), 2u);
    EXPECT_EQ(m_host->closes.back().lastPageFolio, closedAt) << "the page it was left at is kept";
    EXPECT_EQ(storedHighlights(), 1u);
    picture("closed");
    reader.reset();

    // Mended (the download completed), the book opens again, held as before.
    fs::rename(aside, index);
    if (ui::isLandscape(GetParam().orientation))
        turn(ui::Orientation::Portrait);
    m_keepHelpShown = false;
    reader = openFolder(book.string(), GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    holdAs(GetParam().orientation);
    EXPECT_FALSE(uitest::topmostAlert());
    EXPECT_TRUE(showsPage(*reader, readTo)) << "it opens where it was left";
    picture("mended");
    // A turned device shows the highlight's page beside it; upright it is a page back.
    if (highlightsOnScreen(*reader) == 0) {
        ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Right));
        settle();
    }
    EXPECT_EQ(highlightsOnScreen(*reader), 1u) << "the highlight made before is on its page";
    picture("mended-highlight");
}

// The storage the reader writes to cannot be written (a read-only medium): the book opens
// and reads, and the first thing the user makes that cannot be kept is met with an alert
// that says so, once.
class UnwritableStoreJourney : public FailureJourney {
protected:
    void SetUp() override
    {
        FailureJourney::SetUp();
        m_companion = companion::makeFramework(
            { m_storage.string(), nullptr, companion::testing::readOnlyVfsName() });
        setCompanionFramework(m_companion);
    }
};

TEST_P(UnwritableStoreJourney, TheReaderIsToldThatTheirWorkIsNotKept)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    holdAs(GetParam().orientation);
    ASSERT_FALSE(m_host->storeProblems.empty()) << "the host hears that the store cannot be opened";
    EXPECT_EQ(m_host->storeProblems.front().code, static_cast<int64_t>(YSDBManagerErrorCode::ReadOnly));
    EXPECT_FALSE(uitest::topmostAlert()) << "reading needs no store: the user reads on";

    // A highlight: the store refuses it and the user is told, over the page they are on.
    const size_t problemsBefore = m_host->storeProblems.size();
    ASSERT_TRUE(highlightFirstWords(*reader));
    EXPECT_GT(m_host->storeProblems.size(), problemsBefore) << "the refused save reached the host";
    EXPECT_EQ(storedHighlights(), 0u);
    EXPECT_EQ(topmostAlertText(), localized("FAILED_TO_SAVE_ON_DEVICE") + " / " + localized("DEVICE_STORAGE_UNAVAILABLE_MESSAGE"));
    picture("not-kept");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();

    // What they made stays on the page while they read; a second highlight is refused the
    // same way, and the user, told once, is not told again for every save.
    EXPECT_EQ(highlightsOnScreen(*reader), 1u);
    ASSERT_TRUE(highlightFirstWords(*reader, 5, 6));
    EXPECT_FALSE(uitest::topmostAlert()) << "one alert for the opened book";
    EXPECT_EQ(highlightsOnScreen(*reader), 2u);
    picture("highlighted");
    expectReading(*reader);
}

// A note is written in its editor, which closes as the note is saved: the alert that the note
// is not kept comes once the editor has gone, over the page the note is on.
TEST_P(UnwritableStoreJourney, ANoteThatCannotBeKeptIsToldAfterItsEditorCloses)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    holdAs(GetParam().orientation);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer->selectWords(renderer->getActivePages().front().pageID, 1, 3));
    settle();
    auto popup = reader->highlightRoad().highlightView();
    ASSERT_TRUE(popup && popup->window());
    std::shared_ptr<ui::View> noteItem;
    for (const auto& item : popup->horizontalStackForHighLightTools()->arrangedSubviews()) {
        if (item->tag() == static_cast<int>(HighlightItemType::Note) && item->subviews().size() > 1)
            noteItem = item->subviews().at(1);
    }
    ASSERT_TRUE(noteItem);
    ASSERT_TRUE(tapAndSettle(*noteItem));
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->noteTextView()->insertText("Ask about the keeper"));
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(presentedScreen<StickyNotesViewController>(*reader)) << "the editor has closed";
    EXPECT_EQ(topmostAlertText(), localized("FAILED_TO_SAVE_ON_DEVICE") + " / " + localized("DEVICE_STORAGE_UNAVAILABLE_MESSAGE"));
    picture("note-not-kept");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_EQ(storedHighlights(), 0u);
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Devices, FailureJourney, everyHeldDevice(), heldDeviceName);
INSTANTIATE_TEST_SUITE_P(Devices, UnwritableStoreJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
