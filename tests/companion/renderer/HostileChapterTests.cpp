// Chapters shaped to stall a reader (deep nesting, one endless word, many tables), small
// enough to check quickly: their first pages are the pages a whole cut gives, every page
// lays out inside its margins, and what the first page shows is what the book asks for.

#include "bench/support/HostileChapters.h"
#include "companion/books/XhtmlRepair.h"
#include "companion/books/XhtmlText.h"
#include "companion/books/XhtmlTextBuilder.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/PagesAsLaidOut.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using hostilechapters::Shape;

struct HostileChapter {
    companion::XhtmlText extracted;
    lectoro::EPUBChapterContent content;
    companion::PageTextStyle style;
};

HostileChapter hostileChapterOf(Shape shape, size_t size, const companion::ReflowLayout& layout)
{
    HostileChapter chapter;
    chapter.extracted = companion::extractXhtmlText(hostilechapters::make(shape, size).document());
    chapter.content = companiontest::chapterContentOf(chapter.extracted);
    chapter.content.colors = chapter.extracted.colors;
    chapter.style = layout.textStyle();
    chapter.style.takePlacementOf(chapter.content);
    chapter.style.colors = chapter.content.colors;
    return chapter;
}

companion::PageTextLayout hostilePageOf(const HostileChapter& chapter, const companion::ChapterPages& pages, size_t page,
    const companion::ReflowLayout& layout)
{
    const auto& text = chapter.extracted.text;
    auto [start, end] = pages.range(page);
    return companion::PageTextLayout(text.substr(start, end - start), layout.pageSize, chapter.style.forRange(start, end, text));
}

// The chapter's first page, cut as the reader cuts it when it opens there: laid out, with words
// on it; its byte range in the chapter.
std::pair<size_t, size_t> hostileFirstPage(const HostileChapter& chapter, const companion::ReflowLayout& layout)
{
    const auto pages = companion::paginateTextAsFarAs(chapter.extracted.text, layout, chapter.content, { 0 });
    EXPECT_GE(pages.count(), 1u);
    if (pages.count() == 0)
        return { 0, 0 };
    EXPECT_FALSE(hostilePageOf(chapter, pages, 0, layout).runs().empty());
    return pages.range(0);
}

TEST(HostileChapters, FirstPagesAreTheWholeCutsAndEveryPageFitsItsMargins)
{
    struct Case {
        Shape shape;
        size_t size;
        // Whether the pages' lines are those of the chapter set as one long column (no
        // boxes whose room over and under the text depends on the page's height).
        bool columnLines;
        // Whether every page's lines end above its foot. Not yet for a word of a joining
        // script running over a page's end: the page shapes it as ending there, and its
        // last letters, in their final forms, may take a line more than the cut gave them.
        bool fitsFoot = true;
    };
    // The words long enough to be shaped and placed in several pieces.
    const Case cases[] = {
        { Shape::Prose, 40'000, true },
        { Shape::NestedList, 300, false },
        { Shape::NestedBoxes, 300, false },
        // Past the depth elements are styled to.
        { Shape::NestedList, 1'200, false },
        { Shape::NestedBoxes, 1'200, false },
        { Shape::LongLatinWord, 30'000, true },
        { Shape::LongArabicWord, 30'000, false, false },
        { Shape::LongDevanagariWord, 30'000, false, false },
        { Shape::Tables, 60'000, false },
    };
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    for (const auto& testCase : cases) {
        SCOPED_TRACE(hostilechapters::nameOf(testCase.shape));
        const HostileChapter chapter = hostileChapterOf(testCase.shape, testCase.size, layout);
        const auto& text = chapter.extracted.text;
        const auto whole = companion::paginateText(text, layout, chapter.content);
        ASSERT_GT(whole.count(), 3u);
        const auto first = companion::paginateTextAsFarAs(text, layout, chapter.content, { 0 });
        EXPECT_FALSE(first.complete()) << "the first page needs no more than its first pages cut";
        ASSERT_GE(first.count(), 3u);
        for (size_t page = 0; page < first.count(); ++page)
            ASSERT_EQ(first.range(page), whole.range(page)) << "page " << page;
        const double left = layout.insets.left - 0.5, right = layout.pageSize.width - layout.insets.right + 0.5;
        const double foot = layout.pageSize.height - layout.insets.bottom + 0.5;
        for (size_t page : { size_t { 0 }, size_t { 1 }, whole.count() / 2, whole.count() - 1 }) {
            SCOPED_TRACE("page " + std::to_string(page));
            const auto laid = hostilePageOf(chapter, whole, page, layout);
            const auto runs = laid.runs();
            ASSERT_FALSE(runs.empty());
            for (const auto& run : runs) {
                EXPECT_GE(run.rect.minX(), left);
                EXPECT_LE(run.rect.maxX(), right);
                if (testCase.fitsFoot)
                    EXPECT_LE(run.rect.maxY(), foot);
            }
        }
        if (testCase.columnLines)
            companiontest::expectPagesHoldTheirLayoutsLines(text, whole, layout, chapter.style);
    }
}

// Markup no XML reader accepts is read as a browser reads it: an inline element never closed
// holds every word after it, a division never closed holds the next, and an element's
// attributes past the first ones are left out; the first page shows the chapter's start.
TEST(HostileChapters, TagSoupReadsAsABrowserReadsIt)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    {
        SCOPED_TRACE("unclosed inline");
        const HostileChapter chapter = hostileChapterOf(Shape::UnclosedInline, 300, layout);
        EXPECT_TRUE(chapter.extracted.readAsHtml);
        const auto& text = chapter.extracted.text;
        EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 300);
        // The last word lies inside every <b> and <i> before it.
        const size_t last = text.rfind('w');
        bool bold = false, italic = false;
        for (const auto& emphasis : chapter.extracted.emphasis) {
            if (emphasis.start <= last && last < emphasis.end) {
                bold = bold || emphasis.bold;
                italic = italic || emphasis.italic;
            }
        }
        EXPECT_TRUE(bold);
        EXPECT_TRUE(italic);
        EXPECT_EQ(hostileFirstPage(chapter, layout).first, 0u);
    }
    // Unclosed divisions nest, one in the last; each unclosed <p> closes the one before it, as
    // a browser's reader closes it. Either way each word is a line of its own.
    for (Shape shape : { Shape::UnclosedDivs, Shape::UnclosedParagraphs }) {
        SCOPED_TRACE(hostilechapters::nameOf(shape));
        const HostileChapter chapter = hostileChapterOf(shape, 300, layout);
        EXPECT_TRUE(chapter.extracted.readAsHtml);
        const auto& text = chapter.extracted.text;
        EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 300);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 299) << text.substr(0, 40);
        EXPECT_EQ(hostileFirstPage(chapter, layout).first, 0u);
    }
    {
        SCOPED_TRACE("unquoted attributes");
        const HostileChapter chapter = hostileChapterOf(Shape::ManyUnquotedAttributes, 200, layout);
        EXPECT_TRUE(chapter.extracted.readAsHtml);
        EXPECT_EQ(chapter.extracted.attributesLeftOut, 200u - companion::maxHtmlAttributes);
        EXPECT_NE(chapter.extracted.text.find("text"), std::string::npos);
        EXPECT_EQ(hostileFirstPage(chapter, layout).first, 0u);
    }
}

// The shapes that stall a reader by their sheet, at a small size from the generator the
// benchmark takes them from: what the first page shows is what a browser would.
TEST(HostileChapters, SheetsShowAsTheBookAsks)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    constexpr uint32_t red = 0xFF0000FFu, darkRed = 0xAA0000FFu, darkBlue = 0x0000AAFFu;
    // The colour the chapter's text has at `at` (0 for none).
    auto colourAt = [](const HostileChapter& chapter, size_t at) {
        uint32_t colour = 0;
        for (const auto& run : chapter.extracted.colors) {
            if (run.start <= at && at < run.end)
                colour = run.rgba;
        }
        return colour;
    };
    {
        SCOPED_TRACE("many rules");
        const HostileChapter chapter = hostileChapterOf(Shape::ManyRules, 60, layout);
        const auto [start, end] = hostileFirstPage(chapter, layout);
        const std::string& text = chapter.extracted.text;
        size_t lines = 0;
        for (size_t at = text.find("line", start); at != std::string::npos && at < end; at = text.find("line", at + 1)) {
            EXPECT_EQ(colourAt(chapter, at), red) << at;
            ++lines;
        }
        EXPECT_GT(lines, 5u);
    }
    {
        SCOPED_TRACE("nth-child rules");
        // Of the rules a paragraph's place passes, the last in the sheet wins: the one whose
        // step is its place, odd steps dark red and even ones dark blue.
        const HostileChapter chapter = hostileChapterOf(Shape::NthChildRules, 40, layout);
        const std::string& text = chapter.extracted.text;
        std::vector<size_t> starts { 0 };
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            starts.push_back(at + 1);
        ASSERT_EQ(starts.size(), 40u);
        for (size_t paragraph = 0; paragraph < starts.size(); ++paragraph)
            EXPECT_EQ(colourAt(chapter, starts[paragraph]), (paragraph + 1) % 2 ? darkRed : darkBlue) << paragraph;
        hostileFirstPage(chapter, layout);
    }
    {
        SCOPED_TRACE("drawing of rectangles");
        const HostileChapter chapter = hostileChapterOf(Shape::DrawingRects, 300, layout);
        ASSERT_EQ(chapter.extracted.pictures.size(), 1u);
        ASSERT_TRUE(chapter.extracted.pictures.front().drawing);
        const std::string& drawing = chapter.extracted.pictures.front().drawing->markup;
        // Every shape filled by its own rule, the first and the last alike: half red, half blue.
        size_t red = 0, blue = 0;
        for (size_t at = drawing.find("fill=\"#"); at != std::string::npos; at = drawing.find("fill=\"#", at + 1)) {
            const std::string value = drawing.substr(at + 7, drawing.find('"', at + 7) - (at + 7));
            red += value == "c33" || value == "cc3333";
            blue += value == "33c" || value == "3333cc";
        }
        EXPECT_EQ(red, 150u) << drawing.substr(0, 300);
        EXPECT_EQ(blue, 150u);
        const auto [start, end] = hostileFirstPage(chapter, layout);
        EXPECT_NE(chapter.extracted.text.substr(start, end - start).find("before"), std::string::npos);
    }
}

// The offsets a whole cut starts its pages at, folded into one number: a change that makes
// the cut quicker must leave every page where it was.
uint64_t pageStartsDigest(const companion::ChapterPages& pages)
{
    uint64_t digest = 14695981039346656037u;
    for (size_t page = 0; page < pages.count(); ++page) {
        digest = (digest ^ pages.range(page).first) * 1099511628211u;
    }
    return (digest ^ pages.count()) * 1099511628211u;
}

// Words in several looks and scripts, side by side: bold, italic and sized emphasis, small
// capitals, a heading, a styled first line, text without spaces, shaped letters and a word
// longer than a line.
std::string mixedChapter()
{
    std::string body;
    for (int paragraph = 0; paragraph < 120; ++paragraph) {
        if (paragraph % 25 == 0)
            body += "<h2>Section " + std::to_string(paragraph / 25) + " of the mixed chapter</h2>";
        body += "<p" + std::string(paragraph % 7 == 0 ? " class=\"first\"" : "") + ">The quick <b>brown</b> fox <i>jumps</i> over "
            + "<span style=\"font-size:1.4em\">the lazy</span> dog, <span class=\"sc\">small capitals</span> and "
            + "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94\xe5\x85\xad\xe4\xb8\x83 "
            + "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 "
            + std::string(paragraph % 11 == 0 ? 90 : 3, 'w') + " paragraph " + std::to_string(paragraph) + ".</p>";
    }
    return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>"
           ".sc{font-variant:small-caps} p.first::first-line{font-weight:bold;text-transform:uppercase}"
           "</style></head><body>"
        + body + "</body></html>";
}

// Arabic letters and digits taking turns with no space between (each letter a shaped stretch
// of its own, each digit a number inside right-to-left text) for pieces on end, then words of
// Arabic, Hebrew, Latin and numbers side by side.
std::string lettersAndDigitsChapter()
{
    std::string body = "<p>";
    for (int i = 0; i < 3000; ++i)
        body += "\u0628"
                "1";
    body += "</p><p>";
    for (int i = 0; i < 150; ++i)
        body += "\u0645\u0631\u062D\u0628\u0627 12:30 world \u0661\u0662\u0663 \u05E9\u05DC\u05D5\u05DD 1,000 \u0628"
                "2\u0628"
                "3x ";
    body += "</p>";
    return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>";
}

TEST(HostileChapters, WholeCutsKeepThePagesTheyCut)
{
    struct Case {
        const char* name;
        std::string document;
        // Recorded from the cut before it was made quicker: at the small page, the large.
        uint64_t digests[2];
    };
    const Case cases[] = {
        { "prose", hostilechapters::make(Shape::Prose, 40'000).document(), { 17032466696057704173u, 15876885788547183743u } },
        { "nested list", hostilechapters::make(Shape::NestedList, 300).document(), { 17785837553982222849u, 14616063045330512431u } },
        { "nested boxes", hostilechapters::make(Shape::NestedBoxes, 300).document(), { 5324045143314504451u, 9239381543560698668u } },
        { "Latin word", hostilechapters::make(Shape::LongLatinWord, 30'000).document(), { 11604252308362796639u, 16300340564742562401u } },
        { "Arabic word", hostilechapters::make(Shape::LongArabicWord, 30'000).document(), { 3851924181218116509u, 14056133482664148258u } },
        { "Devanagari word", hostilechapters::make(Shape::LongDevanagariWord, 30'000).document(), { 16949513825580562762u, 6879327028709925609u } },
        { "tables", hostilechapters::make(Shape::Tables, 60'000).document(), { 1213324210379721712u, 14078354580733758541u } },
        { "mixed", mixedChapter(), { 14903307987812416753u, 6934434654652347322u } },
        { "letters and digits taking turns", lettersAndDigitsChapter(), { 11030688630393526042u, 4095661150068963790u } },
    };
    const companion::ReflowLayout layouts[]
        = { companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 }), companion::reflowLayoutFor(3, 2, 2, 10, { 768, 1024 }) };
    for (size_t which = 0; which < 2; ++which) {
        const auto& layout = layouts[which];
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(testCase.name) + " at " + std::to_string(layout.fontSize));
            const auto extracted = companion::extractXhtmlText(testCase.document);
            const auto content = companiontest::chapterContentOf(extracted);
            const auto pages = companion::paginateText(extracted.text, layout, content);
            ASSERT_GT(pages.count(), 2u);
            EXPECT_EQ(pageStartsDigest(pages), testCase.digests[which]);
        }
    }
}

// Each page of letters and digits taking turns is set where it was before the word's stretches
// were found once a word: the same runs, shaped or not, at the same places, in reading order.
TEST(HostileChapters, LettersAndDigitsTakingTurnsKeepTheirPlaces)
{
    const companion::ReflowLayout layouts[]
        = { companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 }), companion::reflowLayoutFor(3, 2, 2, 10, { 768, 1024 }) };
    // Recorded from the layout before: at the small page, the large.
    const uint64_t digests[] = { 10364063492345662539u, 6847109813720849401u };
    HostileChapter chapter;
    chapter.extracted = companion::extractXhtmlText(lettersAndDigitsChapter());
    chapter.content = companiontest::chapterContentOf(chapter.extracted);
    for (size_t which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        const auto& layout = layouts[which];
        chapter.style = layout.textStyle();
        chapter.style.takePlacementOf(chapter.content);
        const auto pages = companion::paginateText(chapter.extracted.text, layout, chapter.content);
        uint64_t digest = 14695981039346656037u;
        auto fold = [&digest](uint64_t value) { digest = (digest ^ value) * 1099511628211u; };
        for (size_t page = 0; page < pages.count(); ++page) {
            const auto laid = hostilePageOf(chapter, pages, page, layout);
            const auto runs = laid.runs();
            for (const auto& run : runs) {
                fold(run.byteStart);
                fold(static_cast<uint64_t>(std::llround(run.rect.origin.x * 64)));
                fold(static_cast<uint64_t>(std::llround(run.rect.origin.y * 64)));
                fold(run.shaped ? 1 : 0);
            }
            if (page == 0) {
                // Right to left: along the text, each letter stands left of the digit before it.
                ASSERT_GT(runs.size(), 4u);
                EXPECT_TRUE(runs[0].shaped);
                for (size_t at = 1; at < 4; ++at)
                    EXPECT_LT(runs[at].rect.origin.x, runs[at - 1].rect.origin.x) << at;
            }
        }
        EXPECT_EQ(digest, digests[which]);
    }
}

// A whole cut given up (the reader closed) stops inside a paragraph of many pages, soon after
// it is asked to (the word is cut piece by piece): the pages cut so far are the whole cut's
// first ones, and it says it is not the whole.
TEST(HostileChapters, AWholeCutGivenUpStopsInsideALongParagraph)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto extracted = companion::extractXhtmlText(lettersAndDigitsChapter());
    const auto content = companiontest::chapterContentOf(extracted);
    const auto whole = companion::paginateText(extracted.text, layout, content);
    const size_t paragraphEnd = extracted.text.find('\n');
    ASSERT_GT(whole.pageHolding(paragraphEnd), 8u) << "the first paragraph runs over many pages";
    size_t asked = 0;
    const auto givenUp = companion::paginateText(extracted.text, layout, content, [&] { return ++asked > 2; });
    EXPECT_FALSE(givenUp.complete());
    ASSERT_GE(givenUp.count(), 1u);
    EXPECT_LT(givenUp.range(givenUp.count() - 1).second, paragraphEnd) << "stopped inside the paragraph";
    for (size_t page = 0; page < givenUp.count(); ++page)
        EXPECT_EQ(givenUp.range(page), whole.range(page)) << page;
    // Never given up: the whole cut.
    const auto kept = companion::paginateText(extracted.text, layout, content, [] { return false; });
    EXPECT_TRUE(kept.complete());
    EXPECT_EQ(kept.starts(), whole.starts());
}

TEST(HostileChapters, ADeepListShowsEachItemsMarkerFurtherIn)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const HostileChapter chapter = hostileChapterOf(Shape::NestedList, 400, layout);
    const auto pages = companion::paginateTextAsFarAs(chapter.extracted.text, layout, chapter.content, { 0 });
    const auto laid = hostilePageOf(chapter, pages, 0, layout);
    const auto markers = laid.listMarkers();
    ASSERT_GE(markers.size(), 5u);
    const auto& records = laid.style().listMarkers;
    double lastX = -1;
    for (size_t index = 0; index < markers.size(); ++index) {
        SCOPED_TRACE(index);
        // Every list starts at one; each sits in the item of the list round it, further in
        // until the boxes round the lines take the half of the column they may.
        EXPECT_EQ(records[markers[index].marker].value, 1);
        EXPECT_GE(markers[index].rect.minX(), lastX);
        EXPECT_LE(markers[index].rect.maxX(), layout.pageSize.width);
        lastX = markers[index].rect.minX();
    }
    EXPECT_GT(markers[4].rect.minX(), markers[0].rect.minX());
}

// Levels nested past the depth elements are styled to keep their text, each on its line in
// reading order, and make no box or list marker more than the levels above them do; those
// under it keep theirs. What is past it is still shown: a heading, its anchor, a picture.
TEST(HostileChapters, LevelsPastTheStyledDepthKeepTheirTextInReadingOrder)
{
    constexpr size_t styled = companion::XhtmlTextBuilder::maxStyledDepth;
    struct Case {
        Shape shape;
        const char* word;
        // Elements a level.
        size_t elements;
    };
    for (const Case& testCase : { Case { Shape::NestedList, "item", 2 }, Case { Shape::NestedBoxes, "box", 1 } }) {
        SCOPED_TRACE(hostilechapters::nameOf(testCase.shape));
        const size_t styledLevels = styled / testCase.elements;
        const auto atTheDepth = companion::extractXhtmlText(hostilechapters::make(testCase.shape, styledLevels).document());
        const auto past = companion::extractXhtmlText(hostilechapters::make(testCase.shape, 3 * styledLevels).document());
        std::string expected;
        for (size_t level = 1; level <= 3 * styledLevels; ++level)
            expected += (level > 1 ? "\n" : "") + std::string(testCase.word) + " " + std::to_string(level);
        EXPECT_EQ(past.text, expected);
        EXPECT_EQ(atTheDepth.text, expected.substr(0, atTheDepth.text.size()));
        const size_t ownRecords = testCase.shape == Shape::NestedList ? atTheDepth.listMarkers.size() : atTheDepth.boxes.size();
        EXPECT_EQ(ownRecords, styledLevels) << "every level at the depth or above keeps its own";
        EXPECT_EQ(past.listMarkers.size(), atTheDepth.listMarkers.size());
        EXPECT_EQ(past.boxes.size(), atTheDepth.boxes.size());
    }

    std::string body;
    for (size_t level = 0; level < styled + 40; ++level)
        body += "<div>";
    body += R"(<h2 id="deep">Deep heading</h2><p>After <img src="p.png" alt="a gull"/></p><ol><li>item</li></ol>)";
    for (size_t level = 0; level < styled + 40; ++level)
        body += "</div>";
    hostilechapters::Chapter chapter;
    chapter.body = body;
    const auto deep = companion::extractXhtmlText(chapter.document());
    EXPECT_EQ(deep.text, "Deep heading\nAfter " + std::string(companion::pictureCharacter) + "\nitem");
    ASSERT_EQ(deep.headings.size(), 1u);
    EXPECT_EQ(deep.headings[0].start, 0u);
    EXPECT_EQ(deep.headings[0].end, std::string("Deep heading").size());
    ASSERT_EQ(deep.anchors.size(), 1u);
    EXPECT_EQ(deep.anchors[0], (std::pair<std::string, size_t> { "deep", 0 }));
    ASSERT_EQ(deep.pictures.size(), 1u);
    EXPECT_EQ(deep.pictures[0].alt, "a gull");
    EXPECT_TRUE(deep.listMarkers.empty());
}

TEST(HostileChapters, AnEndlessArabicWordIsDrawnJoinedAcrossItsPieces)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const HostileChapter chapter = hostileChapterOf(Shape::LongArabicWord, 3 * companion::shapedPieceBytes, layout);
    const auto& text = chapter.extracted.text;
    const auto pages = companion::paginateText(text, layout, chapter.content);
    ASSERT_GT(pages.count(), 2u);
    // The page holding the first cut between pieces, and the first page.
    const size_t cut = companion::nextPieceCut(text, 0, 0);
    ASSERT_LT(cut, text.size());
    for (size_t page : { size_t { 0 }, pages.pageHolding(cut) }) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto laid = hostilePageOf(chapter, pages, page, layout);
        const auto [start, end] = pages.range(page);
        size_t shapedRuns = 0;
        for (const auto& run : laid.runs()) {
            if (!run.shaped)
                continue;
            ++shapedRuns;
            // Letters that join take their joined forms: the run is drawn in the glyphs
            // its letters take inside the word, not as letters standing alone.
            const std::string_view letters = std::string_view(text).substr(start + run.byteStart, run.byteEnd - run.byteStart);
            const auto shaped = companion::shapeStretch(*run.face, letters);
            ASSERT_TRUE(shaped);
            const auto alone = companion::shapeStretch(*run.face, letters.substr(0, 2));
            ASSERT_TRUE(alone);
            if (letters.size() > 4) {
                EXPECT_NE(shaped->glyphs.back().glyph, alone->glyphs.front().glyph)
                    << "the first letter in the word is not the letter alone";
            }
        }
        EXPECT_GT(shapedRuns, 0u);
    }
}

TEST(HostileChapters, TablesKeepTheirCellColoursOnTheFirstPage)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const HostileChapter chapter = hostileChapterOf(Shape::Tables, 40'000, layout);
    const auto pages = companion::paginateTextAsFarAs(chapter.extracted.text, layout, chapter.content, { 0 });
    const auto laid = hostilePageOf(chapter, pages, 0, layout);
    const auto rows = laid.tableRows();
    ASSERT_FALSE(rows.empty());
    size_t numbered = 0, headers = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.cellRecords.size(), 3u);
        if (row.cellRecords[0]->background == 0xCCDDEEFFu) {
            ++headers;
            continue;
        }
        EXPECT_EQ(row.cellRecords[0]->background, 0xFFDDCCFFu) << "td.x";
        EXPECT_EQ(row.cellRecords[1]->background, 0u);
        ++numbered;
    }
    EXPECT_GT(headers, 0u);
    EXPECT_GT(numbered, 2u);
}

// A page's style taken from the chapter's (forRange) by its index: the same records as
// walking every one of the chapter's, wherever the range falls.
TEST(HostileChapters, ARangesStyleHoldsTheRecordsLyingInIt)
{
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    for (Shape shape : { Shape::NestedBoxes, Shape::Tables, Shape::NestedList }) {
        SCOPED_TRACE(hostilechapters::nameOf(shape));
        const HostileChapter chapter = hostileChapterOf(shape, shape == Shape::Tables ? 6'000 : 60, layout);
        const auto& text = chapter.extracted.text;
        const companion::PageTextRanges ranges(chapter.style);
        // The same ranges read from the chapter's own records, not a style's copy of them.
        const companion::PageTextRanges fromChapter(chapter.content, chapter.content.tables.size(), chapter.style);
        for (size_t start = 0; start < text.size(); start += 37) {
            for (size_t length : { size_t { 1 }, size_t { 90 }, size_t { 700 } }) {
                const size_t end = std::min(text.size(), start + length);
                SCOPED_TRACE(std::to_string(start) + "-" + std::to_string(end));
                const auto style = ranges.forRange(start, end, text);
                const auto read = fromChapter.forRange(start, end, text);
                ASSERT_EQ(read.boxes, style.boxes);
                ASSERT_EQ(read.tables, style.tables);
                ASSERT_EQ(read.emphasis, style.emphasis);
                ASSERT_EQ(read.paragraphs, style.paragraphs);
                ASSERT_EQ(read.colors, style.colors);
                ASSERT_EQ(read.listMarkers, style.listMarkers);
                ASSERT_EQ(read.repeatedHeaders.size(), style.repeatedHeaders.size());
                std::vector<lectoro::EPUBBlockBox> boxes;
                for (const auto& box : chapter.style.boxes) {
                    if (box.end > start && box.start < end) {
                        boxes.push_back(box);
                        boxes.back().openAbove = box.openAbove || box.start < start;
                        boxes.back().openBelow = box.openBelow || box.end > end;
                        boxes.back().start = std::max(box.start, start) - start;
                        boxes.back().end = std::min(box.end, end) - start;
                    }
                }
                ASSERT_EQ(style.boxes, boxes);
                std::vector<lectoro::EPUBTableRow> rows;
                for (const auto& table : chapter.style.tables) {
                    for (auto row : table.rows) {
                        if (row.start < start || row.end > end)
                            continue;
                        row.start -= start;
                        row.end -= start;
                        for (auto& cell : row.cells) {
                            cell.start -= start;
                            cell.end -= start;
                        }
                        rows.push_back(row);
                    }
                }
                std::vector<lectoro::EPUBTableRow> kept;
                for (const auto& table : style.tables)
                    kept.insert(kept.end(), table.rows.begin(), table.rows.end());
                ASSERT_EQ(kept, rows);
                size_t markers = 0;
                for (const auto& marker : chapter.style.listMarkers)
                    markers += marker.start >= start && marker.start < end ? 1 : 0;
                ASSERT_EQ(style.listMarkers.size(), markers);
                size_t emphasis = 0;
                for (const auto& run : chapter.style.emphasis)
                    emphasis += run.start < end && run.end > start ? 1 : 0;
                ASSERT_EQ(style.emphasis.size(), emphasis);
            }
        }
    }
}

} // namespace
