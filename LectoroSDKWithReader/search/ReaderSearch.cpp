/*
 * Runs text search in the reader: it opens a search panel over the reader view, asks a search
 * controller for hits and marks them on the renderer's pages. addSearchForText makes the
 * controller and panel on first use and renders a batch of hits. didSelectSearchText navigates to
 * a picked hit and marks it, and markSearchHitsOnLoadedPage marks hits again as pages load. The
 * panel, field, tap gesture and controller all report to one Responder, which callbacks reach only
 * through weak pointers. The context's active mode is search while searching and decides how taps
 * and marks behave; removeSearchController restores the background mode and takes the panel down.
 */
#include "LectoroSDKWithReader/search/ReaderSearch.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearchResponder.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/VisualEffectView.h"

#include <algorithm>

namespace lectoro {

namespace {

// Seconds to wait after an elastic search opens before jumping to its held hit.
constexpr double elasticJumpDelay = 0.3;
// Alpha of the blur behind the panel in search mode, and in any other mode.
constexpr double blurAlphaInSearch = 0.1;
constexpr double blurAlphaOtherwise = 0.6;
// Alpha the renderer's view takes, instead of a blur, when the system reduces transparency.
constexpr double dimmedRendererAlpha = 0.5;

} // namespace

ReaderSearch::ReaderSearch(ReaderContext& context)
    : m_context(context)
    , m_responder(std::make_shared<Responder>(*this))
{
}

ReaderSearch::~ReaderSearch()
{
    m_responder->detach();
    if (m_searchTextView)
        m_searchTextView->removeFromSuperview();
}

std::shared_ptr<ui::View> ReaderSearch::readerView() const
{
    return m_context.controller ? m_context.controller->viewIfLoaded() : nullptr;
}

bool ReaderSearch::isPageBook() const
{
    // Any book that is not an EPUB counts as a page book, including no book at all.
    return !std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook);
}

bool ReaderSearch::isReflowableEpub() const
{
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook);
    return epub && epub->isReflowable();
}

ui::Font ReaderSearch::searchHitFont()
{
    double size = ui::Environment::current().isPad() ? 18 : 14;
    return getCustomFont(size).value_or(ui::Font::systemFont(size));
}

// Length is counted in UTF-16 units; text of the limit or longer comes back at exactly the limit.
std::string ReaderSearch::cutSearchText(const std::string& text)
{
    // The cut never splits a character (a pair of UTF-16 units stays whole).
    return base::utf16Length(text) >= maximumSearchTextLength
        ? base::utf16Substring(text, 0, maximumSearchTextLength)
        : text;
}

std::vector<std::string> ReaderSearch::getActivePageIDs() const
{
    std::vector<std::string> ids;
    if (!m_context.renderer)
        return ids;
    // Ids are page ids for PX books and file indices otherwise, written as decimal strings so that
    // they compare with a hit's pageIndex() or with the file index of its href.
    bool pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook) != nullptr;
    for (const auto& page : m_context.renderer->getActivePages())
        ids.push_back(std::to_string(pageBook ? page.pageID : page.fileIndex));
    return ids;
}

bool ReaderSearch::isFlowingChapterOnScreen(const std::string& href) const
{
    if (!isReflowableEpub())
        return false;
    const std::string fileIndex = getFileIndexForHREF(href);
    auto shown = getActivePageIDs();
    // An href with no file index is never on screen.
    return !fileIndex.empty() && std::find(shown.begin(), shown.end(), fileIndex) != shown.end();
}

// MARK: - Opening and searching

void ReaderSearch::setSearchController(std::shared_ptr<TextSearchController> controller)
{
    m_searchController = std::move(controller);
    if (m_searchController)
        m_searchController->setDelegate(m_responder);
}

void ReaderSearch::addSearchForText(const std::string& text, bool isElasticSearch)
{
    // Search mode is set first, because the blur's alpha and the touch filter read it while the
    // panel is built.
    m_context.activeMode = ReaderActiveModeSearch;
    if (!m_searchController) {
        // A controller is made only when none is held, at offset 0, with the theme's popup colours
        // where the theme gives them. closeSearchView drops it in search mode, so the next search
        // makes a new one.
        if (auto framework = companionFramework(); framework && m_context.currentBook)
            m_searchController = framework->makeTextSearchController(m_context.currentBook, text, 0);
        if (m_searchController) {
            if (m_context.theme) {
                if (auto colour = m_context.theme->search_popup_background())
                    m_searchController->setSearchTextViewBackgroundColor(*colour);
                if (auto colour = m_context.theme->search_popup_border())
                    m_searchController->setSearchTextBorderColor(*colour);
            }
            m_searchController->setDelegate(m_responder);
        }
    }
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(true);
    if (!m_searchTextView)
        createSearchTextView(text, isElasticSearch);
    // No panel can be made while the reader's view is not loaded, and then nothing more is done.
    if (!m_searchTextView)
        return;
    m_searchTextView->setDelegate(m_responder);
    // Marks from the previous search are cleared before the new one runs.
    clearSearchHighlights();
    std::string searched = text;
    // Over-long text is cut and written back into the field, so the field and the search agree.
    if (base::utf16Length(text) >= maximumSearchTextLength) {
        searched = cutSearchText(text);
        m_searchTextView->searchBar()->setText(searched);
    }
    m_searchText = searched;
    m_searchTextView->setCurrentSearchText(searched);
    // While hits are not ready a waiting view shows; didCompleteSearchDecryptionForBookPath runs
    // the search again later.
    if (!m_searchController || !m_searchController->isSearchResultAvailable()) {
        m_searchTextView->showGeneratingSearchResultView();
        return;
    }
    if (!searched.empty()) {
        // Only the first batch, of the panel's batch size, is fetched here. An elastic search
        // holds its first hit for jumpToHeldResultAfterElasticStart. Empty text clears the list in
        // a plain search and leaves the list as it is in an elastic one.
        auto batch = m_searchController->getSearchResultForText(searched, 0, m_searchTextView->batchSize());
        if (!batch.empty() && isElasticSearch)
            m_searchResult = batch.front();
        m_searchTextView->renderSearchResultWithSearchResult(batch);
    } else if (!isElasticSearch) {
        m_searchTextView->renderSearchResultWithSearchResult({});
    }
}

void ReaderSearch::createSearchTextView(const std::string& text, bool isElasticSearch)
{
    auto view = readerView();
    if (!view)
        return;
    // The panel starts at screen size and is then pinned to the reader view's four edges.
    ui::Rect frame { { 0, 0 }, ui::Environment::current().screenSize() };
    m_searchTextView = isElasticSearch ? TextSearchView::createWithElasticSearch(
                           frame, m_context.theme, m_context.currentBook, m_context.isAudioSearchNoteEnabled)
                                       : TextSearchView::createForReaderSearch(frame, m_context.theme,
                                           m_context.currentBook, m_context.isAudioSearchNoteEnabled);
    auto& panel = *m_searchTextView;
    panel.searchBar()->setText(cutSearchText(text));
    // Every target holds the responder weakly, so the panel's controls never keep it alive.
    std::weak_ptr<Responder> weakResponder = m_responder;
    panel.searchBar()->addTarget(ui::ControlEvent::EditingChanged, [weakResponder](ui::Control& control) {
        auto responder = weakResponder.lock();
        if (auto* field = dynamic_cast<ui::TextField*>(&control); responder && field)
            responder->textFieldDidChange(*field);
    });
    // The panel must be inside the reader view before its anchors can be tied to the view's
    // anchors.
    view->addSubview(m_searchTextView);
    m_tapRecognizer = ui::TapGestureRecognizer::create([weakResponder](ui::GestureRecognizer&) {
        if (auto responder = weakResponder.lock())
            responder->searchTapGestureAction();
    });
    // Taps still reach the panel's own controls; the gesture's delegate filters touches in
    // shouldReceiveTouch.
    m_tapRecognizer->setCancelsTouchesInView(false);
    m_tapRecognizer->setDelegate(m_responder);
    panel.addGestureRecognizer(m_tapRecognizer);

    panel.setTranslatesAutoresizingMaskIntoConstraints(false);
    // The bottom constraint is kept in the context, so removeSearchController can deactivate it.
    m_context.bottomConstraintOfTextSearchView = view->bottomAnchor().constraintEqualTo(panel.bottomAnchor());
    ui::Constraint::activate({
        panel.leadingAnchor().constraintEqualTo(view->leadingAnchor()),
        panel.trailingAnchor().constraintEqualTo(view->trailingAnchor()),
        panel.topAnchor().constraintEqualTo(view->topAnchor()),
        m_context.bottomConstraintOfTextSearchView,
    });
    // Constraints are data here: the panel takes the reader view's bounds itself.
    panel.setFrame(view->bounds());
    view->layoutIfNeeded();

    // Ties a button to a member function that runs through the responder, so a tap after the
    // responder is gone does nothing.
    auto wire = [weakResponder](const std::shared_ptr<ui::Button>& button, void (ReaderSearch::*action)()) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weakResponder, action](ui::Control&) {
            if (auto responder = weakResponder.lock())
                responder->run(action);
        });
    };
    wire(panel.cancelBtn(), &ReaderSearch::closeSearchView);
    wire(panel.nextBtn(), &ReaderSearch::didClickOnNextButtonForReaderSearch);
    wire(panel.PrevBtn(), &ReaderSearch::didClickOnPreviousButtonForReaderSearch);
    wire(panel.openBtn(), &ReaderSearch::openSearchView);

    panel.searchBar()->setDelegate(m_responder);
    // The field takes focus at once so typing can start. The blur is added last and inserted at
    // index 0, beneath all of the panel's parts.
    panel.searchBar()->becomeFirstResponder();
    addBlurEffectToReaderView();
    panel.setDidClickOnSearchResult([weakResponder](std::shared_ptr<TextSearchResult> hit) {
        if (auto responder = weakResponder.lock())
            responder->didSelectSearchText(hit);
    });
}

void ReaderSearch::addBlurEffectToReaderView()
{
    auto rendererView = m_context.renderer ? m_context.renderer->viewIfLoaded() : nullptr;
    // When the system reduces transparency, the renderer is dimmed to half instead and no blur is
    // added.
    if (ui::Environment::current().isReduceTransparencyEnabled()) {
        if (rendererView)
            rendererView->setAlpha(dimmedRendererAlpha);
        return;
    }
    if (rendererView)
        rendererView->setBackgroundColor(ui::Color::clear());
    auto blur = ui::VisualEffectView::create(ui::BlurStyle::Dark);
    if (auto view = readerView())
        blur->setFrame(view->bounds());
    blur->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    blur->setAlpha(m_context.activeMode == ReaderActiveModeSearch ? blurAlphaInSearch : blurAlphaOtherwise);
    // This needs the panel to exist; createSearchTextView calls it only after making one.
    m_searchTextView->insertSubview(blur, 0);
}

// MARK: - The touch filter and closing

bool ReaderSearch::shouldReceiveTouch(ui::GestureRecognizer&, ui::View* touchedView)
{
    auto view = readerView();
    // Only a panel placed in the reader view filters touches; without one the gesture gets every
    // touch.
    bool panelShown = m_searchTextView && view && m_searchTextView->superview() == view;
    if (!panelShown)
        return true;
    // In search mode the tap gesture gets no touch, so the panel stays. Otherwise only touches on
    // the blur itself reach it, so a tap outside the panel's content takes the panel down.
    if (m_context.activeMode == ReaderActiveModeSearch)
        return false;
    return touchedView && dynamic_cast<ui::VisualEffectView*>(touchedView) != nullptr;
}

void ReaderSearch::searchTapGestureAction()
{
    if (m_context.activeMode != ReaderActiveModeSearch)
        removeSearchController();
    clearSearchHighlights();
}

void ReaderSearch::openSearchView()
{
    if (m_context.activeMode != ReaderActiveModeSearch || !m_searchTextView)
        return;
    // Toggles the results list; it does nothing outside search mode or without a panel.
    bool wasOpened = m_isSearchResultOpened;
    m_isSearchResultOpened = !m_isSearchResultOpened;
    if (!wasOpened)
        m_searchTextView->showSearchResultView();
    else
        m_searchTextView->removeSearchResultView();
}

void ReaderSearch::closeSearchView()
{
    m_searchText.clear();
    // Only in search mode are the controller, the elastic text and the held hit dropped and the
    // help screen shown; the panel is removed in every mode.
    if (m_context.activeMode == ReaderActiveModeSearch) {
        m_searchController.reset();
        m_context.elasticSearchText.clear();
        m_searchResult.reset();
        if (m_context.controller)
            m_context.controller->chrome().showHelpScreen();
    }
    removeSearchController();
    clearSearchHighlights();
}

void ReaderSearch::removeSearchController()
{
    // The mode goes back to the one kept as background, which later taps and marks read.
    m_context.activeMode = m_context.backgroundActiveMode;
    if (m_context.renderer) {
        if (auto rendererView = m_context.renderer->viewIfLoaded())
            rendererView->setAlpha(1.0);
    }
    if (m_searchTextView) {
        // The blur is found by its class name and removed. The list is copied first, since each
        // removal changes the panel's subviews.
        auto subviews = m_searchTextView->subviews();
        for (const auto& subview : subviews) {
            if (subview && subview->className() == "VisualEffectView")
                subview->removeFromSuperview();
        }
    }
    if (m_context.controller)
        m_context.controller->resetAllPlayerActionBar();
    if (m_searchTextView) {
        m_searchTextView->cancelVoiceSearch();
        m_searchTextView->removeFromSuperview();
        m_searchTextView.reset();
    }
    m_tapRecognizer.reset();
    // The constraint is deactivated and cleared, so a later panel gets a new one.
    if (m_context.bottomConstraintOfTextSearchView) {
        m_context.bottomConstraintOfTextSearchView->setActive(false);
        m_context.bottomConstraintOfTextSearchView.reset();
    }
    // The results list is closed with the panel, so openSearchView next opens it.
    m_isSearchResultOpened = false;
    resignSearchTextField();
    if (m_context.controller)
        m_context.controller->resetAllPlayerActionBar();
}

void ReaderSearch::resignSearchTextField()
{
    if (auto view = readerView())
        view->endEditing(true);
}

// MARK: - Marks

void ReaderSearch::clearSearchHighlights()
{
    if (!m_context.renderer)
        return;
    // Marks are cleared with an empty word on each shown page. A flowing EPUB is cleared at page 0
    // with the hit colour; other books are cleared at each page's number.
    bool reflowable = isReflowableEpub();
    for (const auto& id : getActivePageIDs()) {
        if (reflowable)
            m_context.renderer->highlightText(
                "", 0, std::string(searchHitColor), std::optional<std::string>());
        else
            m_context.renderer->highlightText("", base::integerValue(id), std::nullopt);
    }
}

void ReaderSearch::reloadSearchHighlightText()
{
    // Does nothing without a held hit that has a searched word.
    if (!m_searchResult || m_searchResult->searchedWord().value_or("").empty() || !m_context.renderer)
        return;
    for (const auto& id : getActivePageIDs())
        m_context.renderer->highlightText(
            *m_searchResult->searchedWord(), base::integerValue(id), std::nullopt);
}

// Lowercases the hit's text and strips dots from both ends: "...The cat sat..." gives "the cat
// sat", and text of dots alone gives an empty string.
std::string ReaderSearch::paragraphOf(const TextSearchResult& hit)
{
    std::string text = base::lowercase(hit.searchResultAttributedString().string());
    size_t first = text.find_first_not_of('.');
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of('.');
    return text.substr(first, last - first + 1);
}

// The engine makes a page's hits anew for the page's font, so the current hit is found in
// the page's list by where it lies, not by identity; otherwise the renderer would select
// the page's first hit.
std::shared_ptr<TextSearchResult> ReaderSearch::sameHitAmong(
    const TextSearchResults& hits, const std::shared_ptr<TextSearchResult>& current)
{
    if (!current)
        return current;
    // One pass, however many hits a chapter holds; the place's text is compared last.
    std::shared_ptr<TextSearchResult> samePlace;
    // An identical pointer wins at once; otherwise the first hit with the same offset, length and
    // page is kept. With no match the current hit itself is returned, so the renderer still gets a
    // chosen hit.
    for (const auto& hit : hits) {
        if (hit == current)
            return hit;
        if (!samePlace && hit && hit->textOffset == current->textOffset && hit->textLength == current->textLength
            && hit->pageIndex() == current->pageIndex())
            samePlace = hit;
    }
    return samePlace ? samePlace : current;
}

TextSearchResults ReaderSearch::pageHits(const std::string& word, const std::string& pageNo)
{
    if (!m_searchController)
        return {};
    // The font passed is searchHitFont(): 18 on a pad and 14 otherwise.
    return m_searchController->getSearchResultForTextWithPageNo(word, pageNo, searchHitFont());
}

void ReaderSearch::markSearchHitsOnLoadedPage(int64_t pageNumber)
{
    auto hit = m_searchResult;
    if (!hit || hit->searchedWord().value_or("").empty() || !m_context.renderer)
        return;
    const std::string& word = *hit->searchedWord();
    auto& renderer = *m_context.renderer;
    bool inSearch = m_context.activeMode == ReaderActiveModeSearch;
    bool landscape = ui::Environment::current().isLandscape();
    // Page books: outside search mode only the hit's own page is marked, with no chosen hit. In
    // search mode any other page in landscape gets plain marks; otherwise the page's hits are
    // fetched and the current hit is passed as the chosen one.
    if (isPageBook()) {
        bool ownPage = pageNumber == base::integerValue(hit->pageIndex());
        if (!inSearch) {
            if (ownPage)
                renderer.highlightText(word, pageNumber, std::string(searchHitColor));
            return;
        }
        if (!ownPage && landscape) {
            renderer.highlightText(word, pageNumber, std::string(searchHitColor));
            return;
        }
        auto hits = pageHits(word, ownPage ? hit->pageIndex() : std::to_string(pageNumber));
        renderer.highlightText(word, pageNumber, std::string(searchHitColor), selectedSearchHitColor, hits,
            sameHitAmong(hits, hit));
        return;
    }
    // Flowing and fixed EPUBs: a page whose file index is not that of the hit's chapter gets no
    // marks at all.
    if (pageNumber != base::integerValue(getFileIndexForHREF(hit->href())))
        return;
    bool reflowable = isReflowableEpub();
    bool ownPage = pageNumber == getHrefFromFileIndex(hit->pageIndex());
    if (!inSearch) {
        // Outside search mode, a flowing chapter is marked at page 0 with the hit's paragraph.
        if (reflowable)
            renderer.highlightText(word, 0, std::string(searchHitColor), paragraphOf(*hit));
        else
            renderer.highlightText(word, pageNumber, std::string(searchHitColor));
        return;
    }
    if (!ownPage && landscape) {
        renderer.highlightText(word, pageNumber, std::string(searchHitColor));
        return;
    }
    // A flowing chapter first marks the hit's paragraph in the chosen colour, then marks all of
    // the page's hits.
    if (reflowable)
        renderer.highlightText(word, pageNumber, std::string(selectedSearchHitColor), paragraphOf(*hit));
    auto hits = pageHits(word, ownPage ? hit->pageIndex() : std::to_string(pageNumber));
    renderer.highlightText(
        word, pageNumber, std::string(searchHitColor), selectedSearchHitColor, hits, sameHitAmong(hits, hit));
}

void ReaderSearch::jumpToHeldResultAfterElasticStart()
{
    if (!m_searchResult || !m_context.controller)
        return;
    // The page is read now, so a hit replaced during the delay does not change the jump. The jump
    // is tied to the controller's lifetime token, and the responder is held only weakly.
    std::string page = m_searchResult->pageIndex();
    std::weak_ptr<Responder> weakResponder = m_responder;
    base::RunLoop::main().postDelayed(
        elasticJumpDelay, m_context.controller->lifetimeToken(), [weakResponder, page] {
            if (auto responder = weakResponder.lock())
                responder->navigateTo(page);
        });
    enablePreviousButtonForElasticSearch(false);
}

// MARK: - Field

bool ReaderSearch::textFieldShouldReturn(ui::TextField& field)
{
    // Return in any other field is passed through untouched.
    if (!m_searchTextView || &field != m_searchTextView->searchBar().get())
        return true;
    std::string text = field.text();
    // Text shorter than shortestReturnSearch UTF-16 units runs an empty search, which clears the
    // list and leaves the keyboard up.
    if (base::utf16Length(text) >= shortestReturnSearch) {
        field.resignFirstResponder();
        addSearchForText(text, false);
    } else {
        addSearchForText("", false);
    }
    return true;
}

bool ReaderSearch::textFieldShouldClear(ui::TextField& field)
{
    if (!m_searchTextView || &field != m_searchTextView->searchBar().get())
        return true;
    clearSearchHighlights();
    addSearchForText("", false);
    m_searchResult.reset();
    return true;
}

bool ReaderSearch::shouldChangeCharactersInRange(ui::TextField&, size_t location)
{
    // An edit that starts at or beyond maximumSearchTextLength is refused. Earlier edits pass even
    // when they make the text longer, and addSearchForText later cuts such text.
    return location < maximumSearchTextLength;
}

void ReaderSearch::textFieldDidChange(ui::TextField& field)
{
    // Each change sends the trimmed text to analytics; it does not run a search.
    std::string trimmed = base::trimWhitespaceAndNewlines(field.text());
    if (m_context.analyticsHandler)
        m_context.analyticsHandler->notifyEvent(LectoroReaderEventConstant::searchEventName(),
            base::Value::Dictionary {
                { LectoroReaderEventConstant::searchEventParameterSearchText(), trimmed } });
}

// MARK: - Hits

void ReaderSearch::didSelectSearchText(const std::shared_ptr<TextSearchResult>& hit)
{
    if (!hit)
        return;
    if (m_context.renderer)
        m_context.renderer->isNextSearchResultAvailableForSearchResult(hit);
    // Both step buttons are turned on and the results list is hidden. The hit becomes the held one
    // before any marking reads it.
    enableNextButtonForElasticSearch(true);
    enablePreviousButtonForElasticSearch(true);
    if (m_searchTextView)
        m_searchTextView->removeSearchResultView();
    m_searchResult = hit;
    // Without a renderer the hit is only held.
    if (!m_context.renderer)
        return;
    if (isPageBook()) {
        // A hit on a page already shown loads no page, so nothing would mark it chosen.
        auto shown = getActivePageIDs();
        bool onScreen = std::find(shown.begin(), shown.end(), hit->pageIndex()) != shown.end();
        m_context.renderer->navigateToPageNumber(hit->pageIndex());
        if (onScreen)
            markSearchHitsOnLoadedPage(base::integerValue(hit->pageIndex()));
        return;
    }
    // The same holds for a fixed page already shown.
    const std::string fileIndex = getFileIndexForHREF(hit->href());
    auto shown = getActivePageIDs();
    bool onScreen = std::find(shown.begin(), shown.end(), fileIndex) != shown.end();
    // A hit in the flowing chapter on screen is brought up by its marking below: naming its
    // chapter would first show the chapter's start.
    if (!onScreen || !isReflowableEpub())
        m_context.renderer->navigateToPageNumber(hit->href());
    if (!isReflowableEpub()) {
        if (onScreen)
            markSearchHitsOnLoadedPage(base::integerValue(fileIndex));
        return;
    }
    std::string paragraph = paragraphOf(*hit);
    std::string word = hit->searchedWord().value_or("");
    if (word.empty())
        return;
    // In search mode the paragraph is marked first, then the page's hits with this one as the
    // chosen hit; outside search mode only the paragraph is marked, at page 0.
    if (m_context.activeMode == ReaderActiveModeSearch) {
        int64_t page = base::integerValue(getFileIndexForHREF(hit->href()));
        m_context.renderer->highlightText(word, page, std::string(searchHitColor), paragraph);
        auto hits = pageHits(word, hit->pageIndex());
        m_context.renderer->highlightText(
            word, page, std::string(searchHitColor), selectedSearchHitColor, hits, sameHitAmong(hits, hit));
    } else {
        m_context.renderer->highlightText(word, 0, std::string(searchHitColor), paragraph);
    }
}

void ReaderSearch::didSelectActionForCloseSearch()
{
    removeSearchController();
    // Pages are reloaded after closing, except on a pad.
    if (!ui::Environment::current().isPad() && m_context.renderer)
        m_context.renderer->reloadPages();
}

void ReaderSearch::didSearchTextChanged()
{
    // A change of text drops the held hit and its marks, but only when the hit has a searched
    // word.
    if (!m_searchResult || m_searchResult->searchedWord().value_or("").empty())
        return;
    m_searchResult.reset();
    clearSearchHighlights();
}

void ReaderSearch::didCompleteSearchDecryptionForBookPath()
{
    // Nothing runs when the panel has been taken down in the meantime.
    if (!m_searchTextView)
        return;
    // The search runs again as the kind the panel was opened for.
    addSearchForText(m_searchTextView->searchBar()->text(), m_searchTextView->isElasticSearch());
}

} // namespace lectoro
