#pragma once

// Reflowable text laid out into pages, by the rules of PageTextLayout.h: the body in the
// reader's size and headings in their level's, measured in the faces they are drawn with
// (TextFaces.h); lines take words while they fit the page's width between its margins (a
// word wider than a line breaks between characters), "\n" ends a paragraph and adds its
// spacing, and a page takes the lines whose bottoms lie inside its height between its
// margins. A page is named by the byte offset of its first character, always the start of
// a word or of a broken word's piece, never white space. One pass over the text, so the
// cost is linear in its length.
//
// The reader's choices map to the layout as follows (out-of-range values take the nearest):
//   font size step   0 default 18 pt, 1 small 14, 2 medium 16, 3 large 22, 4 x-large 26,
//                    5 xx-large 30
//   line spacing     0 default 1.2 × the size, 1 narrow 1.0, 2 normal 1.4, 3 wide 1.7
//   margin           0 default 40 pt left and right, 1 narrow 20, 2 normal 60, 3 wide 90
//   vertical margin  added to 40 pt at the top and the bottom
// A continuous layout (the reader scrolls instead of turning pages) cuts no pages: a chapter
// is one column as tall as its lines (ReflowScroll.h).

#include "companion/renderer/PageTextFloats.h"
#include "companion/renderer/PageTextLayout.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

struct ReflowLayout {
    double fontSize = 18;
    double lineHeight = 22;
    ui::Size pageSize;
    ui::EdgeInsets insets;
    bool continuous = false;
    // Two pages side by side (ReflowSpread.h): `pageSize` is each one's.
    bool twoPages = false;

    double lineWidth() const;
    size_t linesPerPage() const;
    // How a page of this layout sets its text.
    PageTextStyle textStyle(std::vector<lectoro::EPUBHeading> headings = {}) const;
    bool operator==(const ReflowLayout&) const;
};

ReflowLayout reflowLayoutFor(int64_t fontSizeStep, int64_t lineSpacing, int64_t margin, double verticalMargin,
    const ui::Size& pageSize);

class ChapterPages {
public:
    ChapterPages() = default;
    explicit ChapterPages(std::vector<size_t> starts, size_t textLength, std::vector<CarriedFloat> carried = {});
    // The chapter's first pages only: `starts` are theirs, and the page after the last of
    // them starts at `cutEnd` (the chapter goes on past it).
    static ChapterPages firstPages(std::vector<size_t> starts, size_t cutEnd, std::vector<CarriedFloat> carried = {});

    // At least one page, even for an empty chapter; the pages cut so far when not complete().
    size_t count() const { return m_starts.size(); }
    // Whether every page of the chapter is cut; otherwise the chapter's first count() pages
    // are, the same pages a whole chapter's cutting gives.
    bool complete() const { return m_complete; }
    // The byte range [first, second) of the text that page `index` shows; absent past the end.
    std::pair<size_t, size_t> range(size_t index) const;
    // The page showing the byte at `offset` (the last page for an offset past the text).
    size_t pageHolding(size_t offset) const;
    // Whether the page holding `offset` and `after` pages after it (fewer where the chapter
    // ends) are cut.
    bool covers(size_t offset, size_t after) const;
    const std::vector<size_t>& starts() const { return m_starts; }
    // The floated pictures standing at the top of a later page than their line's, in order.
    const std::vector<CarriedFloat>& carried() const { return m_carried; }

private:
    std::vector<size_t> m_starts { 0 };
    // Where the last page ends: the text's end, or where the next page starts.
    size_t m_textLength = 0;
    bool m_complete = true;
    std::vector<CarriedFloat> m_carried;
};

// The floated pictures of `pages` carried to another page, for the style (`page`, from the
// chapter's by forRange) of the text [start, end) that shows page `firstPage` and, when
// `columns` is 2, the next one in its second column. The chapter's `floats` and `pictures`
// are read where the chapter keeps them.
void keepCarriedFloats(PageTextStyle& page, std::span<const lectoro::EPUBFloat> floats,
    std::span<const lectoro::EPUBPicture> pictures, const ChapterPages& pages, size_t firstPage, size_t columns,
    size_t start, size_t end);

// What a first look at a chapter needs cut: the page holding `offset`, at least `pages`
// pages, and `after` pages past both (a spread's second page, the next turn).
struct PagesWanted {
    size_t offset = 0;
    size_t pages = 1;
    size_t after = 2;
    // How far past `offset` the tables' rows are measured before the cut begins (twice as far
    // each time the pages wanted lie further).
    size_t lookAhead = 8 * 1024;
};

// The chapter's headings, emphasis, paragraphs and pictures (its text aside) set as the page
// sets them; a paragraph that asks for a page break starts a page.
ChapterPages paginateText(std::string_view text, const ReflowLayout&, const lectoro::EPUBChapterContent& styles);
// The same, given up once `abandoned` answers true (asked as each page and paragraph begins,
// and between the batches of a long table's rows measured before, from the cutting thread):
// then only the pages cut so far, not complete(). A cut in the background for a reader since
// closed stops inside a long chapter, not at its end.
ChapterPages paginateText(std::string_view text, const ReflowLayout&, const lectoro::EPUBChapterContent& styles,
    const std::function<bool()>& abandoned);
// The chapter's first pages, as many as `wanted` asks for (the whole chapter where it is
// shorter): the pages a whole chapter's cutting starts with, cut in time that grows with the
// text they hold, not with the chapter (a table's rows are measured as far as the pages go).
ChapterPages paginateTextAsFarAs(
    std::string_view text, const ReflowLayout&, const lectoro::EPUBChapterContent& styles, const PagesWanted& wanted);
ChapterPages paginateText(std::string_view text, const ReflowLayout&, const std::vector<lectoro::EPUBHeading>& headings);
ChapterPages paginateText(std::string_view text, const ReflowLayout&);

} // namespace companion
