#include "companion/search/BookTextSearchController.h"

#include "companion/search/ReadText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace companion {

using namespace lectoro;

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `count` characters before `offset`, never splitting one.
size_t stepBack(std::string_view text, size_t offset, size_t count)
{
    while (offset > 0 && count > 0) {
        --offset;
        while (offset > 0 && isContinuationByte(text[offset]))
            --offset;
        --count;
    }
    return offset;
}

size_t stepForward(std::string_view text, size_t offset, size_t count)
{
    while (offset < text.size() && count > 0) {
        ++offset;
        while (offset < text.size() && isContinuationByte(text[offset]))
            ++offset;
        --count;
    }
    return offset;
}

bool isBreak(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// What stands for a run of breaks in a one-line snippet: a space, or a full stop too where a
// block ends without one (a heading runs into its paragraph as "The Storm. In October").
std::string_view joinerFor(std::string_view breaks, char before)
{
    static constexpr std::string_view closing = ".,;:!?)\"'";
    if (breaks.find('\n') != std::string_view::npos && before != 0 && closing.find(before) == std::string_view::npos)
        return ". ";
    return " ";
}

std::string oneLine(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    size_t breaks = std::string_view::npos;
    for (size_t at = 0; at < text.size(); ++at) {
        if (isBreak(text[at])) {
            if (breaks == std::string_view::npos)
                breaks = at;
            continue;
        }
        if (breaks != std::string_view::npos && !result.empty())
            result += joinerFor(text.substr(breaks, at - breaks), result.back());
        breaks = std::string_view::npos;
        result += text[at];
    }
    return result;
}

// The run of breaks around `at` in `text`.
std::string_view breaksAround(std::string_view text, size_t at)
{
    size_t from = at;
    while (from > 0 && isBreak(text[from - 1]))
        --from;
    size_t to = at;
    while (to < text.size() && isBreak(text[to]))
        ++to;
    return text.substr(from, to - from);
}

bool isDecimal(const std::string& text)
{
    return !text.empty() && text.size() < 19 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string fontKey(const std::optional<ui::Font>& font)
{
    return font ? font->name() + "/" + std::to_string(font->pointSize()) + "/" + std::to_string(static_cast<int>(font->weight())) : std::string();
}

base::FontAttr fontAttribute(const ui::Font& font, int weight)
{
    return base::FontAttr { font.name(), font.pointSize(), weight };
}

} // namespace

// The folded text of a book's pages or chapters, shared by every controller made for the
// book. A unit is folded when a search first needs it; an EPUB chapter not parsed yet is
// parsed then. Safe from any thread.
class BookTextSearchController::Index {
public:
    // A page (page book) or chapter (EPUB) in reading order.
    struct Unit {
        std::string pageIndex;
        std::string href;
        std::string displayNumber;
        int64_t pageNumber = 0;
        std::shared_ptr<PXPageVO> page;
        std::shared_ptr<EPUBChapterVO> chapter;
    };

    explicit Index(const LectoroBookVO& book)
    {
        if (auto pageBook = dynamic_cast<const PXBookVO*>(&book)) {
            for (const auto& page : pageBook->pageList) {
                if (page)
                    m_units.push_back({ std::to_string(page->pageID), page->src, page->displayNum, page->pageID, page, nullptr });
            }
        } else if (auto epub = dynamic_cast<const EPUBBookVO*>(&book)) {
            for (const auto& chapter : epub->chapters) {
                if (chapter)
                    m_units.push_back({ chapter->href, chapter->href, {}, chapter->fileIndex, nullptr, chapter });
            }
        }
        m_folded.resize(m_units.size());
        for (size_t unit = 0; unit < m_units.size(); ++unit) {
            m_byPageIndex.emplace(m_units[unit].pageIndex, unit);
            m_byNumber.emplace(m_units[unit].pageNumber, unit);
        }
    }

    // The index of a book, made once and kept while the book lives (by the book).
    static std::shared_ptr<Index> of(const std::shared_ptr<LectoroBookVO>& book)
    {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        if (!book->searchIndex)
            book->searchIndex = std::make_shared<Index>(*book);
        return std::static_pointer_cast<Index>(book->searchIndex);
    }

    size_t size() const { return m_units.size(); }
    const Unit& unit(size_t index) const { return m_units[index]; }

    // The unit's original text; the unit holds it while the book lives.
    const std::string& text(size_t index) const
    {
        const Unit& unit = m_units[index];
        if (unit.page)
            return unit.page->text;
        return unit.chapter->content()->text;
    }

    // The unit's text as it reads, pictures by their alt text, and that folded for matching.
    struct Searched {
        ReadText read;
        FoldedText folded;
    };
    const Searched& searched(size_t index)
    {
        std::lock_guard lock(m_mutex);
        auto& searched = m_folded[index];
        if (!searched) {
            const Unit& unit = m_units[index];
            static const std::vector<EPUBPicture> none;
            std::shared_ptr<const EPUBChapterContent> content = unit.chapter ? unit.chapter->content() : nullptr;
            searched = std::make_unique<Searched>(Searched { ReadText(text(index), content ? content->pictures : none), {} });
            // Viewed, not copied, where it can be: the text read lives as long as the book (the
            // unit's own, or the one just kept beside it).
            searched->folded = foldForSearchInPlace(searched->read.text());
        }
        return *searched;
    }

    std::optional<size_t> unitNamed(const std::string& pageIndex) const
    {
        auto found = m_byPageIndex.find(pageIndex);
        return found == m_byPageIndex.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<size_t> unitNumbered(int64_t number) const
    {
        auto found = m_byNumber.find(number);
        return found == m_byNumber.end() ? std::nullopt : std::optional(found->second);
    }

    size_t memoryBytes()
    {
        std::lock_guard lock(m_mutex);
        size_t total = 0;
        for (const auto& folded : m_folded) {
            if (folded)
                total += folded->folded.memoryBytes() + folded->read.memoryBytes();
        }
        return total;
    }

private:
    std::vector<Unit> m_units;
    std::unordered_map<std::string, size_t> m_byPageIndex;
    std::unordered_map<int64_t, size_t> m_byNumber;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Searched>> m_folded;
};

BookTextSearchController::BookTextSearchController(std::shared_ptr<LectoroBookVO> book, std::string searchText, int searchType)
    : m_book(std::move(book))
    , m_searchText(std::move(searchText))
    , m_searchType(searchType)
{
    if (m_book)
        m_index = Index::of(m_book);
    m_epub = std::dynamic_pointer_cast<const EPUBBookVO>(m_book);
}

bool BookTextSearchController::isSearchResultAvailable() const
{
    // Chapters not parsed yet are parsed by the search itself.
    return m_book != nullptr;
}

size_t BookTextSearchController::searchMemoryBytes()
{
    std::lock_guard lock(m_mutex);
    size_t total = m_index ? m_index->memoryBytes() : 0;
    for (const auto& [word, hits] : m_hits) {
        total += word.capacity() + hits.hits.capacity() * sizeof(Hit);
        for (const auto& [font, listing] : hits.listings)
            total += listing.results.capacity() * sizeof(listing.results.front());
    }
    return total;
}

BookTextSearchController::WordHits& BookTextSearchController::hitsFor(const std::string& word)
{
    std::string needle = foldForSearch(word).folded;
    auto cached = m_hits.find(needle);
    if (cached != m_hits.end())
        return cached->second;
    WordHits found;
    found.needle = needle;
    // An empty word finds nothing: the book counts as scanned.
    if (needle.empty() || !m_index)
        found.scannedUnits = m_index ? m_index->size() : 0;
    return m_hits.emplace(std::move(needle), std::move(found)).first->second;
}

template <typename Enough> void BookTextSearchController::scanUntil(WordHits& hits, Enough enough)
{
    size_t units = m_index ? m_index->size() : 0;
    while (hits.scannedUnits < units && !enough()) {
        size_t unit = hits.scannedUnits;
        const auto& searched = m_index->searched(unit);
        for (const auto& match : findFolded(searched.folded, hits.needle)) {
            TextMatch inText { searched.read.sourceStart(match.start), searched.read.sourceEnd(match.end) };
            hits.hits.push_back({ unit, inText, match });
        }
        ++hits.scannedUnits;
    }
}

void BookTextSearchController::scanThrough(WordHits& hits, size_t unit)
{
    scanUntil(hits, [&] { return hits.scannedUnits > unit; });
}

namespace {

// Cuts the excerpts of one unit's hits in one font, when each is first read: the records of
// a unit share it, and through it the unit's text.
class UnitExcerpts final : public TextSearchResult::ExcerptCutter {
public:
    UnitExcerpts(std::shared_ptr<BookTextSearchController::Index> index, size_t unit, std::optional<ui::Font> font,
        std::shared_ptr<const EPUBBookVO> epub, std::shared_ptr<std::atomic<size_t>> cuts)
        : m_index(std::move(index))
        , m_unit(unit)
        , m_font(std::move(font))
        , m_epub(std::move(epub))
        , m_cuts(std::move(cuts))
    {
    }

    // `read` is where the hit lies in the text as it reads.
    TextSearchResult::Excerpt cut(const TextSearchResult& record, base::Range read) const override;

private:
    std::shared_ptr<BookTextSearchController::Index> m_index;
    size_t m_unit;
    std::optional<ui::Font> m_font;
    std::shared_ptr<const EPUBBookVO> m_epub;
    std::shared_ptr<std::atomic<size_t>> m_cuts;
};

} // namespace

TextSearchResult::Excerpt UnitExcerpts::cut(const TextSearchResult& record, base::Range read) const
{
    const BookTextSearchController::Index::Unit& unit = m_index->unit(m_unit);
    // The excerpt is cut from the text as it reads, pictures and all; the hit's offsets stay
    // those of the text.
    const std::string_view text = m_index->searched(m_unit).read.text();
    const size_t hitStart = std::min(read.location, text.size());
    const size_t hitEnd = std::min(read.end(), text.size());
    size_t start = stepBack(text, hitStart, BookTextSearchController::snippetContext);
    size_t end = stepForward(text, hitEnd, BookTextSearchController::snippetContext);
    // Whole words at the edges of the window.
    if (start > 0) {
        auto space = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(hitStart), isBreak);
        if (space != text.begin() + static_cast<std::ptrdiff_t>(hitStart))
            start = static_cast<size_t>(space - text.begin()) + 1;
    }
    if (end < text.size()) {
        for (size_t at = end; at > hitEnd; --at) {
            if (isBreak(text[at - 1])) {
                end = at - 1;
                break;
            }
        }
    }
    const std::string_view window = text.substr(start, end - start);
    const std::string_view shownMatch = text.substr(hitStart, hitEnd - hitStart);
    const size_t matchStart = hitStart - start, matchEnd = hitEnd - start;
    std::string before = oneLine(window.substr(0, matchStart));
    std::string match = oneLine(shownMatch);
    std::string after = oneLine(window.substr(matchEnd));
    // oneLine drops edge breaks; put back what stands between the words and the hit.
    if (!before.empty() && matchStart > 0 && isBreak(window[matchStart - 1]))
        before += joinerFor(breaksAround(window, matchStart - 1), before.back());
    if (!after.empty() && matchEnd < window.size() && isBreak(window[matchEnd]))
        after.insert(0, joinerFor(breaksAround(window, matchEnd), match.empty() ? char(0) : match.back()));
    // A window cut out of a longer text says so at the cut, so two hits of one passage read
    // as two excerpts of it.
    if (start > 0)
        before.insert(0, "…");
    if (end < text.size() && !after.empty())
        after += "…";

    TextSearchResult::Excerpt excerpt;
    excerpt.displayNumber = unit.displayNumber;
    if (m_epub) {
        excerpt.displayNumber = m_epub->displayNumberForPosition(unit.pageNumber, record.textOffset);
        if (excerpt.displayNumber.empty())
            excerpt.displayNumber = std::to_string(unit.pageNumber + 1);
    }
    excerpt.hitRange = { base::utf16Length(before), base::utf16Length(match) };
    base::TextAttributes attributes;
    if (m_font)
        attributes.font = fontAttribute(*m_font, 400);
    excerpt.searchResultAttributedString = base::AttributedString(before + match + after, attributes);
    if (m_font)
        excerpt.searchResultAttributedString.addFont(excerpt.hitRange, fontAttribute(*m_font, 700));
    m_cuts->fetch_add(1, std::memory_order_relaxed);
    return excerpt;
}

BookTextSearchController::Listing& BookTextSearchController::listingFor(const std::string& word, WordHits& hits,
    const std::optional<ui::Font>& font)
{
    // Results carry the word as typed, so "Cafe" and "café" share hits but not results.
    auto [listing, made] = hits.listings.try_emplace(word + '\0' + fontKey(font));
    if (made)
        listing->second.font = font;
    return listing->second;
}

const std::shared_ptr<const TextSearchResult::Place>& BookTextSearchController::placeOf(const std::string& word,
    Listing& listing, size_t unitIndex)
{
    auto& place = listing.places[unitIndex];
    if (!place) {
        const Index::Unit& unit = m_index->unit(unitIndex);
        auto made = std::make_shared<TextSearchResult::Place>();
        made->searchedWord = word;
        made->pageIndex = unit.pageIndex;
        made->href = unit.href;
        if (unit.chapter)
            made->chapterTitle = unit.chapter->title;
        made->cutter = std::make_shared<UnitExcerpts>(m_index, unitIndex, listing.font, m_epub, m_excerptsCut);
        place = std::move(made);
    }
    return place;
}

std::shared_ptr<TextSearchResult> BookTextSearchController::resultAt(const std::string& word, WordHits& hits,
    Listing& listing, size_t index)
{
    auto& results = listing.results;
    if (results.size() != hits.hits.size())
        results.resize(hits.hits.size());
    auto& result = results[index];
    if (!result)
        result = makeResult(placeOf(word, listing, hits.hits[index].unit), hits.hits[index]);
    return result;
}

std::shared_ptr<TextSearchResult> BookTextSearchController::makeResult(
    const std::shared_ptr<const TextSearchResult::Place>& place, const Hit& hit) const
{
    return std::make_shared<TextSearchResult>(place, m_index->unit(hit.unit).pageNumber, hit.match.start,
        hit.match.end - hit.match.start, base::Range { hit.read.start, hit.read.end - hit.read.start });
}

std::vector<std::shared_ptr<TextSearchResult>> BookTextSearchController::getSearchResultForText(const std::string& text,
    int64_t offset, int64_t batchSize)
{
    std::lock_guard lock(m_mutex);
    auto& hits = hitsFor(text);
    if (offset < 0 || batchSize <= 0)
        return {};
    // Enough once the batch's last hit is found (or the book is scanned).
    uint64_t wanted = static_cast<uint64_t>(offset) + static_cast<uint64_t>(batchSize);
    scanUntil(hits, [&] { return hits.hits.size() >= wanted; });
    if (static_cast<uint64_t>(offset) >= hits.hits.size())
        return {};
    size_t first = static_cast<size_t>(offset);
    size_t last = static_cast<uint64_t>(batchSize) >= hits.hits.size() - first ? hits.hits.size() : first + static_cast<size_t>(batchSize);
    auto& listing = listingFor(text, hits, std::nullopt);
    Results batch;
    batch.reserve(last - first);
    for (size_t index = first; index < last; ++index)
        batch.push_back(resultAt(text, hits, listing, index));
    return batch;
}

std::optional<size_t> BookTextSearchController::unitForPage(const std::string& pageNo) const
{
    if (!m_index)
        return std::nullopt;
    if (auto unit = m_index->unitNamed(pageNo.substr(0, pageNo.find('#'))))
        return unit;
    // An EPUB chapter may also be named by its file index.
    if (m_epub && isDecimal(pageNo))
        return m_index->unitNumbered(base::longLongValue(pageNo));
    return std::nullopt;
}

BookTextSearchController::Results BookTextSearchController::hitsOnUnit(const std::string& word, size_t unit,
    const std::optional<ui::Font>& font)
{
    auto& hits = hitsFor(word);
    scanThrough(hits, unit);
    // Hits are in reading order, so a unit's hits are one run.
    auto byUnit = [](const Hit& hit, size_t value) { return hit.unit < value; };
    auto first = std::lower_bound(hits.hits.begin(), hits.hits.end(), unit, byUnit);
    auto last = std::lower_bound(first, hits.hits.end(), unit + 1, byUnit);
    if (first == last)
        return {};
    auto& listing = listingFor(word, hits, font);
    if (listing.results.size() != hits.hits.size())
        listing.results.resize(hits.hits.size());
    // One long word may make a chapter of hundreds of thousands of hits: their shared place
    // is found once, and each record is one allocation.
    const auto& place = placeOf(word, listing, unit);
    Results result;
    result.reserve(static_cast<size_t>(last - first));
    for (auto hit = first; hit != last; ++hit) {
        auto& made = listing.results[static_cast<size_t>(hit - hits.hits.begin())];
        if (!made)
            made = makeResult(place, *hit);
        result.push_back(made);
    }
    return result;
}

std::vector<std::shared_ptr<TextSearchResult>> BookTextSearchController::getSearchResultForTextWithPageNo(
    const std::string& word, const std::string& pageNo, const std::optional<ui::Font>& font)
{
    std::lock_guard lock(m_mutex);
    auto unit = unitForPage(pageNo);
    return unit ? hitsOnUnit(word, *unit, font) : Results {};
}

std::vector<std::shared_ptr<TextSearchResult>> BookTextSearchController::getNextSearchResultForText(
    const std::string& word, const std::string& currentPageNo, const std::optional<ui::Font>& font)
{
    std::lock_guard lock(m_mutex);
    auto current = unitForPage(currentPageNo);
    if (!current)
        return {};
    auto& wordHits = hitsFor(word);
    // Scanned until a hit lies past the current page.
    scanUntil(wordHits, [&] { return !wordHits.hits.empty() && wordHits.hits.back().unit > *current; });
    const auto& hits = wordHits.hits;
    auto next = std::upper_bound(hits.begin(), hits.end(), *current, [](size_t value, const Hit& hit) { return value < hit.unit; });
    return next == hits.end() ? Results {} : hitsOnUnit(word, next->unit, font);
}

std::vector<std::shared_ptr<TextSearchResult>> BookTextSearchController::getPreviousSearchResultForText(
    const std::string& word, const std::string& currentPageNo, const std::optional<ui::Font>& font)
{
    std::lock_guard lock(m_mutex);
    auto current = unitForPage(currentPageNo);
    if (!current)
        return {};
    auto& wordHits = hitsFor(word);
    if (*current > 0)
        scanThrough(wordHits, *current - 1);
    const auto& hits = wordHits.hits;
    auto before = std::lower_bound(hits.begin(), hits.end(), *current, [](const Hit& hit, size_t value) { return hit.unit < value; });
    if (before == hits.begin())
        return {};
    // The previous hit is the last one on that page; it comes first.
    auto onPage = hitsOnUnit(word, std::prev(before)->unit, font);
    std::reverse(onPage.begin(), onPage.end());
    return onPage;
}

} // namespace companion
