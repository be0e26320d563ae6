#pragma once

// The interactive screens' journeys' fixture: the sample page book held as the test's device
// is, its markups and answers found on a page and tapped with a finger, and what a player's
// screen paints read back as words.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LayoutConflictLog.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/EquationEditorKeyboardViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/print/PdfReading.h"
#include "platform/print/PrintItem.h"
#include "platform/print/PrintRenderer.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace lectoro::journeys::interactive {

class InteractiveScreenJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(m_conflicts.empty()) << m_conflicts.text();
        Journey::TearDown();
    }

    // The page book held as the test's device is, on the page of that id.
    std::shared_ptr<ReaderViewController> openOnPage(int64_t page)
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        turn(GetParam().orientation);
        goTo(*reader, page);
        return reader;
    }

    void goTo(ReaderViewController& reader, int64_t page)
    {
        rendererOf(reader)->navigateToPageNumber(std::to_string(page));
        settle();
    }

    std::shared_ptr<MarkupView> markup(ReaderViewController& reader, int64_t page, int64_t linkID)
    {
        for (const auto& view : rendererOf(reader)->overlayForPage(page).markupViews) {
            auto icon = std::dynamic_pointer_cast<MarkupView>(view);
            if (icon && icon->linkID == linkID && icon->superview())
                return icon;
        }
        return nullptr;
    }

    // The group icon of the page's multi-link markup.
    std::shared_ptr<MarkupView> groupIcon(ReaderViewController& reader, int64_t page)
    {
        return markup(reader, page, 0);
    }

    std::shared_ptr<MVFIB> blank(ReaderViewController& reader, int64_t page, int64_t linkID)
    {
        for (const auto& view : rendererOf(reader)->overlayForPage(page).fibViews) {
            auto fib = std::dynamic_pointer_cast<MVFIB>(view);
            if (fib && fib->linkVo() && fib->linkVo()->linkID == linkID)
                return fib;
        }
        return nullptr;
    }

    // The equation answer on the page of answers with the equation keyboard.
    std::shared_ptr<FIBMathEquationView> equationOnPage(ReaderViewController& reader)
    {
        for (const auto& view : rendererOf(reader)->overlayForPage(111).fibViews) {
            if (auto found = std::dynamic_pointer_cast<FIBMathEquationView>(view))
                return found;
        }
        return nullptr;
    }

    // A finger on the markup's place, then the screen it opens pictured.
    ::testing::AssertionResult tapMarkupOf(ReaderViewController& reader, int64_t page, int64_t linkID)
    {
        auto icon = linkID ? markup(reader, page, linkID) : groupIcon(reader, page);
        if (!icon)
            return ::testing::AssertionFailure() << "no markup " << linkID << " on page " << page;
        auto tapped = testing::tapMarkup(*icon);
        settle();
        return tapped;
    }

    // Every view the renderer placed for the page's markups and answers lies inside the
    // page's view.
    void expectMarkupsOnThePage(ReaderViewController& reader, int64_t page, const std::string& when)
    {
        auto renderer = rendererOf(reader);
        auto pageView = renderer->pageView(page);
        ASSERT_TRUE(pageView) << "page " << page << " is not on screen " << when;
        uitest::settleLayout();
        const auto& overlay = renderer->overlayForPage(page);
        std::vector<std::shared_ptr<ui::View>> placed(overlay.markupViews.begin(), overlay.markupViews.end());
        placed.insert(placed.end(), overlay.fibViews.begin(), overlay.fibViews.end());
        for (const auto& view : placed) {
            if (!view || !view->superview())
                continue;
            ui::Rect inPage = view->convertRectTo(view->bounds(), pageView.get());
            ui::Rect bounds = pageView->bounds();
            EXPECT_TRUE(inPage.minX() >= bounds.minX() - 0.5 && inPage.minY() >= bounds.minY() - 0.5
                && inPage.maxX() <= bounds.maxX() + 0.5 && inPage.maxY() <= bounds.maxY() + 0.5)
                << view->className() << " of page " << page << " lies at (" << inPage.minX() << ", " << inPage.minY()
                << ", " << inPage.width() << ", " << inPage.height() << ") in a page view of " << bounds.width()
                << " x " << bounds.height() << " " << when;
        }
    }

    // What a markup opened is closed with a tap beside it.
    void closePopover(const std::shared_ptr<ui::ViewController>& popover)
    {
        ASSERT_TRUE(popover);
        ASSERT_TRUE(uitest::tapOutsidePopover(popover));
        settle();
    }

    // A copy of the page book whose image markup's picture `change` has changed (it is given
    // the picture's path), opened held as the test's device is, and the markup tapped.
    std::shared_ptr<ReaderViewController> openCopyAtChangedPicture(
        const std::function<void(const std::filesystem::path&)>& change)
    {
        namespace fs = std::filesystem;
        const fs::path book = fs::canonical(m_storage) / "pagebook";
        fs::copy(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", book, fs::copy_options::recursive);
        change(book / "assets/media/snowflake.jpg");
        auto reader = openFolder(book.string(), GetParam().idiom);
        if (!reader || !reader->currentBook())
            return nullptr;
        turn(GetParam().orientation);
        goTo(*reader, 106);
        if (!tapMarkupOf(*reader, 106, 1062))
            return nullptr;
        base::RunLoop::main().advanceBy(1);
        settle();
        return reader;
    }

    // The topmost controller presented over the reader.
    static std::shared_ptr<ui::ViewController> topPresented(ReaderViewController& reader)
    {
        auto presented = reader.presentedViewController();
        for (auto next = presented; next; next = next->presentedViewController())
            presented = next;
        return presented;
    }

    testing::LayoutConflictLog m_conflicts;
};

// The words a screen shows, as its picture paints them (printed to a PDF, whose text can be
// read back), one space between words wherever the lines broke.
inline std::string paintedText(const std::shared_ptr<ui::View>& view)
{
    auto path = std::filesystem::temp_directory_path() / ("lectoro-screen-" + std::to_string(::getpid()) + ".pdf");
    print::PrintPageSetup setup;
    setup.paperSize = view->bounds().size;
    setup.margin = 0;
    auto written = print::writePrintPDF({ print::PrintItem::fromView(view) }, setup, path.string());
    std::string text = written ? printtest::pdfPageText(path.string(), 1) : std::string();
    std::filesystem::remove(path);
    std::string words;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (space && (words.empty() || words.back() == ' '))
            continue;
        words += space ? ' ' : c;
    }
    return words;
}

} // namespace lectoro::journeys::interactive
