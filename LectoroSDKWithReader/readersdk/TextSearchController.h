#pragma once

// The companion framework's search engine over an open book, and its hits. One engine per
// open search; created through CompanionFramework::makeTextSearchController(book, text,
// type). Matching ignores case and diacritics ("CAFE" finds "café"). Hits come in reading
// order: pages (page books) or chapters (EPUB books) in book order, then by position.

#include "platform/base/AttributedString.h"
#include "platform/base/Strings.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lectoro {

// One hit. Records are compared by identity; an engine answers the same object for the
// same hit of the same word and font.
//
// A page of one long word holds hundreds of thousands of hits, and marking a page asks for
// all of them: so a record is small. What a page's hits share (the word, the page, its
// title) is one shared Place, and the excerpt (folio, snippet and where the hit lies in it)
// is cut by the engine when it is first read, from any thread; readers racing to it all get
// the one set first. A record made by hand holds what is set on it.
class TextSearchResult {
public:
    // What a hit shows in the list.
    struct Excerpt {
        // The printed folio of the page the hit is on.
        std::string displayNumber;
        // A window of text around the hit, on one line; when a font was given it carries
        // that font, and the hit itself its bold face.
        base::AttributedString searchResultAttributedString;
        // Where the hit lies in the snippet (UTF-16 units).
        base::Range hitRange;
    };
    // Cuts a record's excerpt; `cutRange` is the record's, in the cutter's own terms.
    class ExcerptCutter {
    public:
        virtual ~ExcerptCutter() = default;
        virtual Excerpt cut(const TextSearchResult&, base::Range cutRange) const = 0;
    };
    // What the hits of one page (for one word and font) have in common.
    struct Place {
        // The word searched, as given.
        std::optional<std::string> searchedWord;
        // The page id ("%ld") in a page book; the chapter's href ("text/ch2.xhtml") in an EPUB.
        std::string pageIndex;
        // The chapter file of a hit in an EPUB book; the page image in a page book.
        std::string href;
        // The chapter's title in an EPUB book (empty when its navigation lists none).
        std::string chapterTitle;
        // Cuts the excerpts of the page's hits; none in a record made by hand.
        std::shared_ptr<const ExcerptCutter> cutter;
    };

    TextSearchResult() = default;
    // An engine's record: its excerpt is cut by the place's cutter when first read.
    TextSearchResult(std::shared_ptr<const Place> place, int64_t pageNumber, size_t textOffset, size_t textLength,
        base::Range cutRange);
    TextSearchResult(const TextSearchResult&) = delete;
    TextSearchResult& operator=(const TextSearchResult&) = delete;
    ~TextSearchResult();

    const std::optional<std::string>& searchedWord() const { return place().searchedWord; }
    const std::string& pageIndex() const { return place().pageIndex; }
    const std::string& href() const { return place().href; }
    const std::string& chapterTitle() const { return place().chapterTitle; }
    const std::string& displayNumber() const { return excerpt().displayNumber; }
    const base::AttributedString& searchResultAttributedString() const { return excerpt().searchResultAttributedString; }
    base::Range hitRange() const { return excerpt().hitRange; }
    // Whether the excerpt has been cut (or set) yet.
    bool hasExcerpt() const;

    // Setting is for the record's maker, before the record is handed on.
    void setSearchedWord(std::optional<std::string>);
    void setPageIndex(std::string);
    void setHref(std::string);
    void setChapterTitle(std::string);
    void setDisplayNumber(std::string);
    void setSearchResultAttributedString(base::AttributedString);
    void setHitRange(base::Range);

    // The page id (page book) or chapter file index (EPUB book).
    int64_t pageNumber = 0;
    // Where the hit lies in the page's or chapter's text: byte offset and byte length.
    size_t textOffset = 0;
    size_t textLength = 0;

private:
    const Place& place() const;
    Place& ownPlace();
    const Excerpt& excerpt() const;
    Excerpt& ownExcerpt();

    std::shared_ptr<const Place> m_place;
    base::Range m_cutRange;
    // Set once; readers racing to cut keep the first one set.
    mutable std::atomic<Excerpt*> m_excerpt { nullptr };
};

class TextSearchController;

class TextSearchControllerDelegate {
public:
    virtual ~TextSearchControllerDelegate() = default;
    virtual void didSelectSearchText(TextSearchController&, std::shared_ptr<TextSearchResult>) { }
    virtual void didSelectActionForCloseSearch(TextSearchController&) { }
    virtual void didSearchTextChanged(TextSearchController&) { }
    virtual void didCompleteSearchDecryption(TextSearchController&) { }
};

class TextSearchController {
public:
    virtual ~TextSearchController() = default;

    virtual const std::string& searchText() const = 0;
    virtual int searchType() const = 0;

    virtual void setSearchTextViewBackgroundColor(const ui::Color&) { }
    virtual void setSearchTextBorderColor(const ui::Color&) { }

    // Held weakly.
    virtual void setDelegate(std::weak_ptr<TextSearchControllerDelegate>) = 0;
    virtual std::shared_ptr<TextSearchControllerDelegate> delegate() const = 0;

    // YES when the book's text can be searched now.
    virtual bool isSearchResultAvailable() const = 0;

    // At most batchSize hits starting at the offset-th (from 0); empty when there are none.
    virtual std::vector<std::shared_ptr<TextSearchResult>> getSearchResultForText(const std::string& text,
        int64_t offset, int64_t batchSize) = 0;
    // The hits of the word on one page (page id text, or an EPUB chapter's href or file
    // index text), in reading order, snippets in the font.
    virtual std::vector<std::shared_ptr<TextSearchResult>> getSearchResultForTextWithPageNo(const std::string& word,
        const std::string& pageNo, const std::optional<ui::Font>& font) = 0;
    // The hits on the nearest later / earlier page that has any: the first element is the
    // next / previous hit. Empty when there is none.
    virtual std::vector<std::shared_ptr<TextSearchResult>> getNextSearchResultForText(const std::string& word,
        const std::string& currentPageNo, const std::optional<ui::Font>& font) = 0;
    virtual std::vector<std::shared_ptr<TextSearchResult>> getPreviousSearchResultForText(const std::string& word,
        const std::string& currentPageNo, const std::optional<ui::Font>& font) = 0;
};

} // namespace lectoro
