/*
 * Scripts a reader's trip through the contents panel. It opens a book, taps the bottom bar's
 * contents item and prints the rows. It then picks the third chapter header (or the last, if
 * fewer), follows the first section row whose target holds '#', and finally picks that chapter's
 * own header from inside it, expecting page 1. Each step waits through waitFor and then checks the
 * reader's place string itself, because the wait's answer is discarded. runContentsDemo returns 0
 * on success, 1 when the book does not open and 3 when any step fails. The demo is registered as
 * --demo-contents.
 */
#include "ContentsDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <sstream>

namespace host {

namespace {

// Numbers top-level rows from 1. Nested rows are listed only under expanded chapters, indented by
// depth × 2 and prefixed with their level.
void printRows(std::ostream& out, const lectoro::TOCModel& model)
{
    int number = 0;
    for (const auto& row : model.dataArray()) {
        out << "  " << ++number << "  " << row->title << (row->isCurrentPage ? "  (current)" : "")
            << (row->isExpanded ? "  [open]" : "") << '\n';
        if (!row->isExpanded)
            continue;
        for (const auto& nested : row->subCatArray)
            out << "  " << std::string(static_cast<size_t>(nested->depth()) * 2, ' ') << nested->level << "  "
                << nested->title << (nested->isCurrentPage ? "  (current)" : "") << '\n';
    }
}

// The first contents row below a chapter that names a place inside it ("…#id").
std::optional<std::pair<size_t, size_t>> firstSectionRow(const lectoro::TOCModel& model)
{
    // Scans chapters in order, then their nested rows in order, and returns the first (chapter,
    // nested) index pair whose target contains '#'; nullopt when none does.
    for (size_t chapter = 0; chapter < model.dataArray().size(); ++chapter) {
        const auto& row = *model.dataArray()[chapter];
        for (size_t nested = 0; nested < row.subCatArray.size(); ++nested) {
            if (model.navigationTargetForContentsRow(*row.subCatArray[nested]).find('#') != std::string::npos)
                return std::pair { chapter, nested };
        }
    }
    return std::nullopt;
}

// The contents panel, opened by the bottom bar's item as a reader does; none when it does not open.
std::shared_ptr<lectoro::TOCViewController> openContents(std::ostream& out, lectoro::ReaderViewController& reader)
{
    // A missing bar or item, or a tap that fails, gives nullptr.
    auto bar = reader.context().playerBottomActionBarView;
    auto item = bar ? bar->itemWithTag(lectoro::PlayerItemTOC) : nullptr;
    if (!item || !bar->tapItem(*item))
        return nullptr;
    (void)waitFor(out, "the contents panel", [&] {
        return isPresentedAndShown(reader.contents().tocViewController()) && screenIsStill();
    });
    // Whatever the wait gave, the controller is returned as it stands; callers check only for
    // null.
    return reader.contents().tocViewController();
}

// From inside a chapter, its own row in the contents: the reader goes back to the chapter's
// first page. 0 when it does.
int chapterStartFromInside(std::ostream& out, lectoro::ReaderViewController& reader, size_t chapter)
{
    auto panel = openContents(out, reader);
    if (!panel)
        return 3;
    // Laid out first so the section header asked for next is in place.
    panel->view()->layoutIfNeeded();
    auto header = std::dynamic_pointer_cast<lectoro::TOCContentCell>(
        panel->tableView()->headerViewForSection(static_cast<int>(chapter)));
    if (!header)
        return 3;
    out << "From inside it, picked its own chapter \"" << header->dataLabel()->text() << "\"\n";
    header->sectionHeaderButton()->sendActions(ui::ControlEvent::TouchUpInside);
    auto renderer = reader.rendererView();
    // True when the renderer's page text begins with "1" followed by its end, a space or a comma.
    // So "1" and "1 of 12" match, but "12" does not.
    auto atStart = [&] {
        auto page = renderer ? renderer->getLastVisitedRangeInfo() : std::string();
        return page.rfind("1", 0) == 0 && (page.size() == 1 || page[1] == ' ' || page[1] == ',');
    };
    (void)waitFor(out, "the chapter's first page", [&] {
        return !reader.presentedViewController() && screenIsStill() && atStart();
    });
    out << "Now at page " << (renderer ? renderer->getLastVisitedRangeInfo() : std::string("?"))
        << " of the chapter\n";
    // Checked again here because the wait's own answer was ignored.
    return atStart() ? 0 : 3;
}

// Opens the contents again and follows a section's row: the reader lands on the page of the
// chapter that holds the section's heading. 0 when it does, or when the book lists none.
int followSection(std::ostream& out, lectoro::ReaderViewController& reader)
{
    auto panel = openContents(out, reader);
    if (!panel)
        return 3;
    auto found = firstSectionRow(panel->model());
    if (!found) {
        out << "No section rows to follow\n";
        // The panel is dismissed before returning. A book with no section rows counts as success.
        panel->dismissViewControllerAnimated(false);
        return 0;
    }
    const auto [chapter, nested] = *found;
    const auto& row = *panel->model().dataArray()[chapter]->subCatArray[nested];
    const std::string target = panel->model().navigationTargetForContentsRow(row);
    out << "Following section \"" << row.title << "\" (" << target << ")\n";
    panel->view()->layoutIfNeeded();
    // A chapter other than the one read shows its sections once its arrow opens it.
    if (!panel->model().dataArray()[chapter]->isExpanded) {
        if (auto header = std::dynamic_pointer_cast<lectoro::TOCContentCell>(
                panel->tableView()->headerViewForSection(static_cast<int>(chapter))))
            header->downArrowButton()->sendActions(ui::ControlEvent::TouchUpInside);
    }
    // Selection goes through the panel's table delegate, with section = chapter index and row =
    // nested index.
    panel->didSelectRowAtIndexPath(*panel->tableView(), ui::IndexPath(static_cast<int>(chapter), static_cast<int>(nested)));
    // Keeps the part before '#', e.g. "ch3.xhtml#sec2" gives "ch3.xhtml". Rows found by
    // firstSectionRow contain '#', so this always cuts.
    const std::string chapterHref = target.substr(0, target.find('#'));
    (void)waitFor(out, "the panel to close on the section", [&] {
        return !reader.presentedViewController() && screenIsStill() && demoReaderPlace(reader, true) == chapterHref;
    });
    auto renderer = reader.rendererView();
    // Rechecked because the wait's answer was discarded; a panel still up, a missing renderer or
    // another place all fail with 3.
    if (reader.presentedViewController() || !renderer || demoReaderPlace(reader, true) != chapterHref) {
        out << "Section not reached; now at " << demoReaderPlace(reader, true) << '\n';
        return 3;
    }
    out << "Section reached: " << chapterHref << ", page " << renderer->getLastVisitedRangeInfo()
        << " of the chapter, at " << renderer->getCurrentCFI() << '\n';
    // Reuses the same chapter index, so this step's result becomes followSection's result.
    return chapterStartFromInside(out, reader, chapter);
}

} // namespace

int runContentsDemo(std::ostream& out, const std::string& bookPath)
{
    // The listener writes its callbacks into this private buffer, which keeps them out of the
    // demo's printed output.
    std::ostringstream callbacks;
    auto listener = std::make_shared<HostListener>(callbacks);
    auto launcher = launchDemoBook(out, bookPath, listener);
    auto reader = launcher->reader();
    // With no book, the reader is uninitialized and the run answers 1 without trying the panel.
    if (!reader->currentBook()) {
        out << "Could not open the book\n";
        launcher->uninitializeReader();
        return 1;
    }
    out << "Opened \"" << reader->currentBook()->title << "\" at " << demoReaderPlace(*reader, true) << '\n';

    // Starts as failure and becomes 0 only once the first pick lands where expected.
    int status = 3;
    auto bar = reader->context().playerBottomActionBarView;
    auto item = bar ? bar->itemWithTag(lectoro::PlayerItemTOC) : nullptr;
    if (item && bar->tapItem(*item)) {
        // The panel is presented, then slides up into place.
        (void)waitFor(out, "the contents panel", [&] {
            return isPresentedAndShown(reader->contents().tocViewController()) && screenIsStill();
        });
        if (auto panel = reader->contents().tocViewController()) {
            out << "Contents (" << panel->model().dataArray().size() << " chapters):\n";
            printRows(out, panel->model());
            panel->view()->layoutIfNeeded();
            auto& table = *panel->tableView();
            // Aims for the third section: 5 sections give 2, 2 give 1, and 0 give -1. In the last
            // case no header is fetched and status stays 3.
            int chosen = std::min(2, table.numberOfSections() - 1);
            auto header = chosen >= 0
                ? std::dynamic_pointer_cast<lectoro::TOCContentCell>(table.headerViewForSection(chosen))
                : nullptr;
            if (header) {
                const auto& row = *panel->model().dataArray()[static_cast<size_t>(chosen)];
                std::string target = panel->model().navigationTargetForContentsRow(row);
                out << "Picked \"" << header->dataLabel()->text() << "\"\n";
                // An entry may name a file of the book that is no chapter (its data, a picture
                // outside the reading order): the panel closes and the page stays.
                auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(reader->currentBook());
                // Non-EPUB books are assumed to lead to a chapter; for EPUB the target must
                // resolve to a chapter of the reading order.
                const bool leadsToChapter = !epub || epub->chapterForHref(target);
                const std::string before = demoReaderPlace(*reader, true);
                header->sectionHeaderButton()->sendActions(ui::ControlEvent::TouchUpInside);
                // The panel leaves, then the reader turns to the chapter.
                auto shows = [&](const std::string& now) {
                    if (!leadsToChapter)
                        return now == before;
                    return now == target || now.find("(folio " + target + ")") != std::string::npos;
                };
                (void)waitFor(out,
                    leadsToChapter ? "the panel to close on the chapter"
                                   : "the panel to close on the same page",
                    [&] {
                        return !reader->presentedViewController() && screenIsStill()
                            && shows(demoReaderPlace(*reader, true));
                    });
                bool closed = !reader->presentedViewController();
                std::string now = demoReaderPlace(*reader, true);
                if (!leadsToChapter)
                    out << "The entry leads to " << target << ", no chapter of the reading order: ";
                out << "Panel closed: " << (closed ? "yes" : "no") << "; now at " << now << '\n';
                if (closed && shows(now))
                    status = 0;
            }
        }
        // The section step runs only after the first pick succeeded.
        if (status == 0)
            status = followSection(out, *reader);
    } else {
        out << "The toolbar has no contents item\n";
    }
    // A failed close turns only a success into 3; earlier failure codes are kept.
    if (!closeReaderAndWait(*reader, *listener, out) && status == 0)
        status = 3;
    launcher->uninitializeReader();
    return status;
}

namespace {

// Registered during static initialization. Keeping the bool result forces the call to run. The
// entry gives the flag, its usage text, the FrameworkNoHelp setup and the function that runs the
// demo.
const bool contentsDemoRegistered = registerDemo({ "--demo-contents", "",
    "[--book PATH]   (opens the contents, prints them, picks a chapter, follows a section, then that chapter's own row)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runContentsDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
