#pragma once

// The page renderer over a book folder (a page book or an unpacked EPUB).
//
// Loading. When its view has loaded, the renderer posts the loading of its book to the
// main run loop (so its owner finishes embedding it first), then reports in this order:
// initialDisplayNumber, didBookLoadedSuccessfullyWithBook (or didBookLoadingFailedWithError
// and nothing more), then for reflowable books bookLoadingCompletedWithContentSize and
// bookCFIsLoadingCompleted, didCompleteSearchDecryptionForBookPath, and the first pages.
//
// Pages. A page book shows its pages, an EPUB book its spine chapters, one at a time; fixed
// pages (a page book's, a fixed-layout EPUB's, or the fixed chapters of a flowing one) show
// in spreads of two (pages 1-2, 3-4… in book order) while the interface is in landscape,
// unless the orientation mode forces portrait (3) or landscape (2), two-page separation is
// disabled, or the pages ask otherwise (their rendition:spread and rendition:orientation,
// spreadAt). Every page
// coming on screen reports willLoadPage…, willLoadCFI… (EPUB), didLoadPage… and
// didRendererChangedAvailabilityForActionState (1); a page leaving reports availability 0,
// willUnloadCFI… (EPUB) and willUnloadPage…, and its overlay is dropped. An EPUB page's
// page number and display number are its chapter's file index.
//
// Reflowable pages. A reflowable chapter is laid out into pages (ReflowPagination.h) for
// the reader's font size, line spacing and margins and the renderer's view size, when it
// is first shown. Every page coming on screen reports didChangeContentPosition (its top in
// content points: page index × page height), didChangeReflowableBookPage (the page within
// the chapter from 1, the chapter's and the book's page counts, the book's 0 until every
// chapter is laid out) and didChangeBookCFI (the position of its first word). Once the book is measured every chapter is laid out in the
// background; then didChangeReflowableChapterPageCounts tells every chapter's pages,
// didBookChaptersProcessSuccessfully comes once per chapter, followed by
// bookLoadingCompletedWithContentSize (all pages, in points) and bookCFIsLoadingCompleted,
// and the page on screen is reported again with the book's page count. A change of font
// size, line spacing, margins or view size lays the book out again: the page shown is the
// one holding the reading position (the first word shown before), whose CFI stays current;
// the owner hears an empty list of chapter page counts first, the old ones no longer holding.
//
// Two pages. On a tablet whose view is wider than tall a chapter is laid out in pages half
// the view wide, shown two at a time (ReflowSpread.h); a turn moves by two and the page is
// reported as "3,4". Counts stay in single pages.
//
// Scrolling. With pagination off (enablePagination NO) a reflowable chapter is one column in
// a vertical scroll view (ReflowScroll.h) instead of pages: the chapter is "page" 0 of one,
// its content size the column's height, and every scroll reports the content position (the
// scroll offset), the screen shown (a view's height of the column, from 1) and the position
// of the first word shown. A turn scrolls by a screen, and past a chapter's end into the
// next. Switching between pages and scrolling lays the book out again, keeping the reading
// position, and reports the book's sizes in the new units once it is laid out.
//
// A jump to a position (jumpToCFIString) asked for inside a page's load callbacks (the
// owner restoring where the reader was) lands as soon as those callbacks have returned.
//
// Gestures are simulated with selectText, tapPoint, tapLink, pinch and swipe. A swipe is
// Next / Previous in reading order, or Left / Right as the finger moves: Left turns forward
// in a left-to-right book and back in a right-to-left one (spine page-progression-direction).

#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/renderer/ChapterPagesOnce.h"
#include "companion/renderer/PageOverlay.h"
#include "companion/renderer/PagePictures.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/RendererRecords.h"
#include "platform/print/PrintInteractionController.h"
#include "platform/ui/ScrollView.h"

#include <map>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {
class TextView;
class TextViewDelegate;
} // namespace ui

namespace lectoro {
class EPUBBookVO;
class ReaderFontSettingsVO;
class EPUBChapterVO;
class PXBookVO;
}

namespace companion {

class RendererPenCanvas;

class BookRenderer final : public lectoro::RendererViewController {
public:
    // How far the page's print button stands in from the corner it takes: a person finds it
    // clear of the page's edge, as the bookmark's glyph across from it is.
    static constexpr double printButtonInset = 16;
    static constexpr double printButtonCloseInset = 8;

    // `factsFolder`: where the book's opening keeps what it learned of the book's files for
    // the next (loadBook()); empty keeps nothing.
    static std::shared_ptr<BookRenderer> create(std::string bookPath,
        std::weak_ptr<lectoro::RendererViewControllerDelegate> delegate, std::optional<std::string> isbn = std::nullopt,
        base::Value additionalInfo = {}, std::string factsFolder = {});

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // A turn lays the pages out once it has ended (the owner rebuilds its chrome for the new
    // size then), and tells the owner the book's sizes again.
    void viewWillTransitionToSize(const ui::Size&, ui::TransitionCoordinator&) override;

    // Loads now (once); the view-load path calls it through the run loop.
    void loadBookIfNeeded();
    bool isBookLoaded() const { return m_book != nullptr; }
    const std::optional<base::Error>& loadError() const { return m_loadError; }
    // Recomputes the pages on screen for the current orientation (a rotation does it).
    void relayoutPages();

    const RendererSettings& settings() const { return m_settings; }
    double zoomScale() const { return m_zoomScale; }
    std::shared_ptr<ui::View> highlightView() const { return m_highlightView; }
    std::shared_ptr<lectoro::SDKTextAnnotationVO> editingTextAnnotation() const { return m_editingTextAnnotation; }
    // The text view of the box being edited (inside the box's view on its page); null when
    // none is. Typing into it changes the box's text and is reported.
    std::shared_ptr<ui::TextView> textAnnotationTextView() const { return m_textBoxTextView; }
    const std::vector<std::string>& teacherReviewPages() const { return m_teacherReviewPages; }
    // The overlay of a page, empty when nothing is drawn there.
    PageOverlay overlayForPage(int64_t pageNumber) const;
    // A page's layout as it shows now: a reflowable chapter's page on screen holds only its
    // own lines, set as the pagination cut them; any other page is its whole layout.
    struct ShownPageLayout {
        std::shared_ptr<const PageTextLayout> layout;
        // Where the shown text starts in the page's whole text: bytes, and UTF-16 units.
        size_t byteStart = 0;
        int64_t unitStart = 0;
    };
    std::optional<ShownPageLayout> shownPageLayout(int64_t pageNumber);
    // Where the word narration marks on a page (highlightWordByWordId) stands as the page
    // shows now: its glyphs' rectangles, one per line it spans, in page points; none when no
    // word is marked there or the word is on another page of its chapter.
    std::vector<ui::Rect> narratedWordRects(int64_t pageNumber);
    std::vector<ui::Rect> narratedWordRects(int64_t pageNumber, const ShownPageLayout&) const;
    // Page numbers of the book, in order.
    std::vector<int64_t> pageNumbers() const;
    // The chapters' pictures of the pages on screen, decoded off the main thread
    // (PagePictures.h); a page view is told to display again as each is ready.
    const std::shared_ptr<PagePictures>& pictures() const { return m_pictures; }
    // The view of a page on screen, holding the views placed on it (bookmark and print
    // buttons, answer fields, inline videos); null for a page off screen.
    std::shared_ptr<ui::View> pageView(int64_t pageNumber) const;

    // --- Reflowable pages ---
    // A page of a chapter, laid out for the current settings when not laid out yet; absent
    // for a chapter the book does not hold (or a book that is not reflowable) and for an
    // index past the chapter's last page.
    std::optional<ReflowPage> reflowPage(int64_t chapter, size_t pageIndex);
    // A page's thumbnail, on screen or not (BookRendererThumbnails.cpp).
    bool writePageThumbnail(const std::string& src, const std::string& path, const ui::Size& box) override;
    // The page on screen; absent when none is. Both count the chapter's pages whole, cutting
    // the rest of a chapter cut only in part first.
    std::optional<ReflowPage> currentReflowPage();
    // Pages of the whole book; absent until every chapter is laid out for the current settings.
    std::optional<int64_t> reflowBookPageCount() const { return m_reflow.bookPages; }
    const ReflowLayout& reflowLayout() const { return m_reflow.layout; }
    // Scrolling instead of pages (BookRendererScroll.cpp): whether a reflowable book is read
    // so, the scroll view holding the chapter's column (null otherwise), and the bytes of
    // the chapter's text on screen (a page's, or the lines the scroll shows).
    bool isScrollMode() const;
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    std::optional<std::pair<size_t, size_t>> reflowTextOnScreen();
    bool isRightToLeft() const;

    // --- Printing ---
    // Prints what printPagesWithWatermark handed back through the platform's print dialog:
    // a page book's page pictures, a reflowable chapter's pages as laid out now (a fixed-
    // layout chapter's text as one page), with the watermark in its colour ("#RRGGBB") at
    // the foot of every page. False, with nothing presented, when none of it can be printed;
    // otherwise the dialog's answer comes to `completion`.
    bool printPages(const lectoro::RendererPrintPage&, const std::string& jobName,
        print::PrintInteractionController::Completion completion);
    // What the pages of a printable page object print as, one item per page (a reflowable
    // chapter gives one per page of its current layout).
    std::vector<print::PrintItem> printItemsFor(const lectoro::RendererPrintPage&);

    // --- Selection ---
    // Each form selects on a page on screen and reports the selection's rectangle (in the
    // renderer's view) through didHighlightTextWithHighlightSelectionRect; false, with
    // nothing reported, when there is nothing to select there.
    // The first occurrence of the text (exact case first, then ignoring case).
    bool selectText(int64_t pageNumber, const std::string& text);
    // Words `first` to `last` of the page, counted from 1.
    bool selectWords(int64_t pageNumber, size_t first, size_t last);
    // UTF-16 offsets into the page text, widened to whole characters.
    bool selectRange(int64_t pageNumber, int64_t start, int64_t end);
    // As a finger drags: from one point to another, in the renderer's view, on the page
    // under the first point.
    bool selectBetweenPoints(const ui::Point& from, const ui::Point& to);
    void clearSelection();
    bool hasSelection() const { return m_selection.has_value(); }
    const std::optional<RendererSelection>& selection() const { return m_selection; }
    // The page's text laid out, for selections; null for a page that is not in the book.
    const PageTextLayout* textLayoutForPage(int64_t pageNumber) const;
    std::shared_ptr<const PageTextLayout> sharedTextLayoutForPage(int64_t pageNumber) const;
    // Where a page on screen lies in the renderer's view; absent for a page off screen.
    std::optional<ui::Rect> pageFrameInView(int64_t pageNumber) const;
    ui::Size pageSize(int64_t pageNumber) const;

    // --- The pen canvas's view of the pages (RendererPenCanvas) ---
    std::vector<lectoro::PenCanvasPage> penCanvasPages() const;
    std::vector<std::shared_ptr<lectoro::SDKPentoolVO>> penDrawingsOnPage(int64_t pageNumber) const;
    void showPenDrawing(const std::shared_ptr<lectoro::SDKPentoolVO>&);
    void hidePenDrawing(const std::shared_ptr<lectoro::SDKPentoolVO>&);

    // --- Protractors (BookRendererProtractor.cpp) ---
    // A page's protractors: those the book places there and those the user left there in
    // this session; empty for a page not in the book.
    std::vector<std::shared_ptr<lectoro::SDKProtractorVO>> protractorsOnPage(int64_t pageNumber);
    // The protractor being moved or turned, or null.
    const std::shared_ptr<lectoro::SDKProtractorVO>& openProtractor() const { return m_openProtractor; }
    // A new protractor on the first page on screen, opened and reported selected; false
    // without a page book on screen.
    bool addProtractor();
    // Opens one of a page's protractors (didSelectProtractorWithProtractorVO); false when
    // no protractor on screen has that local id.
    bool selectProtractor(const std::string& localID);
    // What a finger does to the open protractor: move it (page space), turn it, measure.
    void moveOpenProtractor(const ui::Point& origin);
    void rotateOpenProtractor(double degrees);
    void measureWithOpenProtractor(double degrees);
    // Done: the open protractor stays on its page and is reported closed
    // (didCloseProtractorWithProtractorVO); false when none is open.
    bool closeProtractor();
    // Delete: the open protractor leaves its page and is reported with status 3
    // (deleteProtractorWithProtractorVO); false when none is open.
    bool deleteOpenProtractor();

    // --- Simulated gestures ---
    // A tap: on a note's icon (didTapOnNoteHighligh), on a stored text box (editing it when
    // the delegate allows), else a single tap on the page.
    void tapPoint(int64_t pageNumber, const ui::Point&);
    // A tap on a link of a page on screen; resource links report didTapOnResource. False
    // when the link is not on screen.
    bool tapLink(int64_t linkID);
    // Follows a flowing chapter's link under the point; false for none (BookRendererLinks.cpp).
    bool tapChapterLink(const ui::Point&);
    // Scale below 1 pinches in, above 1 out. Reflowable books report didPinchOnPage (YES for
    // in); fixed-layout books zoom (didZoomInPage / didZoomOutPage): the pages on screen show
    // magnified about the middle of the renderer's view (which then clips them), and their
    // pictures are decoded again for the size they now show at (the ones held show until
    // the sharper ones are in).
    void pinch(double scale);
    // A page turn; false at the end of the book.
    bool swipe(RendererSwipe);

    // --- RendererViewController ---
    std::shared_ptr<lectoro::LectoroBookVO> currentBook() const override { return m_book; }
    void clearObjects() override;

    void navigateToPageNumber(const std::string&) override;
    void jumpToCFIString(const std::string&) override;
    void reloadPages() override;
    std::vector<lectoro::RendererPage> getActivePages() const override;
    std::optional<lectoro::RendererPage> getReadingPage() const override;
    void setFurthestPageData(const std::string&) override;
    std::optional<std::string> furthestPageData() const override { return m_furthestPageData; }
    void enableFurthestPage(bool enabled) override { m_furthestPageEnabled = enabled; }
    bool isFurthestPageEnabled() const override { return m_furthestPageEnabled; }
    void navigateToFurthestPageWithSuccessHandler(Completion, FailureHandler) override;
    void setBookOrientationMode(int64_t) override;
    int64_t getBookOrientationMode() const override { return m_orientationMode; }
    void disableTwoPageSeperation(bool) override;
    void resetZoomScaleToDefault() override;
    std::string getCurrentCFI() const override;
    std::string getCurrentBookDataCFI() const override;
    std::string getLastVisitedRangeInfo() const override;
    void getVistibleThumbnailNumber(std::function<void(const std::string&)>) override;

    void didFontSizeChanged(int64_t step) override;
    void setFontFamily(const std::string& family) override;
    void enablePagination(bool enabled) override;
    void setReaderMode(int64_t mode) override { m_settings.readerMode = mode; }
    void setTextAlignment(int64_t alignment) override { m_settings.textAlignment = alignment; }
    void setLineSpacing(int64_t spacing) override;
    void setMargin(int64_t margin) override;
    void resetReaderFontSetting() override;
    void resetReaderSetting() override;
    void setVerticalMarginForReflowableEpubBook(double margin) override;
    void setPageStripHeight(double height) override;

    void setColorForSharedUGC(const std::string& color) override { m_settings.colorForSharedUGC = color; }
    void setIsHihghlightEnabled(bool enabled) override { m_settings.highlightEnabled = enabled; }
    void setBookThumbnailImage(const std::string& image) override { m_settings.bookThumbnailImage = image; }

    void setHighlightView(std::shared_ptr<ui::View>) override;
    void removeHighlightView() override;
    bool openHighlightView(std::shared_ptr<ui::View>, int64_t pageNo, const ui::Point& coordinates) override;
    void highlight(std::shared_ptr<ui::View>, const std::string& textColor, const std::string& backgroundColor,
        bool isImportant) override;
    std::shared_ptr<lectoro::SDKHighlightVO> getHighlightForSelectedTextWithTextColor(const std::string& textColor,
        const std::string& backgroundColor) override;
    void getHighlightForSelectedTextEpubWithTextColor(const std::string& textColor, const std::string& backgroundColor,
        HighlightCallback) override;
    void deleteSelectedHighlight(std::shared_ptr<lectoro::SDKHighlightVO>) override;
    std::shared_ptr<lectoro::SDKHighlightVO> getHighlightVOForStickyNoteWithDefaultPosition() override;
    void getHighlightVOForStickyNoteWithDefaultPositionWithCallBack(HighlightCallback) override;
    std::shared_ptr<lectoro::SDKHighlightVO> getHighlightVOForStickyNoteTouchPoint(const ui::Point&) override;
    void postNoteWithHighlightVO(std::shared_ptr<lectoro::SDKHighlightVO>) override;
    void deleteNoteWithHighlightVO(std::shared_ptr<lectoro::SDKHighlightVO>) override;
    void drawHighlights(const std::vector<std::shared_ptr<lectoro::SDKHighlightVO>>&, int64_t pageNo) override;
    void updateUGC(const std::vector<std::shared_ptr<lectoro::SDKUGCVO>>&, int64_t pageNo) override;

    void addBookmarkView(std::shared_ptr<ui::View>, int64_t pageNo) override;
    void addBookmark(std::shared_ptr<lectoro::SDKBookmarkVO>, int64_t pageNo) override;
    std::shared_ptr<lectoro::SDKBookmarkVO> getBookmarkVOForPageNo(int64_t pageNo) override;
    void setBookmarkVO(std::shared_ptr<lectoro::SDKBookmarkVO>) override;

    void setPenDrawingModeEnabled(bool) override;
    void setPenDrawingModeEnabled(bool enabled, bool withReviewModeEnable) override;
    bool isPenDrawingModeEnabled() const override { return m_settings.penDrawingEnabled; }
    std::shared_ptr<ui::View> getPenDrawingCanvas() override;
    void drawPenDrawings(const std::vector<std::shared_ptr<lectoro::SDKPentoolVO>>&, int64_t pageNo) override;

    std::shared_ptr<lectoro::SDKTextAnnotationVO> getTextAnnotationVOWithDefaultPosition() override;
    void addTextAnnotation(std::shared_ptr<lectoro::SDKTextAnnotationVO>) override;
    void drawTextAnnotation(const std::vector<std::shared_ptr<lectoro::SDKTextAnnotationVO>>&, int64_t pageNo) override;
    void deleteTextAnnotation() override;
    void exitTextAnnotationMode() override;
    void removeTextAnnotationModeWithoutSave() override;
    void updateTextAnnotationAlignment(int64_t) override;
    void updateTextAnnotationWithBackground(const std::string& backgroundColor, const std::string& textColor) override;

    void drawMarkups(const std::vector<std::shared_ptr<lectoro::PXLinkVO>>&, int64_t pageNo) override;
    void drawFIBs(const std::vector<std::shared_ptr<ui::View>>&, int64_t pageNo) override;
    void drawFIB(const std::vector<std::shared_ptr<ui::View>>&, int64_t pageNumber) override;
    std::shared_ptr<ui::View> getFIBViewForLinkId(int64_t linkID) override;
    void addReviewViewOnFib(std::shared_ptr<lectoro::SDKFIBVO>) override;
    void addMultiLinkController(std::shared_ptr<ui::ViewController>, std::shared_ptr<ui::View> sourceView,
        int64_t pageNo) override;
    void addInLineVideo(std::shared_ptr<ui::View>, const ui::Rect&, int64_t pageNo) override;
    void addInstructionPopup(std::shared_ptr<ui::ViewController>, std::shared_ptr<ui::View> sourceView,
        int64_t pageNo) override;
    void set3dVideoModeEnabled(bool enabled) override { m_settings.videoMode3d = enabled; }

    void highlightText(const std::string& word, int64_t pageNo, const std::optional<std::string>& color) override;
    void highlightText(const std::string& word, int64_t pageNo, const std::optional<std::string>& color,
        const std::optional<std::string>& paragraph) override;
    void highlightText(const std::string& word, int64_t pageNo, const std::optional<std::string>& color,
        const std::string& selectedWordHighlightColor,
        const std::vector<std::shared_ptr<lectoro::TextSearchResult>>& searchArray,
        std::shared_ptr<lectoro::TextSearchResult> selectedResult) override;
    bool isNextSearchResultAvailableForSearchResult(std::shared_ptr<lectoro::TextSearchResult>) override;
    bool isPreviousSearchResultAvailableForSearchResult(std::shared_ptr<lectoro::TextSearchResult>) override;
    void moveToNextSelectedSearchForSearchResult(std::shared_ptr<lectoro::TextSearchResult>) override;
    void moveToPreviousSelectedSearchForSearchResult(std::shared_ptr<lectoro::TextSearchResult>) override;
    bool isNextSearchResultAvailable() override;
    void moveToNextSelectedSearch() override;
    bool isPreviousSearchResultAvailable() override;
    void moveToPreviousSelectedSearch() override;
    bool isLastNextSearchResult() override;
    bool isLastPreviousSearchResult() override;
    // The hit marked as selected, as an index in the page's hit list; absent when none.
    std::optional<size_t> selectedSearchHitIndex() const;
    // In an EPUB book, the bytes of the chapter's text the hit selected on that chapter
    // covers; absent when none is selected there.
    std::optional<std::pair<size_t, size_t>> selectedSearchHitBytes(int64_t pageNumber) const;
    // A page's whole text (a flowing chapter's, of which a page shows a stretch), up to `reach`
    // bytes on each side of [from, to), cut at whole letters: what a search hit the page's
    // edge cuts is found in.
    std::pair<std::string, std::string> textAround(int64_t pageNumber, size_t from, size_t to, size_t reach) const;

    void addPrintPageView(std::shared_ptr<ui::View>, int64_t pageNo) override;
    void printPagesWithWatermark(const std::string& watermark, const std::string& textColor,
        const std::vector<int64_t>& pageNumbers, std::function<void(std::shared_ptr<lectoro::RendererPrintPage>)>) override;

    void highlightTextWithFrame(const ui::Rect&, int64_t pageNo, const std::string& color) override;
    void highlightSentenceWithWordFrames(const std::optional<std::vector<ui::Rect>>&, int64_t pageNo,
        const std::string& color) override;
    void highlightWordByWordId(const std::string& wordId, const std::string& pageIdentifier,
        const std::string& color) override;
    void getFirstVisibleWordForScreenWithCallBack(std::function<void(const std::optional<base::Value>&)>) override;
    void updateBackgroundForAudioSyncFramesWithColor(const std::string& color) override;
    std::vector<ui::Rect> rectsForTextOnPage(int64_t pageNo, int64_t start, int64_t end) override;

    void enableTeacherReviewModeWithPageArray(const std::vector<std::string>& pages) override;
    void disableTeacherReviewMode() override;
    bool isTeacherReviewModeEnabled() const override { return m_settings.teacherReviewMode; }
    void setTeacherReviewDragBoxModeEnabled(bool enabled) override { m_settings.dragBoxMode = enabled; }
    bool isTeacherReviewDragBoxModeEnabled() const override { return m_settings.dragBoxMode; }

private:
    BookRenderer(std::string bookPath, std::weak_ptr<lectoro::RendererViewControllerDelegate>,
        std::optional<std::string> isbn, base::Value additionalInfo);

    struct PageEntry {
        int64_t number = 0;
        std::string displayNum;
        std::shared_ptr<lectoro::PXPageVO> page;
        std::shared_ptr<lectoro::EPUBChapterVO> chapter;
    };
    // Which page of a chapter coming on screen to show.
    struct ReflowTarget {
        // Offset: a byte of the chapter's text; Points: content points from its top.
        enum class Kind { First, Last, PageIndex, Offset, Points };
        Kind kind = Kind::First;
        size_t value = 0;
    };
    struct ReflowState {
        ReflowLayout layout;
        // Laid out chapters, by file index, for `layout`.
        // A chapter first shown may hold its first pages only (ChapterPages::complete()); the
        // rest are cut on a worker and replace them.
        std::unordered_map<int64_t, std::shared_ptr<const ChapterPages>> chapters;
        // The page of the chapter on screen, and the reading position in it (a byte offset).
        size_t page = 0;
        size_t anchor = 0;
        // Scrolling: each laid-out chapter's column height, and the screen shown.
        std::unordered_map<int64_t, double> columnHeights;
        size_t screen = 0;
        std::optional<ReflowTarget> pending;
        // Changes with every new layout, so a background layout made for an older one is dropped.
        uint64_t generation = 0;
        std::optional<int64_t> bookPages;
        // The whole book cut (beside its measuring) for this layout, kept aside until the
        // measuring is done: the book's sizes are reported in the units a measured book
        // counts in, so the cut joins the chapters as if it had been started after it.
        struct WholeCut {
            std::vector<std::shared_ptr<const ChapterPages>> chapters;
            std::vector<double> columns;
        };
        std::optional<WholeCut> wholeCutWaiting;
        // The generation whose whole cut is under way or done: one cut a layout, however many
        // ways ask for it (a host setting its font size as a measured book arrives asks twice).
        std::optional<uint64_t> wholeCutFor;
    };
    struct SearchStepping {
        int64_t pageNumber = 0;
        std::vector<std::shared_ptr<lectoro::TextSearchResult>> hits;
        size_t selected = 0;
        bool lastMoveHitEnd = false;
    };

    bool isFixedLayout() const;
    bool isReflowable() const;
    // Whether spreads are laid out for a turned screen now: the orientation mode's, or the
    // interface's.
    bool spreadsTurned() const;
    // Whether the page at `index` may share the screen with another now (BookRendererSpreads.cpp).
    // `sideNamed`: it, or the page it would pair with, names its side of a spread, which
    // pairs them whatever their proportions.
    bool mayShareScreen(size_t index, bool turned, bool sideNamed = false) const;
    // The pages shown together with the page at `index`: their first index and count, how
    // many slots the view is cut into, and the slot (0 the left) of each. In a spread a page
    // stands on the side it asks for (page-spread-left/right), the first of a pair on the
    // side the book reads from; a centred page, or one that may not share the screen now,
    // stands alone.
    struct Spread {
        size_t start = 0;
        size_t count = 1;
        size_t slots = 1;
        std::array<size_t, 2> slotOf { 0, 1 };
    };
    Spread spreadAt(size_t index) const;
    // An EPUB chapter laid out fixed (the book's layout or its spine item's own): one page at
    // its viewport, which a flowing book shows as one page of its own.
    bool isFixedChapter(const PageEntry&) const;
    // A fixed-layout EPUB page's own size (its viewport); absent when it names none.
    std::optional<ui::Size> viewportOf(const PageEntry&) const;
    // A fixed page as its own CSS lays it out at its viewport, made once; null when it names
    // no viewport or the engine cannot lay it out (FixedPageLayout.h).
    std::shared_ptr<const FixedPagePlacement> fixedPlacementOf(const PageEntry&) const;
    std::optional<size_t> indexOfPageNumber(int64_t) const;
    std::optional<size_t> indexForTarget(const std::string&) const;
    // The chapter a position's spine step and id name (ChapterPositions.h): the chapter at
    // that place of the package's spine with that id; failing that the chapter of that id
    // (a position stored when the step counted only the chapters kept) or at that place; a
    // step naming an item left out of the reading order opens the chapter after it.
    std::optional<size_t> indexForPositionStep(const std::string& position) const;
    // Where to open: a page book's owner names its printed page label (display number),
    // so a label is tried before a page id; other books as indexForTarget.
    std::optional<size_t> indexForInitialTarget(const std::string&) const;
    const PageEntry* entryForNumber(int64_t) const;
    // The frame a page is shown in within its slot of the screen (`slot` of `slots`).
    ui::Rect fittedPageFrame(int64_t pageNumber, const ui::Rect& slotFrame, size_t slot, size_t slots) const;
    bool isOnScreen(int64_t pageNumber) const;
    std::optional<std::string> displayNumberOf(const PageEntry&) const;
    // The number the page navigator shows for the page (getVistibleThumbnailNumber).
    std::string visibleThumbnailNumber(const PageEntry&) const;
    std::vector<std::string> cfisOf(const PageEntry&) const;
    // The page's text; an EPUB chapter is parsed on first use.
    const std::string& textOf(const PageEntry&) const;
    // The id of the first element of an EPUB chapter starting in [from, to) of its text.
    std::optional<std::string> firstElementIdOnPage(const PageEntry&, size_t from, size_t to) const;
    // Once the first page is shown, every chapter is parsed in the background and the book's
    // size and positions reported.
    void measureBook();
    // Puts the spread holding the page at `index` on screen; false when it already is. Then
    // makes a jump asked for during the new pages' callbacks.
    bool showPagesAt(size_t index, bool force = false);
    bool putPagesOnScreen(size_t index, bool force);
    // m_readingIndex where it lies in the spread on screen, else the spread's first page.
    size_t readingIndex() const;
    lectoro::RendererPage rendererPageOf(const PageEntry&) const;
    void applyDeferredJump();
    void reportLoad(const PageEntry&);
    void reportUnload(const PageEntry&);
    void noteFurthestPage();
    // Asks for the pictures of the text on screen, to be decoded off the main thread, and
    // lets go of the others.
    void requestPicturesOnScreen();
    // Text boxes (BookRendererTextBoxes.cpp): editing starts when the delegate allows it,
    // with the box's view and text view on its page; ending removes them.
    bool beginTextBoxEditing(const std::shared_ptr<lectoro::SDKTextAnnotationVO>&, bool stored);
    void endTextBoxEditing();
    // A tap on a stored box of the page starts editing a copy of it; false when the point
    // holds no box or one is already being edited.
    bool tapTextBox(int64_t pageNumber, const ui::Point&);
    void keepTextBoxOnPage(const std::shared_ptr<lectoro::SDKTextAnnotationVO>&);
    void dropTextBoxFromPage(const std::shared_ptr<lectoro::SDKTextAnnotationVO>&);
    void reportTextBoxFinished(const std::shared_ptr<lectoro::SDKTextAnnotationVO>&);
    // The text view shows the record's text, colours and alignment.
    void applyTextBoxLook();
    std::shared_ptr<lectoro::SDKHighlightVO> makeHighlightFromSelection(const std::string& textColor,
        const std::string& backgroundColor) const;
    std::shared_ptr<lectoro::SDKHighlightVO> makeStickyNote() const;
    void placeHighlight(const std::shared_ptr<lectoro::SDKHighlightVO>&);
    // Puts the note icons of a page's highlights on its page view again.
    void drawNoteIcons(int64_t pageNumber);
    // Stands the page's note icons by their words as the page shows now (a turn, a size, a layout).
    void placeNoteIcons(int64_t pageNumber);
    // The note whose icon is drawn under the point (in the page view's space).
    std::shared_ptr<lectoro::SDKHighlightVO> noteUnderPoint(int64_t pageNumber, const ui::Point& onPage) const;
    ui::Rect noteIconAfterText(int64_t pageNumber, const ui::Rect& textOnPage) const;
    // How far right a contextual note's icon may reach on a page view this wide.
    double noteIconRightEdge(int64_t pageNumber, double shownWidth) const;
    // A contextual note's icon place just after its words as the page shows them now: none
    // when they are on another of the chapter's pages; nullopt when the note is tied to no
    // words or the page sets no text to find them in.
    std::optional<std::optional<ui::Rect>> contextualNoteIconPlace(int64_t pageNumber, const lectoro::SDKHighlightVO& note);
    bool selectOnPage(int64_t pageNumber, TextRange);
    // textStyleOf without the chapter's records: the look its layout depends on.
    PageTextStyle textLookOf(const PageEntry&) const;
    PageTextStyle textStyleOf(const PageEntry&) const;
    // textStyleOf(entry).forRange(start, end, text), the chapter's records read where the
    // chapter keeps them: a page is shown (painted, marked) many times, and a copy of a long
    // chapter's records for each cost as much as the chapter is long.
    PageTextStyle textStyleOfRange(const PageEntry&, size_t start, size_t end, std::string_view text) const;
    ui::Rect pageRectToView(int64_t pageNumber, const ui::Rect&) const;
    void removeHighlightRecord(const std::shared_ptr<lectoro::SDKHighlightVO>&);
    void reportHighlight(const std::shared_ptr<lectoro::SDKHighlightVO>&);
    int64_t pageNumberOfRecord(const lectoro::SDKUGCVO&) const;
    void addSearchMark(int64_t pageNo, SearchMark);
    // A flowing chapter's selected hit may lie on any of its pages: the one holding it comes
    // on screen (after the callbacks of a page coming on screen, when asked inside them).
    void showSelectedSearchHit();
    std::shared_ptr<lectoro::RendererViewControllerDelegate> liveDelegate() const;
    // Reports a page turn starting; false when a callback moved or dropped the pages.
    bool beginScroll(int64_t pageNumber);
    // Reflowable pages (BookRendererReflow.cpp).
    ReflowLayout layoutForView();
    // A chapter's pages for a layout: a flowing chapter cut into pages, a fixed one a page.
    // A background cut passes `abandoned` (the reader closed): it stops inside the chapter then.
    static ChapterPages chapterPagesFor(
        const lectoro::EPUBChapterVO&, const ReflowLayout&, const std::function<bool()>& abandoned = {});
    // The same, cut once however many ask (ChapterPagesOnce): any thread.
    static std::shared_ptr<const ChapterPages> wholeChapterPages(ChapterPagesOnce&,
        const std::shared_ptr<lectoro::EPUBChapterVO>&, const ReflowLayout&, const std::function<bool()>& abandoned = {});
    // Every page of the chapter (search, positions, counts): one cut only in part is cut whole here.
    const ChapterPages* pagesOf(const PageEntry&);
    // The chapter's pages as far as `wanted` asks (ReflowPagination.h), or more: the page shown and the two
    // after it (pagesThrough); the rest goes on being cut on a worker, the page shown never waiting for it.
    const ChapterPages* pagesAsFarAs(const PageEntry&, const PagesWanted& wanted);
    const ChapterPages* pagesThrough(const PageEntry& entry, size_t page)
    {
        return pagesAsFarAs(entry, PagesWanted { 0, page + 3 });
    }
    const ChapterPages* pagesHolding(const PageEntry& entry, size_t offset)
    {
        return pagesAsFarAs(entry, PagesWanted { offset });
    }
    void finishChapterPagesInBackground(const PageEntry&);
    // Whether the page shown moves with the reader's words, `next` replacing a `cut` unlike it.
    bool keepPlaceAcross(int64_t chapter, const ChapterPages* cut, const ChapterPages& next);
    // reflowPage and currentReflowPage as far as the chapter is cut: the count 0 while the
    // chapter is cut only in part. What drawing and touching a page ask.
    std::optional<ReflowPage> reflowPageAsCut(int64_t chapter, size_t pageIndex);
    std::optional<ReflowPage> shownReflowPage();
    bool isCoverChapter(const lectoro::EPUBChapterVO&) const;
    // Picks the page of a chapter that has just come on screen and reports it.
    void settleReflowPage(const PageEntry&);
    void reportReflowPage(const PageEntry&);
    // A page turn inside the chapter on screen; false at the chapter's first / last page.
    bool turnReflowPage(bool forward);
    // Shows a chapter at a page of it, whether or not the chapter is on screen already.
    void showReflowTarget(size_t index, ReflowTarget);
    // The place in a reflowable chapter a target's fragment names (BookRendererMoving.cpp):
    // an element id, a position with or without the bookmark marker, a bookmark's local id,
    // a page's top in points; absent for a fragment naming nothing there.
    std::optional<ReflowTarget> placeNamedBy(const PageEntry&, std::string_view fragment) const;
    // Takes narration's marks (word by frame or id, sentence) off every page but `keptPage`.
    void clearNarrationMarks(std::optional<int64_t> keptPage);
    // Brings the page of the chapter on screen that holds the word narration marks.
    void showNarratedWord(size_t index, const std::string& wordId);
    // Lays the book out again when the settings or the view size changed.
    void repaginate();
    // The reader's stored layout choices, taken as the book loads.
    void applyStoredLayout(const std::shared_ptr<lectoro::ReaderFontSettingsVO>&);
    // Scrolling (BookRendererScroll.cpp). The view a page view lies in, made ready for the
    // page (the scroll view sized to its column, or this view), and the page view's frame.
    std::shared_ptr<ui::View> pageContainer(int64_t pageNumber, size_t slot, size_t slots, ui::Rect& frame);
    double columnHeightOf(const PageEntry&);
    double scrollOffset() const;
    // Scrolls the column without reporting; the reading position follows unless given.
    void scrollColumnTo(const PageEntry&, double offset, std::optional<size_t> anchor = std::nullopt);
    // Where a target lies in the column (a scroll offset).
    double columnOffsetFor(const PageEntry&, const ReflowTarget&);
    double columnOffsetOfByte(const PageEntry&, size_t byte);
    size_t byteAtColumnOffset(const PageEntry&, double offset);
    // The user scrolled: the reading position and the reports follow.
    void columnDidScroll();
    void columnWillBeginDragging();
    bool scrollByScreen(bool forward);
    class ColumnReporter;
    friend class ColumnReporter;
    void paginateBookInBackground();
    // The whole book's cut joins the laid-out chapters and the book's sizes are reported.
    void takeWholeCut(ReflowState::WholeCut cut);
    // Tells the owner the laid-out book's sizes (every chapter's, the book's) and the page
    // on screen again; nothing while a chapter is not laid out for the current layout.
    void reportLaidOutBook();
    // Whether the pages on screen changed (or the book was dropped) since `generation`:
    // an emitting loop then stops, a nested navigation having reported for itself.
    bool interrupted(uint64_t generation) const { return m_cleared || generation != m_generation; }
    std::shared_ptr<ui::View> ensurePageView(int64_t pageNumber, size_t slot, size_t slots);
    // The zoom on a page view in the renderer's view: magnified about the view's middle
    // (identity at 1, and in a scrolled column, which does not zoom).
    void applyZoom(ui::View& pageView);
    void applyZoomToPagesOnScreen();
    // The page's links mapped from the book's page points onto the page's view as it shows
    // the page, so the views the owner makes for them lie where the page draws them.
    void mapLinksOntoPageView(int64_t pageNumber, const ui::Size& shown);
    void place(const std::shared_ptr<ui::View>&, int64_t pageNumber, std::optional<ui::Rect> frame = std::nullopt);
    // Puts the page's bookmark icon in the top right corner of the page as its view is now.
    void placeBookmarkIconInCorner(int64_t pageNumber);
    // Whether words the page shows lie under a place on its view.
    bool pageWordsUnder(int64_t pageNumber, const ui::Rect& onPageView);
    // The same question for several places at once: the page is looked at once for all.
    std::vector<bool> pageWordsUnderEach(int64_t pageNumber, const std::vector<ui::Rect>& onPageView);
    // Where the reader's own notes and text boxes lie on the page's view.
    std::vector<ui::Rect> readerMarksOnPageView(int64_t pageNumber) const;
    // Puts the page's print button in a corner clear of the reader's own marks, and of the
    // page's words where a corner is; again for every page on screen after marks came, went
    // or moved.
    void placePrintButtonClear(int64_t pageNumber);
    void placePrintButtonsClear();
    // The bookmark ribbons of the pages on screen, in the renderer's view.
    std::vector<ui::Rect> bookmarkRibbonsInView() const;

    std::shared_ptr<lectoro::LectoroBookVO> m_book;
    std::shared_ptr<lectoro::PXBookVO> m_pageBook;
    std::shared_ptr<lectoro::EPUBBookVO> m_epubBook;
    std::optional<base::Error> m_loadError;
    bool m_loadStarted = false;
    bool m_cleared = false;
    // The book read while the owner waited to embed the view, held until the load takes it.
    std::shared_ptr<lectoro::LectoroBookVO> m_readAhead;
    std::string m_factsFolder;

    std::vector<PageEntry> m_pages;
    // Each page's number and its place in m_pages, by number (the first place of a number
    // named twice): one block, where a map of the thousands of a page book's numbers made a
    // node each while its first page waited.
    std::vector<std::pair<int64_t, size_t>> m_pageIndex;
    size_t m_activeStart = 0;
    size_t m_activeCount = 0;
    Spread m_activeSpread;
    // The page the reader is on, one of the spread's: the page asked for (a swipe asks for
    // the spread's first). A turn of the device that makes or breaks a spread shows the
    // spread holding it, so the page read before a turn is the one read after it.
    size_t m_readingIndex = 0;
    std::map<int64_t, PageOverlay> m_overlays;
    // Protractors per page number, made from the book's placements on first use.
    std::map<int64_t, std::vector<std::shared_ptr<lectoro::SDKProtractorVO>>> m_protractors;
    std::shared_ptr<lectoro::SDKProtractorVO> m_openProtractor;
    std::map<int64_t, std::shared_ptr<ui::View>> m_pageViews;
    uint64_t m_generation = 0;
    // Inside a page's load callbacks (nested loads count), and the move asked for there: a
    // position (jumpToCFIString) or a target naming a place in a chapter
    // (navigateToPageNumber); the last one asked for wins.
    int m_pageLoadDepth = 0;
    struct DeferredMove {
        bool byTarget = false;
        std::string text;
    };
    std::optional<DeferredMove> m_deferredJump;

    RendererSettings m_settings;
    int64_t m_orientationMode = lectoro::RendererBookOrientationFree;
    double m_zoomScale = 1.0;
    std::string m_currentCFI;
    bool m_furthestPageEnabled = false;
    std::optional<std::string> m_furthestPageData;
    std::optional<size_t> m_furthestIndex;

    std::optional<RendererSelection> m_selection;
    // Shared, never changed once made: a layout handed out (shownPageLayout) stays whole while
    // the renderer lays the page out again for new settings.
    mutable std::map<int64_t, std::shared_ptr<const PageTextLayout>> m_textLayouts;
    mutable std::map<int64_t, std::shared_ptr<const FixedPagePlacement>> m_fixedPlacements;
    // The stretch of a chapter last set for its page on screen (shownPageLayout), kept with
    // what it was set from: every picture of the screen and every check of its words asks
    // for it again, and setting it anew each time cost as much as the rest of the paint.
    struct ShownStretch {
        std::shared_ptr<const lectoro::EPUBChapterContent> content;
        int64_t pageNumber = 0;
        size_t start = 0;
        size_t end = 0;
        size_t secondColumnAt = 0;
        std::array<double, 2> columnLefts {};
        double columnWidth = 0;
        ui::Size pageSize;
        ReflowLayout layout;
        int64_t alignment = 0;
        ShownPageLayout shown;
    };
    std::optional<ShownStretch> m_shownStretch;
    std::shared_ptr<ui::View> m_highlightView;
    std::shared_ptr<RendererPenCanvas> m_penCanvas;
    std::shared_ptr<lectoro::SDKTextAnnotationVO> m_editingTextAnnotation;
    // The box being edited was stored before (a tap opened it), so an emptied box is deleted.
    bool m_textBoxWasStored = false;
    std::shared_ptr<ui::View> m_textBoxView;
    std::shared_ptr<ui::TextView> m_textBoxTextView;
    std::shared_ptr<ui::TextViewDelegate> m_textBoxEditor;
    std::shared_ptr<lectoro::SDKBookmarkVO> m_bookmarkVO;
    std::vector<std::string> m_teacherReviewPages;
    std::optional<SearchStepping> m_searchStepping;
    // The hit the reader has just picked (isNextSearchResultAvailableForSearchResult tells
    // it): when it is next marked as selected, its page comes on screen, once. And the hit
    // last brought on screen, kept while its chapter is away.
    std::shared_ptr<lectoro::TextSearchResult> m_pickedSearchHit;
    std::shared_ptr<lectoro::TextSearchResult> m_shownSearchHit;
    ReflowState m_reflow;
    // Whole chapters cut once for the layout, whoever asks first (the screen or a worker).
    std::shared_ptr<ChapterPagesOnce> m_wholePages = std::make_shared<ChapterPagesOnce>();
    std::shared_ptr<PagePictures> m_pictures = std::make_shared<PagePictures>();
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::ScrollViewDelegate> m_scrollReporter;
    // Set while the renderer itself moves the column, so it reports once, not per move.
    bool m_movingColumn = false;
    // A size transition is running: the layout waits for its end.
    bool m_inSizeTransition = false;
    // The view's size the pages were last laid out for.
    ui::Size m_laidOutSize;
    uint64_t m_nextLocalID = 1;
};

} // namespace companion
