/*
 * Holds the search panel's results and moves the user through them; the search itself is done by
 * the owner. The owner hands over a first batch through renderSearchResultWithSearchResult. The
 * elastic form takes it at once into the loaded sequence and empties the shown rows. The other
 * forms post it to the main run loop, fill both lists and animate the list's height. Further
 * batches come from the delegate through fetchFurtherHits, starting at the count already loaded.
 * They are asked for when the second-to-last row is displayed or when getNextSearchResult passes
 * the last loaded hit. The list's height lives in the height constraint's constant, bounded by the
 * room above the bar. Deferred blocks capture the panel weakly, so a panel released before they
 * run is skipped.
 */
#include "LectoroSDKWithReader/search/TextSearchView.h"

#include "LectoroSDKWithReader/foundation/AccessibilityIdentifiers.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace lectoro {

namespace {

// Duration given to every ui::View::animate call in this file.
constexpr double searchListAnimation = 0.5;
// A reader search that finds nothing closes the list when the field holds fewer UTF-16 units than
// this, and shows the not-found header otherwise; "ab" closes it, "abc" shows the header.
constexpr size_t searchShortestText = 3;
constexpr const char* searchAccessibilityTable = "ReaderLectoroAccessibility";

} // namespace

std::string TextSearchConstants::localized(const std::string& key)
{
    return LocalizationHelper::localizedString(key, "Localizable", LocalizationHelper::currentBundle());
}

// Sizes are picked per device here; the views are created but only placed by build, which make
// calls afterwards.
TextSearchView::TextSearchView(const ui::Rect& frame)
    : ui::View(frame)
    , m_searchBar(ui::TextField::create())
    , m_tableView(ui::TableView::create())
    , m_searchBarHeight(isIpad() ? 66.0 : 50.0)
    , m_tableHeaderViewHeight(isIpad() ? 196.0 : 160.0)
    , m_estimatedHeightOfTableView(isIpad() ? 120.0 : 112.0)
    , m_tableViewMargin(isIpad() ? 22.0 : 8.0)
    , m_tableviewHeaderView(ui::View::create())
    , m_cancelBtn(ui::Button::create())
    , m_openBtn(ui::Button::create())
    , m_nextBtn(ui::Button::create())
    , m_prevBtn(ui::Button::create())
    , m_animateMicButton(ui::Button::create())
    , m_noResultText(ui::Label::create())
    , m_voiceSeacrh(MVVoiceRecognizeManager::create())
{
}

TextSearchView::~TextSearchView()
{
    // Zero means no observer was ever registered, so there is nothing to remove.
    if (m_contentSizeObserver)
        m_tableView->removePropertyObserver(m_contentSizeObserver);
    m_voiceSeacrh->setResult(nullptr);
    m_voiceSeacrh->cancelRecognization();
}

std::shared_ptr<TextSearchView> TextSearchView::make(Variant variant, const ui::Rect& frame,
    std::shared_ptr<LXMVThemeVO> theme, std::shared_ptr<LectoroBookVO> book, bool audio)
{
    // The constructor is protected and make builds the view this way so it is owned by a
    // shared_ptr before build runs; weakSelf depends on shared_from_this, which needs that owner.
    std::shared_ptr<TextSearchView> view(new TextSearchView(frame));
    view->setBackgroundColor(ui::Color::clear());
    view->m_isElasticSearch = variant == Variant::Elastic;
    view->m_currentBook = std::move(book);
    // A null theme becomes a default LXMVThemeVO, so rows and panel never need to check the theme
    // for null.
    view->m_theme = theme ? std::move(theme) : std::make_shared<LXMVThemeVO>();
    view->build(variant, audio);
    return view;
}

std::shared_ptr<TextSearchView> TextSearchView::createWithFrame(
    const ui::Rect& frame, std::shared_ptr<LXMVThemeVO> theme, std::shared_ptr<LectoroBookVO> book)
{
    return make(Variant::Plain, frame, std::move(theme), std::move(book), false);
}

std::shared_ptr<TextSearchView> TextSearchView::createWithElasticSearch(const ui::Rect& frame,
    std::shared_ptr<LXMVThemeVO> theme, std::shared_ptr<LectoroBookVO> book, bool audio)
{
    return make(Variant::Elastic, frame, std::move(theme), std::move(book), audio);
}

std::shared_ptr<TextSearchView> TextSearchView::createForReaderSearch(const ui::Rect& frame,
    std::shared_ptr<LXMVThemeVO> theme, std::shared_ptr<LectoroBookVO> book, bool audio)
{
    return make(Variant::Reader, frame, std::move(theme), std::move(book), audio);
}

// Valid only once a shared_ptr owns the view, so it must not be called from the constructor.
std::weak_ptr<TextSearchView> TextSearchView::weakSelf()
{
    return std::static_pointer_cast<TextSearchView>(shared_from_this());
}

// MARK: - Results

void TextSearchView::renderSearchResultWithSearchResult(const TextSearchResults& results, bool caseSensitive)
{
    // Stored before rendering, so rows built afterwards choose the matching highlighter.
    m_isCaseSensitiveSearch = caseSensitive;
    renderSearchResultWithSearchResult(results);
}

void TextSearchView::renderSearchResultWithSearchResult(const TextSearchResults& results)
{
    if (m_isElasticSearch) {
        // The offset restarts at 0 and gains one batch size only for a non-empty batch; with a
        // batch size of 50, a 12-hit batch gives 50 and an empty one leaves 0.
        m_searchoffset = 0;
        // Any first batch belongs to a new search: an empty one must not leave the last
        // search's hits to step through.
        m_searchResultArray.clear();
        m_globalsearchResultArray = results;
        if (!results.empty())
            m_searchoffset += m_batchSize;
        // The rows shown were the last search's; the height is left for the owner.
        m_tableView->reloadData();
        return;
    }
    // Results are captured by value for the posted task, because the caller's vector may be gone
    // when the task runs.
    auto weak = weakSelf();
    base::RunLoop::main().post([weak, results] {
        if (auto self = weak.lock())
            self->renderReaderSearch(results);
    });
}

void TextSearchView::renderReaderSearch(const TextSearchResults& results)
{
    m_searchResultArray = results;
    m_globalsearchResultArray = m_searchResultArray;
    m_searchoffset = 0;
    if (results.empty()) {
        // Length in UTF-16 units, the same unit searchShortestText is measured in.
        if (base::utf16Length(m_searchBar->text()) < searchShortestText) {
            detachHeader();
            setListHeight(0);
        } else {
            // Whatever phase came before, the search has ended with nothing found.
            m_noResultText->setText(TextSearchConstants::localized("search_result_not_found"));
            attachHeader();
            setListHeight(m_tableHeaderViewHeight);
        }
        m_tableView->reloadData();
        return;
    }
    // The first batch counts as one full batch, even if it holds fewer hits.
    m_searchoffset += m_batchSize;
    auto weak = weakSelf();
    ui::View::animate(
        searchListAnimation,
        [this, count = results.size()] {
            detachHeader();
            m_tableView->reloadData();
            // Count is at least 1 here, so count - 1 cannot wrap: one hit estimates 0, while five
            // hits on a phone estimate 4 × 112 = 448.
            double estimate = m_estimatedHeightOfTableView * static_cast<double>(count - 1);
            double available = availableListHeight();
            // An estimate above the current height is capped by the room available; a smaller one
            // is applied as is, so the list can shrink.
            if (count >= 2 && estimate > listHeight())
                setListHeight(available > estimate ? estimate : available);
            else
                setListHeight(estimate);
            layoutIfNeeded();
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // Laying out the table first makes its contentSize reflect the reloaded rows before
            // fitListToContent reads it.
            self->m_tableView->layoutIfNeeded();
            ui::View::animate(
                searchListAnimation,
                [weak] {
                    if (auto inner = weak.lock())
                        inner->fitListToContent();
                },
                [weak](bool) {
                    if (auto inner = weak.lock())
                        inner->layoutIfNeeded();
                });
        });
}

void TextSearchView::updateSearchDataWithArrayWithArray(const TextSearchResults& batch)
{
    m_searchoffset += m_batchSize;
    m_globalsearchResultArray.insert(m_globalsearchResultArray.end(), batch.begin(), batch.end());
    showLoadedHits();
    m_tableView->reloadData();
}

void TextSearchView::showLoadedHits()
{
    // Copies pointers only, so rows and the loaded sequence share the same hit objects, and a
    // tapped row's hit can be found in the loaded sequence by pointer.
    m_searchResultArray = m_globalsearchResultArray;
}

TextSearchResults TextSearchView::fetchFurtherHits()
{
    auto delegate = m_delegate.lock();
    // Returns empty when the delegate is gone or the owner never set a search text.
    if (!delegate || m_currentSearchText.empty())
        return {};
    // From the count loaded: a step past the end and a scroll to the end ask for the same
    // next hits, never again for ones already held.
    return delegate->fetchNextSearchResultForText(
        m_currentSearchText, static_cast<int64_t>(m_globalsearchResultArray.size()), m_batchSize);
}

void TextSearchView::showGeneratingSearchResultView()
{
    // The header alone fills the list while results are being generated.
    attachHeader();
    setListHeight(m_tableHeaderViewHeight);
    m_noResultText->setText(TextSearchConstants::localized("GENERATING_SEARCH_RESULT"));
}

void TextSearchView::showSearchResultView()
{
    showLoadedHits();
    m_tableView->reloadData();
    fitListToContent();
    updateOpenButtonAccessibility();
}

void TextSearchView::removeSearchResultView()
{
    // The loaded sequence is kept, so next and previous still step through the hits while the list
    // is closed.
    detachHeader();
    setListHeight(0);
    m_searchResultArray.clear();
    m_tableView->reloadData();
    auto weak = weakSelf();
    ui::View::animate(searchListAnimation, [weak] {
        if (auto self = weak.lock())
            self->layoutIfNeeded();
    });
    updateOpenButtonAccessibility();
}

std::shared_ptr<TextSearchResult> TextSearchView::getNextSearchResult(std::shared_ptr<TextSearchResult> hit)
{
    // The search restarts after each append because inserting can reallocate the vector and
    // invalidate found; after a non-empty batch the second pass returns the batch's first hit.
    while (true) {
        auto& loaded = m_globalsearchResultArray;
        // std::find on shared_ptr compares stored pointers, so only the very object held in the
        // list matches, not an equal copy.
        auto found = std::find(loaded.begin(), loaded.end(), hit);
        if (!hit || found == loaded.end())
            return nullptr;
        if (found + 1 != loaded.end())
            return *(found + 1);
        // Every kind of book: a page book's walk stopping at the first batch's end would
        // leave a page's later hits out of reach.
        auto batch = fetchFurtherHits();
        if (batch.empty())
            return nullptr;
        // The batch joins the loaded sequence (and the next request starts after it);
        // the rows shown stay as they are.
        m_searchoffset += m_batchSize;
        loaded.insert(loaded.end(), batch.begin(), batch.end());
    }
}

std::shared_ptr<TextSearchResult> TextSearchView::getPreviousSearchResult(
    const std::shared_ptr<TextSearchResult>& hit)
{
    const auto& loaded = m_globalsearchResultArray;
    auto found = std::find(loaded.begin(), loaded.end(), hit);
    // Stepping back never fetches: the first loaded hit, a null hit or a hit not loaded all give
    // null.
    if (!hit || found == loaded.end() || found == loaded.begin())
        return nullptr;
    return *(found - 1);
}

// MARK: - Heights

double TextSearchView::availableListHeight() const
{
    // For example, a 600-point-high frame on a phone leaves 600 − (50 + 8) = 542; a negative
    // result is clamped by setListHeight.
    return frame().size.height - (m_searchBarHeight + m_tableViewMargin);
}

double TextSearchView::listHeight() const
{
    // Reads 0 until build has created the constraint.
    return m_tableViewHeightConstraint ? m_tableViewHeightConstraint->constant() : 0;
}

void TextSearchView::setListHeight(double height)
{
    // Negative heights become 0; without a constraint only a new layout is requested.
    if (m_tableViewHeightConstraint)
        m_tableViewHeightConstraint->setConstant(std::max(0.0, height));
    setNeedsLayout();
}

void TextSearchView::fitListToContent()
{
    // Content 900 high with 542 available gives 542; content 300 gives 300.
    double content = m_tableView->contentSize().height;
    double available = availableListHeight();
    setListHeight(available > content ? content : available);
}

void TextSearchView::attachHeader()
{
    // The header spans the table's width, never less than 0, at the fixed header height.
    m_tableviewHeaderView->setFrame(
        { 0, 0, std::max(m_tableView->frame().size.width, 0.0), m_tableHeaderViewHeight });
    m_tableView->setTableHeaderView(m_tableviewHeaderView);
    m_headerShown = true;
}

void TextSearchView::detachHeader()
{
    m_tableView->setTableHeaderView(nullptr);
    m_headerShown = false;
}

void TextSearchView::observeContentSize()
{
    auto weak = weakSelf();
    // The returned id is kept so the destructor can remove the observer.
    m_contentSizeObserver
        = m_tableView->addPropertyObserver("contentSize", [weak](ui::View&, const std::string&) {
              auto self = weak.lock();
              if (!self)
                  return;
              // Only the height constraint changes here; layout waits for the animation's end.
              ui::View::animate(
                  searchListAnimation, [&self] { self->fitListToContent(); },
                  [weak](bool) {
                      if (auto inner = weak.lock()) {
                          inner->layoutIfNeeded();
                          inner->updateOpenButtonAccessibility();
                      }
                  });
          });
}

// MARK: - Table

int TextSearchView::numberOfRowsInSection(ui::TableView&, int)
{
    // Counts the shown rows, not the loaded sequence, so a closed list has no rows even while hits
    // are loaded.
    return static_cast<int>(m_searchResultArray.size());
}

std::shared_ptr<ui::TableViewCell> TextSearchView::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SearchResultCell>(
        table.dequeueReusableCellWithIdentifier(SearchResultCell::reuseIdentifier, indexPath));
    // A dequeued cell may be null or of another type; a new SearchResultCell replaces it.
    if (!cell)
        cell = SearchResultCell::create(ui::TableViewCellStyle::Default, SearchResultCell::reuseIdentifier);
    // A row outside the shown hits comes back unfilled rather than indexing past the vector.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_searchResultArray.size())
        return cell;
    SearchResultCell::fillRow(*cell, indexPath, m_searchResultArray[static_cast<size_t>(indexPath.row)],
        m_currentBook, m_theme, m_isCaseSensitiveSearch);
    return cell;
}

void TextSearchView::willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& indexPath)
{
    // Whatever the kind of book: a page book's list stopping at its first batch would hide
    // the rest of its hits.
    int64_t count = static_cast<int64_t>(m_searchResultArray.size());
    // Fires only on the second-to-last row: with 50 rows that is row 48; with a single row, count
    // - 2 is -1, so no fetch is made here.
    if (indexPath.row != count - 2)
        return;
    // The fetch runs immediately; only applying its batch is deferred.
    auto batch = fetchFurtherHits();
    if (batch.empty())
        return;
    // The table is in the middle of showing rows: the new rows come once it is done.
    auto weak = weakSelf();
    size_t loadedWhenAsked = m_globalsearchResultArray.size();
    base::RunLoop::main().post([weak, batch, loadedWhenAsked] {
        auto self = weak.lock();
        // If the loaded sequence changed size in between, for example because getNextSearchResult
        // already appended hits, the batch is dropped so the same hits are not added twice.
        if (self && self->m_globalsearchResultArray.size() == loadedWhenAsked)
            self->updateSearchDataWithArrayWithArray(batch);
    });
}

void TextSearchView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_searchResultArray.size())
        return;
    auto hit = m_searchResultArray[static_cast<size_t>(indexPath.row)];
    // Without a handler, a tap does nothing and the keyboard stays up.
    if (!m_didClickOnSearchResult)
        return;
    // The keyboard is dismissed before the handler runs.
    if (m_searchBar->isFirstResponder())
        m_searchBar->resignFirstResponder();
    // A copy is called, so the handler may replace m_didClickOnSearchResult while it runs.
    auto block = m_didClickOnSearchResult;
    block(hit);
}

// MARK: - Accessibility

void TextSearchView::setAccessibilityIdentifiers()
{
    m_searchBar->setAccessibilityIdentifier(READER_SEARCH_TEXT_FIELD);
    m_cancelBtn->setAccessibilityIdentifier(READER_SEARCH_CANCEL_BUTTON);
    m_openBtn->setAccessibilityIdentifier(READER_SEARCH_OPEN_BUTTON);
    m_nextBtn->setAccessibilityIdentifier(READER_SEARCH_NEXT_BUTTON);
    m_prevBtn->setAccessibilityIdentifier(READER_SEARCH_PREV_BUTTON);
    AccessibilityHelper::setAccessibilityForElementID(*m_searchBar, "SearchTF", searchAccessibilityTable, "");
    AccessibilityHelper::setAccessibilityForElementID(
        *m_cancelBtn, "SearchCancelButton", searchAccessibilityTable, "");
    AccessibilityHelper::setAccessibilityForElementID(
        *m_nextBtn, "NextSearchButton", searchAccessibilityTable, "");
    AccessibilityHelper::setAccessibilityForElementID(
        *m_prevBtn, "PreviousSearchButton", searchAccessibilityTable, "");
}

void TextSearchView::updateOpenButtonAccessibility()
{
    // A list of height 0 labels the button as opening the results; any other height labels it as
    // closing them.
    AccessibilityHelper::setAccessibilityForElementID(*m_openBtn,
        listHeight() == 0 ? "OpenSearchResultButton" : "CloseSearchResultButton", searchAccessibilityTable,
        "");
}

} // namespace lectoro
