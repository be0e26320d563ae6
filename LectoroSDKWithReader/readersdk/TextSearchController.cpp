/*
 * Stores a search hit in two parts: what a page's hits have in common sits in a shared Place, and
 * the excerpt is made on demand. place() reads the shared Place, and ownPlace() copies it before
 * any write, so the page's other hits keep the old values. The excerpt is cut by the Place's
 * cutter when it is first read and published once through an atomic pointer. Setters for Place
 * fields go through ownPlace(). Setters for excerpt fields go through ownExcerpt(), which cuts the
 * excerpt first (an empty one when there is no cutter) and then edits that stored copy.
 */
#include "LectoroSDKWithReader/readersdk/TextSearchController.h"

namespace lectoro {

TextSearchResult::TextSearchResult(
    std::shared_ptr<const Place> place, int64_t pageNumber, size_t textOffset, size_t textLength, base::Range cutRange)
    : pageNumber(pageNumber)
    , textOffset(textOffset)
    , textLength(textLength)
    , m_place(std::move(place))
    , m_cutRange(cutRange)
{
}

TextSearchResult::~TextSearchResult()
{
    // The record owns only the excerpt that won publication; the copies that lost the race are
    // freed inside excerpt().
    delete m_excerpt.load(std::memory_order_acquire);
}

const TextSearchResult::Place& TextSearchResult::place() const
{
    // A record built by the default constructor has no Place; it reads empty fields and no cutter
    // from this one static Place.
    static const Place none;
    return m_place ? *m_place : none;
}

TextSearchResult::Place& TextSearchResult::ownPlace()
{
    // The place is shared with the page's other hits: a record set apart gets its own.
    auto own = m_place ? std::make_shared<Place>(*m_place) : std::make_shared<Place>();
    Place& place = *own;
    // Each call makes a fresh copy, even when this record already owns its Place: three setters on
    // one record copy it three times.
    m_place = std::move(own);
    return place;
}

const TextSearchResult::Excerpt& TextSearchResult::excerpt() const
{
    if (const Excerpt* cut = m_excerpt.load(std::memory_order_acquire))
        return *cut;
    const auto& cutter = place().cutter;
    // With no cutter (a record made by hand) the excerpt starts empty, and the setters fill it in.
    auto made = std::make_unique<Excerpt>(cutter ? cutter->cut(*this, m_cutRange) : Excerpt {});
    Excerpt* expected = nullptr;
    // On success the new excerpt is published and ownership is released to m_excerpt. On failure
    // `expected` receives the winner, and `made` frees the losing copy on return.
    if (m_excerpt.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    // Another reader set it first: all read that one.
    return *expected;
}

TextSearchResult::Excerpt& TextSearchResult::ownExcerpt()
{
    // Makes sure an excerpt exists to edit; the pointer can only be set once, so the load returns
    // the excerpt just cut or found.
    excerpt();
    return *m_excerpt.load(std::memory_order_acquire);
}

bool TextSearchResult::hasExcerpt() const
{
    return m_excerpt.load(std::memory_order_acquire) != nullptr;
}

void TextSearchResult::setSearchedWord(std::optional<std::string> word) { ownPlace().searchedWord = std::move(word); }
void TextSearchResult::setPageIndex(std::string pageIndex) { ownPlace().pageIndex = std::move(pageIndex); }
void TextSearchResult::setHref(std::string href) { ownPlace().href = std::move(href); }
void TextSearchResult::setChapterTitle(std::string title) { ownPlace().chapterTitle = std::move(title); }
void TextSearchResult::setDisplayNumber(std::string number) { ownExcerpt().displayNumber = std::move(number); }
void TextSearchResult::setSearchResultAttributedString(base::AttributedString snippet)
{
    ownExcerpt().searchResultAttributedString = std::move(snippet);
}
void TextSearchResult::setHitRange(base::Range range) { ownExcerpt().hitRange = range; }

} // namespace lectoro
