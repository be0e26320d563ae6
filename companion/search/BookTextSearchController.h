#pragma once

// The search engine over a loaded page book or EPUB book: the text of every page (page
// book) or chapter (EPUB) is folded once per book, on the first search (chapters not parsed
// yet are parsed then), and the folded index is shared by every controller made for the same
// book while the book is open. A search folds its word the same way and finds its
// non-overlapping occurrences page by page, only as far as the question asked needs: a batch
// stops scanning once it holds its last hit, a page's hits need the pages up to it. Result
// records are made only for the hits asked for, and a record's excerpt only when it is read:
// a chapter's list of hits costs a small record per hit.

#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"

#include "companion/search/FoldedText.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace lectoro {
class EPUBBookVO;
}

namespace companion {

class BookTextSearchController final : public lectoro::TextSearchController {
public:
    BookTextSearchController(std::shared_ptr<lectoro::LectoroBookVO>, std::string searchText, int searchType = 0);

    const std::string& searchText() const override { return m_searchText; }
    int searchType() const override { return m_searchType; }
    void setDelegate(std::weak_ptr<lectoro::TextSearchControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    std::shared_ptr<lectoro::TextSearchControllerDelegate> delegate() const override { return m_delegate.lock(); }

    bool isSearchResultAvailable() const override;
    std::vector<std::shared_ptr<lectoro::TextSearchResult>> getSearchResultForText(const std::string& text,
        int64_t offset, int64_t batchSize) override;
    std::vector<std::shared_ptr<lectoro::TextSearchResult>> getSearchResultForTextWithPageNo(const std::string& word,
        const std::string& pageNo, const std::optional<ui::Font>&) override;
    std::vector<std::shared_ptr<lectoro::TextSearchResult>> getNextSearchResultForText(const std::string& word,
        const std::string& currentPageNo, const std::optional<ui::Font>&) override;
    std::vector<std::shared_ptr<lectoro::TextSearchResult>> getPreviousSearchResultForText(const std::string& word,
        const std::string& currentPageNo, const std::optional<ui::Font>&) override;

    // Characters of context on each side of a hit in its snippet.
    static constexpr size_t snippetContext = 40;

    // Bytes the book's folded index and this controller's hits hold.
    size_t searchMemoryBytes();

    // Excerpts this controller's records have cut so far.
    size_t excerptsCut() const { return m_excerptsCut->load(); }

    class Index;

private:
    struct Hit {
        size_t unit = 0;
        // In the unit's text, and in the text as it reads (ReadText.h), where a word of a
        // picture's alt text is found.
        TextMatch match;
        TextMatch read;
    };
    using Results = std::vector<std::shared_ptr<lectoro::TextSearchResult>>;
    // The records made for a word as typed in one font (or none), by hit, and what the hits
    // of each unit share.
    struct Listing {
        std::optional<ui::Font> font;
        Results results;
        std::unordered_map<size_t, std::shared_ptr<const lectoro::TextSearchResult::Place>> places;
    };
    // A folded word's hits in the units scanned so far, and the listings made of them.
    struct WordHits {
        std::string needle;
        std::vector<Hit> hits;
        size_t scannedUnits = 0;
        std::map<std::string, Listing> listings;
    };

    WordHits& hitsFor(const std::string& word);
    // Scans further units until `enough` holds or the book is scanned.
    template <typename Enough> void scanUntil(WordHits&, Enough enough);
    // Scans the units up to and including `unit`.
    void scanThrough(WordHits&, size_t unit);
    Listing& listingFor(const std::string& word, WordHits&, const std::optional<ui::Font>&);
    // The result for hit `index` of the word, made on first use.
    std::shared_ptr<lectoro::TextSearchResult> resultAt(const std::string& word, WordHits&, Listing&, size_t index);
    const std::shared_ptr<const lectoro::TextSearchResult::Place>& placeOf(const std::string& word, Listing&, size_t unit);
    std::shared_ptr<lectoro::TextSearchResult> makeResult(const std::shared_ptr<const lectoro::TextSearchResult::Place>&, const Hit&) const;
    std::optional<size_t> unitForPage(const std::string& pageNo) const;
    Results hitsOnUnit(const std::string& word, size_t unit, const std::optional<ui::Font>&);

    std::shared_ptr<lectoro::LectoroBookVO> m_book;
    std::shared_ptr<const lectoro::EPUBBookVO> m_epub;
    std::string m_searchText;
    int m_searchType;
    std::weak_ptr<lectoro::TextSearchControllerDelegate> m_delegate;
    std::shared_ptr<Index> m_index;
    std::mutex m_mutex;
    std::map<std::string, WordHits> m_hits;
    std::shared_ptr<std::atomic<size_t>> m_excerptsCut = std::make_shared<std::atomic<size_t>>(0);
};

} // namespace companion
