/*
 * Drives the reader's page-thumbnail panel through a scripted run on a tablet held upright. It
 * opens a book, taps the toolbar's thumbnail item, and jumps to the last page through whichever
 * panel the contents offer: a thumbnail browser's search field or a fixed-EPUB navigator's slider.
 * It then opens the panel again and presses its previous button to step back through the history
 * to the starting place. The helpers open the panel, print what the browser holds, and test that
 * the panel closed on a new, settled page. runThumbnailsDemo counts the two arrivals and returns 0
 * only when both happened.
 */
#include "ThumbnailsDemo.h"
#include "DemoRegistry.h"

#include "DemoDevice.h"
#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"

#include <sstream>

namespace host {

namespace {

bool thumbDemoOpenPanel(std::ostream& out, lectoro::ReaderViewController& reader)
{
    auto bar = reader.context().playerBottomActionBarView;
    // A missing bar skips the item lookup; a missing item or a refused tap answers false at once,
    // without waiting.
    auto item = bar ? bar->itemWithTag(lectoro::PlayerItemThumbnail) : nullptr;
    if (!item || !bar->tapItem(*item))
        return false;
    // The wait ends once a presented controller is shown and the screen has stopped changing; the
    // answer is whatever waitFor reports.
    return waitFor(out, "the thumbnail panel",
        [&] { return isPresentedAndShown(reader.presentedViewController()) && screenIsStill(); });
}

// The panel has closed and the reader shows a page other than `from`, settled.
bool thumbDemoLeftFor(lectoro::ReaderViewController& reader, const std::string& from)
{
    // All three must hold, so a page that changed while the panel is still up, or one still
    // moving, does not end a wait.
    return !reader.presentedViewController() && demoReaderPlace(reader, false) != from && demoPageSettled(reader);
}

void thumbDemoPrintBrowser(std::ostream& out, lectoro::LXThumbnailViewController& browser)
{
    // The view is laid out first so the browser's data and its collection reflect the panel as
    // shown.
    browser.view()->layoutIfNeeded();
    const auto& chapters = lectoro::thumbnails::chapters(browser.dataArray());
    out << "Thumbnails: " << chapters.size() << " chapters, last page " << browser.displayNumberOfLastPage() << '\n';
    for (const auto& mark : browser.pageIndexArray())
        out << "  marked: chapter " << mark.section << ", page " << mark.index << '\n';
    auto collection = browser.collectionView();
    if (!collection)
        return;
    collection->layoutIfNeeded();
    // Only each section's first item is asked for; a section whose cell is absent or not a
    // thumbnail cell is skipped.
    for (int section = 0; section < collection->numberOfSections(); ++section) {
        auto cell = std::dynamic_pointer_cast<lectoro::LectoroThumbnailCollectionViewCell>(
            collection->cellForItemAtIndexPath({ section, 0 }));
        if (!cell)
            continue;
        auto image = cell->pageImageview()->image();
        // A chapter without a title prints an empty name.
        out << "  " << chapters[static_cast<size_t>(section)]["ChapterTitle"].asString().value_or("") << ": ";
        if (image)
            out << "picture " << image->size() << '\n';
        else
            out << "no picture\n";
    }
}

} // namespace

int runThumbnailsDemo(std::ostream& out, const std::string& bookPath)
{
    // The panel with its slider row is the tablet's; a tablet's screen goes with it.
    holdDemoDevice(out, tabletUpright);
    // Callbacks go to their own stream so they do not interleave with the demo's printed steps.
    std::ostringstream callbacks;
    auto listener = std::make_shared<HostListener>(callbacks);
    auto launcher = launchDemoBook(out, bookPath, listener);
    auto reader = launcher->reader();
    if (!reader->currentBook()) {
        out << "Could not open the book\n";
        launcher->uninitializeReader();
        return 1;
    }
    // The place every later wait and check compares against: the jump must leave it and the
    // history step must return to it.
    const std::string start = demoReaderPlace(*reader, false);
    out << "Opened \"" << reader->currentBook()->title << "\" at " << start << '\n';

    // One for leaving the start through the panel, one for coming back to it through the history;
    // only 2 makes the run succeed.
    int arrived = 0;
    if (!thumbDemoOpenPanel(out, *reader)) {
        out << "The toolbar has no thumbnail item\n";
    } else if (auto browser = reader->contents().thumbnailViewController()) {
        thumbDemoPrintBrowser(out, *browser);
        std::string last = browser->displayNumberOfLastPage();
        out << "Go to \"" << last << "\"\n";
        auto& field = *browser->searchTextField();
        // The last page's display number is typed into the search field, and return is simulated
        // as the user would press it.
        field.setText(last);
        browser->shouldReturn(field);
        (void)waitFor(out, "the browser to close on the page", [&] { return thumbDemoLeftFor(*reader, start); });
        out << "Browser closed: " << (reader->presentedViewController() ? "no" : "yes") << "; now at "
            << demoReaderPlace(*reader, false) << '\n';
        arrived += demoReaderPlace(*reader, false) != start;
    } else if (auto navigator = reader->contents().fixedEpubThumbnailVC()) {
        navigator->view()->layoutIfNeeded();
        out << "Navigator: " << navigator->totalNumberOfPages() << " pages, last page "
            << navigator->displayNumberOfLastPage() << '\n';
        // The slider is set to 1.0, its end; the value-changed call updates the label, and the
        // release commits the jump.
        navigator->slider()->setValue(1.0);
        navigator->sliderValueChanged();
        out << "Slider at the end: " << navigator->sliderLabel()->text() << '\n';
        navigator->sliderReleased();
        (void)waitFor(out, "the navigator to close on the page", [&] { return thumbDemoLeftFor(*reader, start); });
        out << "Navigator closed: " << (reader->presentedViewController() ? "no" : "yes") << "; now at "
            << demoReaderPlace(*reader, false) << '\n';
        arrived += demoReaderPlace(*reader, false) != start;
    }

    // Back through the history, from the panel opened again.
    if (arrived && thumbDemoOpenPanel(out, *reader)) {
        // The page the jump reached, so the history wait ends only once the reader leaves it.
        const std::string from = demoReaderPlace(*reader, false);
        if (auto browser = reader->contents().thumbnailViewController())
            browser->prevButton()->sendActions(ui::ControlEvent::TouchUpInside);
        else if (auto navigator = reader->contents().fixedEpubThumbnailVC())
            navigator->prevButton()->sendActions(ui::ControlEvent::TouchUpInside);
        (void)waitFor(out, "the page before in the history", [&] { return thumbDemoLeftFor(*reader, from); });
        out << "History back: now at " << demoReaderPlace(*reader, false) << '\n';
        // Counts only if the history step lands exactly on the starting place.
        arrived += demoReaderPlace(*reader, false) == start;
    }
    // A close that fails clears the count, so the run returns 3.
    if (!closeReaderAndWait(*reader, *listener, out))
        arrived = 0;
    launcher->uninitializeReader();
    return arrived == 2 ? 0 : 3;
}

namespace {

// Registered during static initialisation; with the FrameworkNoHelp setup the host builds the
// framework and marks help screens as seen before running it.
const bool thumbnailsDemoRegistered = registerDemo({ "--demo-thumbnails", "",
    "[--book PATH]   (page thumbnails: go to the last page, then back)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runThumbnailsDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
