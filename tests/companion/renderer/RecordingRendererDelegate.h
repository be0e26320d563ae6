/*
 * Tests pass a shared RecordingRendererDelegate to a renderer. Each callback appends a short tag
 * to log, stores what it was given in a field of its own, or does both. The four callbacks that
 * answer the renderer return whatever the test preset in initialAnswer, storedLayout, zoomPercent
 * or noteIcon. Page and CFI tags carry the page number, and page-load tags also carry the display
 * text, so a test reads the callback order straight off log. onBookLoaded and onDidLoadPage let a
 * test call back into the renderer from inside a callback, after that callback's tag is already
 * written.
 */
#pragma once

// A renderer delegate that writes every callback it gets as one line of a log, so tests
// can compare the order of callbacks with an expected list.

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/ReaderFontSettingsVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"

#include <functional>
#include <string>
#include <vector>

namespace companiontest {

class RecordingRendererDelegate : public lectoro::RendererViewControllerDelegate {
public:
    // One entry per logged callback, in the order received: either a fixed word such as "loaded"
    // or a "name:number" form built below, such as "willLoad:3:-".
    std::vector<std::string> log;
    // Returned as is by initialDisplayNumber, which writes its own log line before answering.
    std::optional<std::string> initialAnswer;
    // Set only by the loaded callback, so it stays null if loading failed or has not finished.
    std::shared_ptr<lectoro::LectoroBookVO> loadedBook;
    // Set only by the failure callback; tests assert it stays empty before they touch the book.
    std::optional<base::Error> loadError;
    // Every completed highlight, in order, each matching one "highlight:<status>" log line.
    std::vector<std::shared_ptr<lectoro::SDKHighlightVO>> completedHighlights;
    // Each tapped resource, in tap order, beside a "resource" line in log.
    std::vector<base::Value> resources;
    // Each selection rect, matching the nth "selection:<page>" line in log.
    std::vector<ui::Rect> selectionRects;
    // Makes the view shown at a note; unset, the renderer draws its own.
    std::function<std::shared_ptr<ui::View>()> noteIcon;
    // Returned by zoomScalePercentageForBook for any book it is asked about.
    std::optional<double> zoomPercent;
    // Runs after a page's didLoad line is written.
    std::function<void(lectoro::RendererViewController&, int64_t)> onDidLoadPage;
    // Called after the "loaded" line is written and after loadedBook is set, so the callback can
    // read the book and act on the renderer.
    std::function<void(lectoro::RendererViewController&)> onBookLoaded;
    // Reflowable pages reported, kept apart from the log: "chapter:page/chapterPages/bookPages".
    std::vector<std::string> reflowPages;
    // The CFI of each "bookCFI:<page>" log line, in the same order, so entry n belongs to the nth
    // such line.
    std::vector<std::string> bookCFIs;
    // The second size argument of each chapter-processed callback, one entry per call; the chapter
    // index and the flag are dropped.
    std::vector<int64_t> chapterContentSizes;
    // Every list of chapter page counts told, in order (empty: the counts no longer hold).
    std::vector<std::vector<int64_t>> chapterPageCounts;
    // Holds the last reported size; a repeated report overwrites it, while log gains one
    // "contentSize" line per call, which is how tests count how often the size was told.
    std::optional<int64_t> bookContentSize;
    // Content positions reported: the position and the chapter's content size, in points.
    std::vector<std::pair<double, double>> contentPositions;
    // What the owner answers when the renderer asks for the stored layout.
    std::shared_ptr<lectoro::ReaderFontSettingsVO> storedLayout;

    std::shared_ptr<lectoro::ReaderFontSettingsVO> getReaderFontSetting(lectoro::RendererViewController&) override
    {
        return storedLayout;
    }
    // Keeps only the position and the chapter's content size; the index and the flag are ignored.
    void didChangeContentPosition(lectoro::RendererViewController&, double position, int64_t, double contentSize,
        bool) override
    {
        contentPositions.emplace_back(position, contentSize);
    }

    // Writes a missing display string as "-", so "willLoad:3:-" (none given) differs from
    // "willLoad:3:" (an empty string given).
    static std::string text(const std::optional<std::string>& value) { return value.value_or("-"); }

    std::optional<std::string> initialDisplayNumber(lectoro::RendererViewController&) override
    {
        log.push_back("initialDisplayNumber");
        return initialAnswer;
    }
    // The book is moved into loadedBook before onBookLoaded runs, so the hook sees it already set.
    void didBookLoadedSuccessfullyWithBook(lectoro::RendererViewController& renderer,
        std::shared_ptr<lectoro::LectoroBookVO> book) override
    {
        log.push_back("loaded");
        loadedBook = std::move(book);
        if (onBookLoaded)
            onBookLoaded(renderer);
    }
    void didBookLoadingFailedWithError(lectoro::RendererViewController&, const base::Error& error) override
    {
        log.push_back("failed");
        loadError = error;
    }
    void didCompleteSearchDecryptionForBookPath(lectoro::RendererViewController&, const std::string&) override
    {
        log.push_back("decrypted");
    }
    void bookLoadingCompletedWithContentSize(int64_t size) override
    {
        log.push_back("contentSize");
        bookContentSize = size;
    }
    void didBookChaptersProcessSuccessfully(int64_t, int64_t size, bool) override { chapterContentSizes.push_back(size); }
    void didChangeReflowableBookPage(lectoro::RendererViewController&, const std::string& page, int64_t chapter,
        int64_t chapterPages, int64_t bookPages, bool) override
    {
        // Example: chapter 0, page "1", 12 chapter pages and 0 book pages give "0:1/12/0".
        reflowPages.push_back(std::to_string(chapter) + ":" + page + "/" + std::to_string(chapterPages) + "/"
            + std::to_string(bookPages));
    }
    void bookCFIsLoadingCompleted(int64_t) override { log.push_back("cfisCounted"); }
    void didChangeReflowableChapterPageCounts(lectoro::RendererViewController&, const std::vector<int64_t>& counts) override
    {
        chapterPageCounts.push_back(counts);
    }
    void willLoadPageWithPageNumber(lectoro::RendererViewController&, int64_t page,
        const std::optional<std::string>& display) override
    {
        log.push_back("willLoad:" + std::to_string(page) + ":" + text(display));
    }
    void didLoadPageWithPageNumber(lectoro::RendererViewController& renderer, int64_t page,
        const std::optional<std::string>& display) override
    {
        log.push_back("didLoad:" + std::to_string(page) + ":" + text(display));
        if (onDidLoadPage)
            onDidLoadPage(renderer, page);
    }
    void willUnloadPageWithPageNumber(lectoro::RendererViewController&, int64_t page,
        const std::optional<std::string>&) override
    {
        log.push_back("willUnload:" + std::to_string(page));
    }
    void willLoadCFI(lectoro::RendererViewController&, const std::vector<std::string>& cfis, int64_t page,
        const std::optional<std::string>&) override
    {
        // An empty CFI list appends ":none", as in "willLoadCFI:4:none", so pages that arrive
        // without CFIs show in the log.
        log.push_back("willLoadCFI:" + std::to_string(page) + (cfis.empty() ? ":none" : ""));
    }
    void willUnloadCFI(lectoro::RendererViewController&, const std::vector<std::string>&, int64_t page,
        const std::optional<std::string>&) override
    {
        log.push_back("willUnloadCFI:" + std::to_string(page));
    }
    void didRendererChangedAvailabilityForActionState(lectoro::RendererViewController&, int64_t state, int64_t page,
        const std::optional<std::string>&) override
    {
        log.push_back("available:" + std::to_string(state) + ":" + std::to_string(page));
    }
    void didChangeBookCFI(lectoro::RendererViewController&, const std::string& cfi, const std::string&, int64_t page) override
    {
        log.push_back("bookCFI:" + std::to_string(page));
        bookCFIs.push_back(cfi);
    }
    void didUpdateFurthestPage(lectoro::RendererViewController&, const std::string& json) override
    {
        log.push_back("furthest:" + json);
    }
    void didSingleTapOnPage(lectoro::RendererViewController&, int64_t page) override
    {
        log.push_back("tap:" + std::to_string(page));
    }
    void didPinchOnPage(lectoro::RendererViewController&, bool pinchIn) override
    {
        log.push_back(pinchIn ? "pinch:in" : "pinch:out");
    }
    void didZoomInPage(lectoro::RendererViewController&, int64_t) override { log.push_back("zoomIn"); }
    void didZoomOutPage(lectoro::RendererViewController&, int64_t) override { log.push_back("zoomOut"); }
    void didHighlightTextWithHighlightSelectionRect(lectoro::RendererViewController&, const ui::Rect& rect, int64_t page) override
    {
        log.push_back("selection:" + std::to_string(page));
        selectionRects.push_back(rect);
    }
    std::shared_ptr<ui::View> noteIconViewForHighlight(std::shared_ptr<lectoro::SDKHighlightVO>) override
    {
        return noteIcon ? noteIcon() : nullptr;
    }
    void didHighlighCompleteWithHighlight(std::shared_ptr<lectoro::SDKHighlightVO> record) override
    {
        // The status is written as a number after the colon.
        log.push_back("highlight:" + std::to_string(record->status));
        completedHighlights.push_back(std::move(record));
    }
    void didTapOnNoteHighligh(std::shared_ptr<lectoro::SDKHighlightVO>) override { log.push_back("noteTap"); }
    void didTapOnResource(lectoro::RendererViewController&, const base::Value& resource) override
    {
        log.push_back("resource");
        resources.push_back(resource);
    }
    void didPageBeginScroll(lectoro::RendererViewController&) override { log.push_back("beginScroll"); }
    void didEndScrollingWithContentOffset(lectoro::RendererViewController&, const ui::Point&, int64_t page) override
    {
        log.push_back("endScroll:" + std::to_string(page));
    }
    std::optional<double> zoomScalePercentageForBook(std::shared_ptr<lectoro::LectoroBookVO>) override
    {
        return zoomPercent;
    }

    // The lines that start with the prefix, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const auto& line : log) {
            // rfind starting at position 0 can only match at the very start, so this is a prefix
            // test; an empty prefix matches every line.
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
};

} // namespace companiontest
