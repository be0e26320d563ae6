// The reader's thumbnail panels: which one opens for which book, what it is handed, and
// the navigator's requests (a page, the history, closing). The browser's own requests
// reach the reader's didSelectThumbnailPageNo / didSelectActionToCloseThumbnail and its
// history handlers.

#include "LectoroSDKWithReader/contents/ContentsHost.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailImages.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailSource.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/SystemInformation.h"
#include "LectoroSDKWithReader/reader/ReaderActiveMode.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewViewController.h"
#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <functional>

namespace lectoro {

// Delegate for both thumbnail panels. The page browser's requests (a page, closing, history) go to
// the reader controller and do nothing while the context has none. The fixed-EPUB navigator's
// requests go to ReaderContents' own handlers further down. It keeps a plain reference, so it is
// valid only while the ReaderContents it was made for exists.
class ReaderContents::ThumbnailDelegate : public LXThumbnailDelegate,
                                          public LXFixedEpubThumbnailViewControllerDelegate {
public:
    ThumbnailDelegate(ReaderContents& contents)
        : m_contents(contents)
    {
    }

    // The browser's requests are the reader's own operations.
    void didSelectThumbnailPageNo(const std::string& page) override
    {
        if (auto* reader = m_contents.m_context.controller)
            reader->didSelectThumbnailPageNo(page);
    }
    void didSelectActionToCloseThumbnail() override
    {
        if (auto* reader = m_contents.m_context.controller)
            reader->didSelectActionToCloseThumbnail();
    }
    void didClickPreviousHistoryButtonWithCurrentPageNumber() override
    {
        if (auto* reader = m_contents.m_context.controller)
            reader->navigation().didClickPreviousHistoryButtonWithCurrentPageNumber();
    }
    void didClickNextHistoryButtonWithCurrentPageNumber() override
    {
        if (auto* reader = m_contents.m_context.controller)
            reader->navigation().didClickNextHistoryButtonWithCurrentPageNumber();
    }

    // The navigator's requests are handled by ReaderContents in this file, not by the reader
    // controller.
    void navigateToPageNo(const std::string& src) override { m_contents.navigateToPageNo(src); }
    void didPerformActionToCloseThumbnail() override { m_contents.didPerformActionToCloseThumbnail(); }
    void didClickHistoryPreviousForFixedEpub() override { m_contents.didClickHistoryPreviousForFixedEpub(); }
    void didClickHistoryNextForFixedEpub() override { m_contents.didClickHistoryNextForFixedEpub(); }

private:
    ReaderContents& m_contents;
};

// Being shared lets one delegate, m_thumbnailDelegate, be handed to both the page browser and the
// fixed-EPUB navigator.
std::shared_ptr<ReaderContents::ThumbnailDelegate> ReaderContents::makeThumbnailDelegate(ReaderContents& contents)
{
    return std::make_shared<ThumbnailDelegate>(contents);
}

namespace {

// Empty when there is no book or the book is not an EPUB (a page book, for example); callers read
// empty as "not an EPUB".
std::shared_ptr<EPUBBookVO> thumbEpubOf(const ReaderContext& context)
{
    return std::dynamic_pointer_cast<EPUBBookVO>(context.currentBook);
}

// Cuts at the first '#': "c1.xhtml#p5" gives "c1.xhtml". With no '#', find returns npos and the
// whole href is kept.
std::string thumbWithoutFragment(const std::string& href)
{
    return href.substr(0, href.find('#'));
}

// The readable text of an XHTML page: tags dropped (a block's end starts a new line), the
// common entities read, white space collapsed; at most `limit` bytes.
std::string thumbPageText(const std::string& markup, size_t limit)
{
    // A tag that starts with any of these prefixes ends a line. Prefix matching lets "</h" cover
    // every closing heading and "<br" cover "<br/>".
    static const char* const blockEnds[] = { "</p", "</h", "</div", "</li", "<br", "</tr" };
    // Only these five entities are read. Any other '&' falls through and is kept as a literal
    // character.
    static const std::pair<const char*, const char*> entities[]
        = { { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&nbsp;", " " } };
    // Traced: "<body><p>A&amp;B</p><p> C</p>" gives "A&B\nC". The first "</p" adds the newline,
    // the space before C is dropped because it would start a line, and the last newline is trimmed
    // at the end.
    std::string text;
    bool space = false;
    // Scanning starts at "<body", so the head (its title included) is skipped. Without a body tag
    // the whole markup is scanned.
    size_t bodyStart = markup.find("<body");
    size_t i = bodyStart == std::string::npos ? 0 : bodyStart;
    // A run of white space becomes one space, written only just before the next visible piece and
    // never at the start of the text or of a line. So "a \n b" gives "a b".
    auto append = [&](std::string_view piece) {
        if (space && !text.empty() && text.back() != '\n')
            text.push_back(' ');
        space = false;
        text.append(piece);
    };
    // The limit is checked before each step, so scanning stops once the text holds limit bytes.
    while (i < markup.size() && text.size() < limit) {
        char c = markup[i];
        if (c == '<') {
            size_t end = markup.find('>', i);
            // A tag with no closing '>' ends the scan, and the text read so far is kept.
            if (end == std::string::npos)
                break;
            std::string_view tag(markup.data() + i, end - i);
            for (const char* block : blockEnds) {
                if (tag.starts_with(block) && !text.empty() && text.back() != '\n') {
                    text.push_back('\n');
                    space = false;
                }
            }
            i = end + 1;
            continue;
        }
        if (c == '&') {
            bool known = false;
            for (const auto& [name, value] : entities) {
                if (std::string_view(markup).substr(i).starts_with(name)) {
                    append(value);
                    i += std::string_view(name).size();
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
        }
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = true;
            ++i;
            continue;
        }
        append(std::string_view(&markup[i], 1));
        ++i;
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

namespace {

// A page's markup is read for its text sheet no larger than a book's file may be.
constexpr size_t thumbPageMaxBytes = 32u * 1024u * 1024u;

// The page's text on a white sheet: what a renderer that cannot paint pages off screen
// leaves for a thumbnail.
bool writeTextSheet(const std::string& markup, const std::string& path)
{
    // The same 125 by 180 size the renderer is asked to paint, so both kinds of thumbnail fill the
    // cell alike.
    auto sheet = ui::View::create(ui::Rect { 0, 0, 125, 180 });
    sheet->setBackgroundColor(ui::Color::white());
    // The browser lays the page's number (22 high on a phone, 26 on a tablet) over the
    // thumbnail's top left corner, and shows this sheet at two thirds to four fifths of
    // its size: the text starts below that badge, so its first words are not hidden.
    constexpr double clearOfNumber = 36;
    // Label frame: x 8, y 36, width 109 (8 at each side), height 180 - 36 - 8 = 136.
    auto text = ui::Label::create(ui::Rect { 8, clearOfNumber, 109, 180 - clearOfNumber - 8 });
    text->setNumberOfLines(0);
    text->setFont(ui::Font::systemFont(7));
    text->setTextColor(ui::Color::black());
    text->setText(thumbPageText(markup, 600));
    // From the top of the page, as the page starts.
    ui::Rect frame = text->frame();
    // The height becomes the smaller of 136 and what the text needs at width 109. Short text keeps
    // a short frame starting at y 36; longer text is cut at 136.
    frame.size.height = std::min(frame.size.height, text->sizeThatFits({ frame.size.width, 0 }).height);
    text->setFrame(frame);
    sheet->addSubview(text);
    // False when the PNG cannot be written, which the writer in installThumbnailSnapshots passes
    // on as a failed thumbnail.
    return print::writePNG(*sheet, path, { 2, ui::Color::white(), {}, std::nullopt }).ok();
}

} // namespace

// Books without thumbnail files (EPUB books) get a picture of each page as the renderer
// paints it (its pictures included), made when a cell first shows the page and kept in the
// storage's "THUMBNAILS" folder under the book's id: shown again while the page file it was
// made from is the book's, made again over it once the book under that id is another one.
void ReaderContents::installThumbnailSnapshots()
{
    // Any book other than an EPUB with a root path clears the maker, so a previous book's maker is
    // not left on the shared ThumbnailImages.
    auto epub = thumbEpubOf(m_context);
    if (!epub || epub->rootPath.empty()) {
        ThumbnailImages::shared().setSnapshotMaker(nullptr);
        return;
    }
    const std::string root = epub->rootPath;
    // One folder per book id: bookID 42 gives ".../THUMBNAILS/pages-42".
    const std::string folder = SystemInformation::getInstance().getStorageDirectory() + "/THUMBNAILS/pages-"
        + std::to_string(m_context.bookID);
    // Held weakly because the maker is stored in a shared singleton and must not keep the renderer
    // alive. Once the renderer is gone, pages fall back to the text sheet.
    std::weak_ptr<RendererViewController> weakRenderer = m_context.renderer;
    ThumbnailImages::shared().setSnapshotMaker([root, folder, weakRenderer](const base::Value& page) -> ui::ImagePtr {
        const std::string src = page["SRC"].asString().value_or("");
        const std::string href = thumbWithoutFragment(src);
        // A page the book names is read only inside the book.
        auto source = thumbnails::pageFileSource(root, href);
        if (!source)
            return nullptr;
        // A missing folder is made on demand; if it cannot be made, the page gets no picture.
        if (!base::FileManager::defaultManager().createDirectory(folder, true))
            return nullptr;
        // A page-list entry names a place in its chapter: its own picture.
        char name[40];
        // The hash of the full src is printed zero-padded to at least 16 hex digits, which fits
        // the 40-byte buffer with the suffix.
        std::snprintf(name, sizeof name, "%016zx-page@2x.png", std::hash<std::string> {}(src));
        const std::string path = folder + "/" + name;
        // A file already at this path is shown when keptThumbnail accepts it for this page's
        // source. Otherwise makeThumbnail writes a new one over it.
        if (auto kept = thumbnails::keptThumbnail(path, *source))
            return kept;
        // The writer first asks the renderer to paint src off screen at 125 by 180. If there is no
        // renderer or that fails, up to thumbPageMaxBytes of the page's markup become a text
        // sheet.
        return thumbnails::makeThumbnail(path, *source, [&](const std::string& into) {
            auto renderer = weakRenderer.lock();
            if (renderer && renderer->writePageThumbnail(src, into, { 125, 180 }))
                return true;
            auto markup = base::readInsideFolder(root, href, thumbPageMaxBytes);
            return markup && writeTextSheet(*markup, into);
        });
    });
}

// MARK: - Look-ups

std::optional<EPUBPageListEntryVO> ReaderContents::getEpubTOCPageFromHrefForReflow(const std::string& href) const
{
    // Compares each entry's href without its fragment, so a chapter href finds that chapter's
    // first page-list entry. For example, entries "c1.xhtml#p3" and "c1.xhtml#p4" with href
    // "c1.xhtml" give the "#p3" entry. Empty without an EPUB or a match.
    auto book = thumbEpubOf(m_context);
    if (!book)
        return std::nullopt;
    for (const auto& entry : book->tocPageList) {
        if (thumbWithoutFragment(entry.href) == href)
            return entry;
    }
    return std::nullopt;
}

int64_t ReaderContents::getFileIndexFromSRCForReflow(const std::string& src) const
{
    // Compares the full href, fragment included, and returns the entry's position in tocPageList.
    // No EPUB and no match both give 0, the same value as the first entry.
    auto book = thumbEpubOf(m_context);
    if (!book)
        return 0;
    for (size_t index = 0; index < book->tocPageList.size(); ++index) {
        if (book->tocPageList[index].href == src)
            return static_cast<int64_t>(index);
    }
    return 0;
}

std::string ReaderContents::getPageAnchorForThumbnailNumber(const std::string& number) const
{
    if (!m_context.currentBook)
        return {};
    // Looks up the typed number in the book's thumbnail data and returns that page's SRC. Empty
    // when there is no book, no such page or no SRC.
    const base::Value data = m_context.currentBook->getThumbnailData();
    const auto* page = thumbnails::findPageByTypedNumber(data, number);
    return page ? (*page)["SRC"].asString().value_or("") : std::string();
}

std::pair<bool, bool> ReaderContents::historyButtonStates(size_t count, int32_t index)
{
    // Fewer than two entries leave both buttons off. Otherwise back needs an entry before index
    // and forward one after it: with count 3, index 0 gives {false, true}, index 1 gives {true,
    // true} and index 2 gives {true, false}.
    if (count < 2)
        return { false, false };
    return { index > 0, index < static_cast<int32_t>(count) - 1 };
}

void ReaderContents::enablePreviousPageHistory(bool enabled)
{
    // The flag is kept even while no browser is open, and passed to the open one.
    m_previousHistoryEnabled = enabled;
    if (m_thumbnailVC)
        m_thumbnailVC->enablePreviousPageHistory(enabled);
}

void ReaderContents::enableNextPageHistory(bool enabled)
{
    m_nextHistoryEnabled = enabled;
    if (m_thumbnailVC)
        m_thumbnailVC->enableNextPageHistory(enabled);
}

// MARK: - Opening

void ReaderContents::presentThumbnailPanel(const std::shared_ptr<ui::ViewController>& panel, bool padOverFullScreen)
{
    // Without a presenter nothing opens.
    auto presenter = m_host.contentsPresenter();
    if (!presenter)
        return;
    // Opening twice while the first is still on its way presents it once.
    if (presenter->presentedViewController() == panel)
        return;
    const bool pad = ui::Environment::current().isPad();
    // Only a tablet with padOverFullScreen (the EPUB navigator) covers the full screen. Phones,
    // and the page browser on any device, present over the current context.
    panel->setModalPresentationStyle(pad && padOverFullScreen ? ui::ModalPresentationStyle::OverFullScreen
                                                              : ui::ModalPresentationStyle::OverCurrentContext);
    presenter->presentViewController(panel, true);
}

void ReaderContents::actionForThumbnail()
{
    auto* reader = m_context.controller;
    const auto& book = m_context.currentBook;
    if (!reader || !book)
        return;
    // Teacher review stays the active mode while its browser is open; any other mode becomes
    // thumbnails.
    if (m_context.activeMode != ReaderActiveModeTeacherReview)
        m_context.activeMode = ReaderActiveModeThumbnails;
    // Each call builds a new browser, which replaces any previous one.
    m_thumbnailVC = LXThumbnailViewController::create();
    auto& browser = *m_thumbnailVC;
    if (m_context.activeMode == ReaderActiveModeTeacherReview) {
        // The student's submitted pages are handed over only in teacher review, and only when the
        // annotation panel has such a list.
        if (const auto& panel = reader->teacherReview().teacherAnnotationController();
            panel && panel->studentSubmittedPageArray) {
            browser.setStudentSubmittedPageArray(*panel->studentSubmittedPageArray);
        }
    }
    browser.setDataArray(book->getThumbnailData());
    if (m_context.renderer)
        browser.setBookOrientationMode(m_context.renderer->getBookOrientationMode());
    markActivePages(browser);
    // The snapshot maker is installed before presenting, so it is in place when the browser's
    // cells first ask for page images.
    installThumbnailSnapshots();
    browser.setThemeVo(m_context.theme);
    if (m_context.theme)
        browser.setThumbnailBackgroundColor(tocColour(m_context.theme->thumbnail_slider_popup_background()));
    browser.setChapterIdAndTitleTextColor(ui::Color::white());
    browser.setTotalNumberOfPages(static_cast<int64_t>(reader->navigation().getTotalPagesArray().size()));
    m_host.moveBarsOffScreen();
    browser.setDelegate(m_thumbnailDelegate);
    reader->navigation().enableHistoryButtons();
    presentThumbnailPanel(m_thumbnailVC, false);
}

// The pages on screen (two for a spread) become the browser's marks: a page book's page
// ids, a fixed-layout EPUB's chapter file indexes.
void ReaderContents::markActivePages(LXThumbnailViewController& browser)
{
    auto* reader = m_context.controller;
    if (!reader || !m_context.renderer)
        return;
    // Only the first two active pages (a spread) are marked. The first also sets the active number
    // and the display label.
    auto active = m_context.renderer->getActivePages();
    auto epub = thumbEpubOf(m_context);
    if (std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook)) {
        for (size_t index = 0; index < active.size() && index < 2; ++index) {
            browser.selectPageAt(std::to_string(active[index].pageID));
            if (index == 0) {
                // A page book's active number is its page's pageNum, or its pageID when the page
                // record is missing.
                browser.setActivePageNumber(active[index].page ? active[index].page->pageNum : active[index].pageID);
                browser.setActiveDisplayNumber(active[index].displayNum);
            }
        }
    } else if (epub && epub->isFixedLayout()) {
        for (size_t index = 0; index < active.size() && index < 2; ++index) {
            auto chapter = reader->navigation().getEpubChapterForIndex(active[index].fileIndex);
            // An index with no chapter is skipped. If that is the first page, no display label is
            // set.
            if (!chapter)
                continue;
            browser.selectPageAt(std::to_string(chapter->fileIndex));
            if (index == 0) {
                if (auto page = getEpubTOCPageFromHref(chapter->href))
                    browser.setActiveDisplayNumber(page->label);
            }
        }
    }
}

void ReaderContents::reselectThumbnailPages()
{
    if (!m_thumbnailVC)
        return;
    // Old marks are cleared first, so pages that have left the screen lose their mark before the
    // current ones are added.
    m_thumbnailVC->pageIndexArray().clear();
    markActivePages(*m_thumbnailVC);
}

std::shared_ptr<LXFixedEpubThumbnailViewController> ReaderContents::makeFixedEpubThumbnail()
{
    // Unlike the page browser, this sets thumbnails even during teacher review.
    m_context.activeMode = ReaderActiveModeThumbnails;
    base::Value data = m_context.currentBook ? m_context.currentBook->getThumbnailData() : base::Value::List {};
    // Replaces any navigator already kept. Without a book it gets an empty list.
    m_fixedEpubThumbnailVC = LXFixedEpubThumbnailViewController::create(std::move(data), m_context.theme);
    m_fixedEpubThumbnailVC->setDelegate(m_thumbnailDelegate);
    return m_fixedEpubThumbnailVC;
}

void ReaderContents::actionForFixedEpubThumbnail()
{
    auto* reader = m_context.controller;
    if (!reader || !thumbEpubOf(m_context))
        return;
    auto navigator = makeFixedEpubThumbnail();
    // Only the first active page sets the navigator's numbers. Without a renderer or active pages
    // they stay unset.
    auto active = m_context.renderer ? m_context.renderer->getActivePages() : std::vector<RendererPage> {};
    if (!active.empty()) {
        if (auto chapter = reader->navigation().getEpubChapterForIndex(active.front().fileIndex)) {
            navigator->setActivePageNumber(chapter->fileIndex);
            if (auto page = getEpubTOCPageFromHref(chapter->href))
                navigator->setActiveDisplayNumber(page->label);
        }
    }
    navigator->setTotalNumberOfPages(static_cast<int64_t>(reader->navigation().getTotalPagesArray().size()));
    m_host.moveBarsOffScreen();
    enableHistoryButtonsForFixedEpubThumbnail();
    presentThumbnailPanel(navigator, true);
}

void ReaderContents::actionForReflowThumbnail()
{
    auto* reader = m_context.controller;
    // Needs a renderer as well, because the visible thumbnail number comes from it through a
    // callback.
    if (!reader || !thumbEpubOf(m_context) || !m_context.renderer)
        return;
    // Asked again while the first is still on its way: the same navigator is presented once.
    if (!m_fixedEpubThumbnailVC)
        makeFixedEpubThumbnail();
    else
        m_context.activeMode = ReaderActiveModeThumbnails;
    std::weak_ptr<LXFixedEpubThumbnailViewController> weakNavigator = m_fixedEpubThumbnailVC;
    // These weak handles let the callback check whether the navigator and the reader still exist
    // when the number arrives.
    std::weak_ptr<const void> lifetime = reader->lifetimeToken();
    // Read now and captured, so the callback uses the pages that were on screen when the panel was
    // asked for.
    auto active = m_context.renderer->getActivePages();
    m_context.renderer->getVistibleThumbnailNumber([this, weakNavigator, lifetime, active](const std::string& number) {
        auto alive = lifetime.lock();
        auto navigator = weakNavigator.lock();
        auto* reader = m_context.controller;
        // Nothing happens if the reader is gone, the navigator was freed, or it is no longer the
        // kept one. So closing or replacing it before the number arrives also cancels this
        // opening.
        if (!alive || !navigator || !reader || navigator != m_fixedEpubThumbnailVC)
            return;
        // An empty history is seeded with the visible page's anchor, so the first jump made from
        // the navigator has a place to return to.
        if (m_context.navigationHistoryPagesArray.empty() && !number.empty())
            reader->navigation().setpagesIntoHistoryArray(getPageAnchorForThumbnailNumber(number));
        if (!active.empty()) {
            if (auto chapter = reader->navigation().getEpubChapterForIndex(active.front().fileIndex)) {
                if (auto page = getEpubTOCPageFromHrefForReflow(chapter->href))
                    navigator->setActivePageNumber(getFileIndexFromSRCForReflow(page->href));
            }
            if (!number.empty())
                navigator->setActiveDisplayNumber(number);
        }
        navigator->setTotalNumberOfPages(static_cast<int64_t>(reader->navigation().getTotalPagesArray().size()));
        m_host.moveBarsOffScreen();
        enableHistoryButtonsForFixedEpubThumbnail();
        presentThumbnailPanel(navigator, true);
    });
}

// MARK: - The navigator's requests

void ReaderContents::navigateToPageNo(const std::string& src)
{
    auto* reader = m_context.controller;
    if (!reader)
        return;
    std::string entry = src;
    // For fixed layout, the history records the href's file index when search knows one.
    // Otherwise, and for other books, it records the src itself.
    if (auto epub = thumbEpubOf(m_context); epub && epub->isFixedLayout()) {
        std::string index = reader->search().getFileIndexForHREF(src);
        if (!index.empty())
            entry = index;
    }
    reader->navigation().addPageIntoPageHistoryArray(entry);
    m_context.isPageNavigateByScroll = false;
    // The navigator closes before the renderer moves, and the renderer is always given src, not
    // the history entry.
    removeFixedEpubThumbnail();
    if (m_context.renderer)
        m_context.renderer->navigateToPageNumber(src);
}

void ReaderContents::didPerformActionToCloseThumbnail()
{
    removeFixedEpubThumbnail();
}

void ReaderContents::didClickHistoryPreviousForFixedEpub()
{
    auto* reader = m_context.controller;
    // At the first history entry (index below 1) there is nothing to go back to.
    if (!reader || m_context.currentHistoryPageIndex < 1)
        return;
    m_context.isPageNavigateByScroll = false;
    // The index from navigation is range-checked against the history. An out-of-range value moves
    // nothing, but the index is still reset and the navigator still closes.
    int32_t index = reader->navigation().getPrevPageNavigateIndex();
    const auto& history = m_context.navigationHistoryPagesArray;
    if (m_context.renderer && index >= 0 && static_cast<size_t>(index) < history.size())
        m_context.renderer->navigateToPageNumber(history[static_cast<size_t>(index)]);
    reader->navigation().resetHistoryPageIndex();
    removeFixedEpubThumbnail();
}

void ReaderContents::didClickHistoryNextForFixedEpub()
{
    auto* reader = m_context.controller;
    const auto& history = m_context.navigationHistoryPagesArray;
    // Needs an entry after the current one: a history of 3 with current index 1 proceeds (3 > 2),
    // while index 2 returns.
    if (!reader || static_cast<int64_t>(history.size()) <= static_cast<int64_t>(m_context.currentHistoryPageIndex) + 1)
        return;
    int32_t index = reader->navigation().getNextPageNavigateIndex();
    m_context.isPageNavigateByScroll = false;
    if (m_context.renderer && index >= 0 && static_cast<size_t>(index) < history.size())
        m_context.renderer->navigateToPageNumber(history[static_cast<size_t>(index)]);
    removeFixedEpubThumbnail();
}

void ReaderContents::removeFixedEpubThumbnail()
{
    // Mode 0 after closing; the background mode is not restored here as it is in removeThumbnail.
    m_context.activeMode = 0;
    // The move empties the member before the animated dismissal, so checks against it, such as the
    // reflow callback's, already see the navigator as closed.
    if (auto navigator = std::move(m_fixedEpubThumbnailVC))
        navigator->dismissViewControllerAnimated(true);
    m_fixedEpubThumbnailVC.reset();
    if (auto* reader = m_context.controller)
        reader->resetAllPlayerActionBar();
}

// The navigator follows the browser's rule: no history (or one entry) leaves both
// buttons off.
void ReaderContents::enableHistoryButtonsForFixedEpubThumbnail()
{
    if (!m_fixedEpubThumbnailVC)
        return;
    // For example, a history of 2 at index 1 turns back on and forward off.
    auto [back, forward]
        = historyButtonStates(m_context.navigationHistoryPagesArray.size(), m_context.currentHistoryPageIndex);
    m_fixedEpubThumbnailVC->enablePreviousPageHistory(back);
    m_fixedEpubThumbnailVC->enableNextPageHistory(forward);
}

void ReaderContents::removeThumbnail()
{
    // Teacher review stays active; any other mode returns to backgroundActiveMode.
    if (m_context.activeMode != ReaderActiveModeTeacherReview)
        m_context.activeMode = m_context.backgroundActiveMode;
    if (auto browser = std::move(m_thumbnailVC))
        browser->dismissViewControllerAnimated(true);
    m_thumbnailVC.reset();
    if (auto* reader = m_context.controller)
        reader->resetAllPlayerActionBar();
}

} // namespace lectoro
