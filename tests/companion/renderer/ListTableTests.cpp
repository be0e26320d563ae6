// Lists and tables in a flowing chapter: list items' markers (read beside the text, drawn by
// the page, never part of the text) in the layout, the pages cut and on the painted page, and
// tables painted and highlighted. Tables' rows, columns, headers and spans as laid out and
// cut: TableLayoutTests.cpp.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/ListTableFixtures.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using companiontest::grid;
using companiontest::longHeadedTable;
using companiontest::pagesHoldingTheirLayouts;
using companiontest::chapterContentOf;
using companiontest::expectPagesHoldTheirLayouts;
using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;
using MarkerStyle = lectoro::EPUBListMarkerStyle;

// The markers of a chapter as their text, in order ("•", "◦", "▪" for the shapes; "+" after
// an inside one).
std::vector<std::string> markersOf(const companion::XhtmlText& extracted)
{
    // Collects one string per marker in the extraction's order, so a test can compare a whole
    // chapter's markers against a short list of literals.
    std::vector<std::string> shown;
    for (const auto& marker : extracted.listMarkers) {
        std::string text = companion::listMarkerText(marker);
        // Only shape styles give no text: a Disc marker with value 3 writes "", as the style test
        // below expects. Any empty-text style other than Disc or Circle is shown as the square
        // "▪".
        if (text.empty())
            text = marker.style == MarkerStyle::Disc ? "•" : marker.style == MarkerStyle::Circle ? "◦" : "▪";
        // The trailing "+" stands for a marker placed inside the item's line. For example, a
        // square inside marker reads "▪+" and an inside decimal 1 reads "1.+".
        shown.push_back(text + (marker.inside ? "+" : ""));
    }
    return shown;
}

// Each case pairs list markup, and an optional head such as a style sheet, with the markers it
// should yield. The case also checks that the text is unchanged by lists and that every marker
// begins an item's line.
TEST(ListMarkers, ItemsAreNumberedAndMarkedAsABrowserDoesWithoutTouchingTheText)
{
    // The head is passed to xhtmlChapter beside the body, so rules in a <style> there reach the
    // markup. The markers field holds the texts markersOf should return, in order.
    struct Case {
        const char* name;
        std::string markup;
        std::string head;
        std::vector<std::string> markers;
    };
    const Case cases[] = {
        { "a ul's discs", "<ul><li>a</li><li>b</li></ul>", {}, { "•", "•" } },
        { "an ol's figures", "<ol><li>a</li><li>b</li><li>c</li></ol>", {}, { "1.", "2.", "3." } },
        { "start", R"(<ol start="5"><li>a</li><li>b</li></ol>)", {}, { "5.", "6." } },
        { "an item's value, the next going on from it", R"(<ol><li>a</li><li value="10">b</li><li>c</li></ol>)", {},
            { "1.", "10.", "11." } },
        { "reversed counts down from the number of items", R"(<ol reversed="reversed"><li>a</li><li>b</li><li>c</li></ol>)", {},
            { "3.", "2.", "1." } },
        { "reversed from a start", R"(<ol reversed="" start="10"><li>a</li><li>b</li></ol>)", {}, { "10.", "9." } },
        { "type attributes", R"(<ol type="a"><li>a</li><li>b</li></ol><ol type="I"><li>c</li><li>d</li></ol>)", {},
            { "a.", "b.", "I.", "II." } },
        { "nested lists: circles, then squares",
            "<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul><ol><li>d<ul><li>e</li></ul></li></ol>", {},
            { "•", "◦", "▪", "1.", "◦" } },
        { "list-style: none draws nothing", "<ol class=\"toc\"><li>a</li><li>b</li></ol>", "<style>.toc { list-style: none }</style>",
            {} },
        { "list-style-type from the sheet, inherited by the items",
            "<ol class=\"r\"><li>a</li><li>b</li><li>c</li><li>d</li></ol><ul><li class=\"al\">e</li></ul>",
            "<style>.r { list-style-type: upper-roman } li.al { list-style-type: lower-alpha }</style>",
            { "I.", "II.", "III.", "IV.", "a." } },
        { "counting systems by their names",
            R"(<ol style="list-style-type: lower-greek"><li>a</li><li>b</li></ol><ol style="list-style: armenian" start="3"><li>c</li></ol>)"
            R"(<ol style="list-style-type: hebrew"><li>d</li></ol><ol style="list-style-type: lower-latin" start="27"><li>e</li></ol>)"
            R"(<ol style="list-style-type: cjk-ideographic" start="11"><li>f</li></ol><ol style="list-style-type: decimal-leading-zero"><li>g</li></ol>)",
            {}, { "α.", "β.", "Գ.", "א.", "aa.", "十一、", "01." } },
        { "inside, by the shorthand and by the longhand",
            R"(<ul style="list-style: square inside"><li>a</li></ul><ol style="list-style-position: inside"><li>b</li></ol>)", {},
            { "▪+", "1.+" } },
        { "an item shown as a block is no item and counts not",
            R"(<ol><li style="display: block">a</li><li>b</li></ol>)", {}, { "1." } },
        { "an empty item shows no marker but counts", "<ol><li></li><li>b</li></ol>", {}, { "2." } },
        { "a hidden item counts and shows no marker", R"(<ol><li style="visibility: hidden">a</li><li>b</li></ol>)", {}, { "2." } },
        { "an item in a hidden list shows none unless visible again",
            R"(<ol style="visibility: hidden"><li>a</li><li style="visibility: visible">b</li></ol>)", {}, { "2." } },
        { "an item not shown counts not", R"(<ol><li>a</li><li style="display: none">x</li><li>b</li></ol>)", {}, { "1.", "2." } },
        { "a reversed list counts down from the items shown",
            R"(<ol reversed=""><li>a</li><li hidden="">x</li><li class="gone">y</li><li style="display: block">z</li><li>b</li></ol>)",
            "<style>.gone { display: none }</style>", { "2.", "1." } },
        { "an item opening with a list shows the inner list's marker", "<ol><li><ul><li>a</li></ul>b</li></ol>", {}, { "◦" } },
    };
    // Every case is independent. The trace names the failing case, since all of them share the
    // same assertions.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        EXPECT_EQ(markersOf(extracted), testCase.markers);
        // The text is the items' text alone, as before lists drew markers; each marker stands
        // at its item's first character.
        std::string plain = testCase.markup;
        // Opening tags are matched by prefix ("<ol"), so their attributes survive. For example,
        // <ol start="5"> becomes <div start="5">. "<ul" never matches inside "</ul>", so the two
        // replacements do not interfere.
        for (const char* tag : { "<ul", "</ul>", "<ol", "</ol>", "<li", "</li>" })
            plain = base::replaceAll(plain, tag, std::string(tag).back() == '>' ? "</div>" : "<div");
        // The texts are compared with the same head on both sides, so rules that hide or
        // re-display items act alike in the two extractions.
        EXPECT_EQ(extracted.text, companion::extractXhtmlText(xhtmlChapter(plain, testCase.head)).text);
        for (const auto& marker : extracted.listMarkers) {
            // A marker's start is a byte offset into the text and must point at a real character.
            ASSERT_LT(marker.start, extracted.text.size());
            // A marker sits at its item's first character, so that character is the text's first
            // or follows a newline.
            EXPECT_TRUE(marker.start == 0 || extracted.text[marker.start - 1] == '\n');
        }
    }
}

// Writes single numbers in each style through listMarkerText, including the edges where a system
// runs out and falls back to decimal with ".".
TEST(ListMarkers, NumbersAreWrittenInTheirStyle)
{
    // Each case gives a style, a value that may be zero, negative or out of the system's range,
    // and the exact text expected.
    struct Case {
        MarkerStyle style;
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        { MarkerStyle::Decimal, 12, "12." },
        { MarkerStyle::Decimal, -3, "-3." },
        { MarkerStyle::LowerAlpha, 1, "a." },
        { MarkerStyle::LowerAlpha, 28, "ab." },
        { MarkerStyle::UpperAlpha, 26, "Z." },
        { MarkerStyle::UpperAlpha, 0, "0." },
        { MarkerStyle::LowerRoman, 4, "iv." },
        { MarkerStyle::UpperRoman, 1994, "MCMXCIV." },
        { MarkerStyle::UpperRoman, 4000, "4000." },
        { MarkerStyle::Disc, 3, "" },
        { MarkerStyle::DecimalLeadingZero, 7, "07." },
        { MarkerStyle::DecimalLeadingZero, 123, "123." },
        { MarkerStyle::DecimalLeadingZero, -4, "-4." },
        { MarkerStyle::LowerGreek, 1, "α." },
        { MarkerStyle::LowerGreek, 24, "ω." },
        { MarkerStyle::LowerGreek, 25, "αα." },
        { MarkerStyle::LowerGreek, 0, "0." },
        { MarkerStyle::UpperArmenian, 1, "Ա." },
        { MarkerStyle::UpperArmenian, 1994, "ՌՋՂԴ." },
        { MarkerStyle::LowerArmenian, 9999, "քջղթ." },
        { MarkerStyle::UpperArmenian, 10000, "10000." },
        { MarkerStyle::Georgian, 19, "ით." },
        { MarkerStyle::Georgian, 19999, "ჵჰშჟთ." },
        { MarkerStyle::Georgian, 20000, "20000." },
        { MarkerStyle::Georgian, 0, "0." },
        // Hebrew: 15 is 9 + 6, a thousand takes a geresh.
        { MarkerStyle::Hebrew, 2, "ב." },
        { MarkerStyle::Hebrew, 15, "טו." },
        { MarkerStyle::Hebrew, 115, "קטו." },
        { MarkerStyle::Hebrew, 1001, "א׳א." },
        { MarkerStyle::Hebrew, 11000, "11000." },
        { MarkerStyle::CjkDecimal, 2024, "二〇二四、" },
        { MarkerStyle::CjkDecimal, -1, "-1." },
        { MarkerStyle::CjkIdeographic, 0, "零、" },
        { MarkerStyle::CjkIdeographic, 10, "十、" },
        { MarkerStyle::CjkIdeographic, 15, "十五、" },
        { MarkerStyle::CjkIdeographic, 110, "一百一十、" },
        { MarkerStyle::CjkIdeographic, 1001, "一千零一、" },
        { MarkerStyle::CjkIdeographic, 9999, "九千九百九十九、" },
        { MarkerStyle::CjkIdeographic, -30, "負三十、" },
        { MarkerStyle::CjkIdeographic, 10000, "10000." },
        { MarkerStyle::Hiragana, 1, "あ、" },
        { MarkerStyle::Hiragana, 49, "ああ、" },
        { MarkerStyle::Katakana, 48, "ン、" },
        { MarkerStyle::HiraganaIroha, 3, "は、" },
        { MarkerStyle::KatakanaIroha, 47, "ス、" },
        { MarkerStyle::ArabicIndic, 12, "١٢." },
        { MarkerStyle::Devanagari, -5, "-५." },
        { MarkerStyle::Persian, 30, "۳۰." },
        { MarkerStyle::Thai, 9, "๙." },
    };
    // The worked numbers hold. LowerAlpha 28 is 26 + 2, so "ab". UpperRoman 1994 is M CM XC IV.
    // LowerGreek's 24 letters end at ω, so 25 starts over as "αα".
    for (const auto& testCase : cases) {
        // A fresh marker with only style and value set, so the text depends on nothing else the
        // marker carries.
        lectoro::EPUBListMarker marker;
        marker.style = testCase.style;
        marker.value = testCase.value;
        // The value is streamed into the failure message because several cases share a style.
        EXPECT_EQ(companion::listMarkerText(marker), testCase.text) << testCase.value;
    }
}

// A chapter's lists laid out in the reader's style on a page of `size`.
companion::PageTextLayout listsLaidOut(const companion::XhtmlText& extracted, ui::Size size)
{
    // Zero margins, and the reader's text style with no headings, on a page exactly `size` large.
    // So the text column's edge is the page's own left edge.
    companion::PageTextStyle style = companion::reflowLayoutFor(0, 0, 0, 0, size).textStyle();
    // Only boxes and markers are copied. Without listMarkers the layout would place no markers,
    // and without boxes it would have no list indents.
    style.boxes = extracted.boxes;
    style.listMarkers = extracted.listMarkers;
    return companion::PageTextLayout(extracted.text, size, style);
}

TEST(ListMarkers, AnOutsideMarkerHangsInTheIndentAndAnInsideOneTakesRoomInTheLine)
{
    // A plain paragraph gives the unindented column edge. It is followed by an ordered list with
    // two outside markers and a bulleted list whose marker is inside.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        R"(<p>Before.</p><ol><li>First item</li><li>Second item</li></ol><ul style="list-style-position: inside"><li>Inside item</li></ul>)"));
    ASSERT_EQ(extracted.listMarkers.size(), 3u);
    // A 600-by-800 page, wide enough that each item fits on one line.
    const auto page = listsLaidOut(extracted, { 600, 800 });
    const auto markers = page.listMarkers();
    ASSERT_EQ(markers.size(), 3u);
    // Finds the run that begins exactly at the first byte of `words`. If no run does, it records a
    // failure and returns an empty rect, so the checks after it still run.
    auto runAt = [&](const char* words) {
        const size_t at = extracted.text.find(words);
        for (const auto& run : page.runs()) {
            if (run.byteStart == at)
                return run.rect;
        }
        ADD_FAILURE() << words;
        return ui::Rect {};
    };
    const ui::Rect before = runAt("Before."), first = runAt("First"), second = runAt("Second"), inside = runAt("Inside");
    // The items are indented by the list's 40 pixels; the outside markers hang in that room,
    // on their items' lines, right of the column's edge.
    EXPECT_NEAR(first.minX(), before.minX() + 40, 0.01);
    // The first two markers are the ordered list's outside ones, matched to the first and second
    // items.
    for (size_t index = 0; index < 2; ++index) {
        const ui::Rect& item = index == 0 ? first : second;
        // The same top edge keeps a marker on its item's first line.
        EXPECT_EQ(markers[index].rect.minY(), item.minY());
        // The marker ends before the item's words begin, so it hangs in the indent.
        EXPECT_LT(markers[index].rect.maxX(), item.minX());
        // It does not hang past the column's edge.
        EXPECT_GE(markers[index].rect.minX(), before.minX());
        // It also stays within 20 pixels of the item, so it is not pushed to the far side of the
        // indent.
        EXPECT_GT(markers[index].rect.maxX(), item.minX() - 20) << "beside its item";
    }
    // The inside marker stands where the line starts, the words after it.
    EXPECT_NEAR(markers[2].rect.minX(), before.minX() + 40, 0.01);
    // Its item's words are pushed right of it on the same line.
    EXPECT_GT(inside.minX(), markers[2].rect.maxX());
    // No marker is a word: the layout's words are the text's.
    EXPECT_EQ(page.wordCount(), 7u);

    // A list read right to left is indented from the right, its markers there.
    auto rightToLeft = companion::extractXhtmlText(xhtmlChapter("<p>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</p><ol dir=\"rtl\"><li>\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D</li></ol>"));
    // The same 600-by-800 page for the right-to-left chapter.
    const auto rtlPage = listsLaidOut(rightToLeft, { 600, 800 });
    ASSERT_EQ(rtlPage.listMarkers().size(), 1u);
    const auto runs = rtlPage.runs();
    ASSERT_FALSE(runs.empty());
    // These hold the rightmost edge seen among the list item's runs and among the paragraph's
    // runs.
    double itemRight = 0, paragraphRight = 0;
    // A run belongs to the item when it starts at or after the marker's byte. Each group keeps its
    // own largest right edge.
    for (const auto& run : runs)
        (run.byteStart >= rightToLeft.listMarkers.front().start ? itemRight : paragraphRight) = std::max(
            run.byteStart >= rightToLeft.listMarkers.front().start ? itemRight : paragraphRight, run.rect.maxX());
    // The item's right edge lies 40 pixels inside the paragraph's: the list's indent, taken from
    // the right.
    EXPECT_NEAR(itemRight, paragraphRight - 40, 0.5);
    // The marker stands right of its item's words, in the indent.
    EXPECT_GT(rtlPage.listMarkers().front().rect.minX(), itemRight);
    // Half a pixel of slack allows for rounding at the column's right edge.
    EXPECT_LE(rtlPage.listMarkers().front().rect.maxX(), paragraphRight + 0.5);
}

TEST(ListMarkers, AWideMarkerStandsApartFromItsItemAndOnTheScreen)
{
    // Long numbers in the counting systems whose figures are wide, on a phone, either way.
    for (const char* direction : { "", " dir=\"rtl\"" }) {
        // Start 1234 makes every marker a long number in each of these systems, on a 390-wide
        // page.
        for (const char* type : { "cjk-ideographic", "hiragana", "katakana", "cjk-decimal", "upper-roman" }) {
            SCOPED_TRACE(std::string(type) + direction);
            // The right-to-left item is four characters, so the four-unit range below covers it.
            const std::string item = *direction ? "\u05E2\u05D5\u05DC\u05DD" : "item";
            auto extracted = companion::extractXhtmlText(xhtmlChapter(std::string("<ol") + direction + " start=\"1234\" style=\"list-style-type: "
                + type + "\"><li>" + item + "</li><li>" + item + "</li><li>" + item + "</li></ol>"));
            // Three items, so three markers: 1234 and the two after it.
            ASSERT_EQ(extracted.listMarkers.size(), 3u);
            const auto page = listsLaidOut(extracted, { 390, 700 });
            const auto markers = page.listMarkers();
            ASSERT_EQ(markers.size(), 3u);
            for (size_t index = 0; index < markers.size(); ++index) {
                const auto& marker = markers[index];
                // The marker's start is a byte offset, but rectForRange takes UTF-16 units. The
                // prefix is therefore measured in units first.
                const size_t byte = extracted.listMarkers[index].start;
                const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(extracted.text).substr(0, byte)));
                // The rect of the item's first unit, where its words begin.
                const ui::Rect item = page.rectForRange({ start, start + 1 });
                // The marker must stay on the 390-wide page however wide its figures are.
                EXPECT_GE(marker.rect.minX(), 0);
                EXPECT_LE(marker.rect.maxX(), 390);
                // Read right to left, the marker must stand right of the whole four-unit item.
                // Read left to right, it must end before the item's first character.
                if (*direction)
                    EXPECT_GE(marker.rect.minX(), page.rectForRange({ start, start + 4 }).maxX()) << index;
                else
                    EXPECT_LE(marker.rect.maxX(), item.minX()) << index;
                // Drawn no smaller than it must be to fit: a short one at the item's size.
                EXPECT_LE(marker.face->pointSize(), page.style().fontSize);
            }
        }
    }
}

// A long inside ordered list and a bulleted list with nested items, cut into pages on a small
// screen. Every cut must hold exactly what its layout sets.
TEST(ListMarkers, PagesCutHoldTheLinesOfLongListsTheirLayoutsSet)
{
    // Inside markers take room in the lines, so they change where lines wrap and where pages must
    // be cut.
    std::string body = R"(<ol style="list-style-position: inside">)";
    for (int item = 0; item < 60; ++item)
        body += "<li>An item of the list whose words wrap over a line or two of the narrow page here</li>";
    body += "</ol><ul>";
    // Each of the 40 outer items holds one nested item, giving 80 bullets. With the 60 numbered
    // items that makes 140 markers.
    for (int item = 0; item < 40; ++item)
        body += "<li>A bulleted item<ul><li>with one inside it</li></ul></li>";
    body += "</ul>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.listMarkers.size(), 140u);
    // A 360-by-640 page with zero margins, the same shape expectPagesHoldTheirLayouts checks
    // against.
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 360, 640 });
    const auto content = chapterContentOf(extracted);
    auto pages = companion::paginateText(extracted.text, layout, content);
    // More than five pages, so the checks cover many cuts, some of them inside each list.
    EXPECT_GT(pages.count(), 5u);
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
}

// A delegate that adds nothing. It only gives the renderer an owner to point at.
class ListOwner : public lectoro::RendererViewControllerDelegate {};

// Writes a one-chapter book holding `body` into the folder and opens it on screen. The renderer is
// handed only a weak pointer, so callers keep the owner alive in a shared_ptr.
std::shared_ptr<companion::BookRenderer> openChapter(const TemporaryFolder& folder,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> owner, const std::string& body)
{
    // One item in the manifest, with the spine listing just that item.
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(body) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    return companiontest::openOnScreen(folder.path(), std::move(owner));
}

using RGB = std::array<int, 3>;

// The darkest pixel of a rectangle of the painted page.
RGB darkestIn(const companiontest::PaintedSurface& surface, const ui::Rect& rect)
{
    // The surface's pixel rows are `stride` bytes apart, which may exceed four bytes times the
    // width.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Starts from white, so a rect with no pixels in it reports white.
    RGB darkest { 255, 255, 255 };
    // Edges are truncated to whole pixels, so fractional rects lose their partial pixels.
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            // Four bytes per pixel.
            const unsigned char* bytes = data + y * stride + x * 4;
            // Darkness is judged by the sum of the three colour bytes. The alpha byte is ignored.
            if (bytes[0] + bytes[1] + bytes[2] < darkest[0] + darkest[1] + darkest[2])
                darkest = { bytes[2], bytes[1], bytes[0] };
        }
    }
    return darkest;
}

TEST(ListMarkers, ThePagePaintsEachMarkerBesideItsItem)
{
    // The folder holds the written book for the renderer to open.
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    // A disc list, an ordered list starting at 7 and a list drawing no markers. So only two
    // markers are expected.
    auto renderer = openChapter(folder, owner,
        R"(<ul><li>Disc item</li></ul><ol start="7"><li>Seventh item</li></ol><ul style="list-style: none"><li>Bare item</li></ul>)");
    // The layout of page 0, which here holds all three short lists.
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    const auto markers = layout.listMarkers();
    // The list-style: none list adds no marker to the layout.
    ASSERT_EQ(markers.size(), 2u);
    auto surface = companiontest::paintedPage(*renderer, 0);
    for (const auto& marker : markers) {
        // Sums under 200 of a possible 765 mean the marker's rect holds dark ink.
        const RGB ink = darkestIn(surface, marker.rect);
        EXPECT_LT(ink[0] + ink[1] + ink[2], 200) << "painted at " << marker.rect.minX() << "," << marker.rect.minY();
    }
    // Nothing in the indent of the list drawing none.
    const std::string& text = layout.text();
    // The text is ASCII here, so byte offsets equal UTF-16 units and can be passed to rectForRange
    // directly.
    const size_t bare = text.find("Bare");
    const ui::Rect bareRect = layout.rectForRange({ static_cast<int64_t>(bare), static_cast<int64_t>(bare + 4) });
    // A strip 28 pixels wide, starting 30 pixels left of the bare item and as tall as its line:
    // where an outside marker would hang.
    const RGB empty = darkestIn(surface, { { bareRect.minX() - 30, bareRect.minY() }, { 28, bareRect.size.height } });
    // Sums over 700 mean the strip stays near white.
    EXPECT_GT(empty[0] + empty[1] + empty[2], 700);
    // The selection and search see the items' words only.
    EXPECT_EQ(text.find("7"), std::string::npos);
}

// A column of figures under a bold heading, beside a column of notes longer than the page is
// wide (so the figures' column takes only its least), keeps every figure
// whole in the reader's faces: its width is its widest figure as the body sets it as well as
// bold (a face may draw its bold figures narrower), and figures all guessed alike are measured
// for the widest.
TEST(Tables, AColumnOfFiguresKeepsEachFigureWhole)
{
    // Figures 1100 to 1130 make 31 rows, each figure four digits, beside notes long enough to need
    // more than the page's width.
    std::string rows;
    for (int row = 1100; row <= 1130; ++row)
        rows += "<tr><td>" + std::to_string(row)
            + "</td><td>A longer note for the row, whose words wrap over two or three lines of its cell, and then"
              " a few more words so that the column asks for more room than the page has</td></tr>";
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    // The <thead> holds the bold "Row" heading, so the figures' column is measured against both
    // the body's face and the bold face.
    auto renderer = openChapter(folder, owner, R"(<table border="1"><thead><tr><th>Row</th><th>Note</th></tr></thead><tbody>)" + rows + "</tbody></table>");
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    // Counts the whole figures found on the first page.
    size_t figures = 0;
    for (const auto& run : layout.runs()) {
        const std::string word = layout.text().substr(run.byteStart, run.byteEnd - run.byteStart);
        // Only runs made of digits alone are taken as figures. Note words and the heading are
        // skipped.
        if (word.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ++figures;
        // A figure broken across lines would leave runs shorter than four digits.
        EXPECT_EQ(word.size(), 4u) << "a figure broken: " << word;
    }
    // Enough figures must be checked for the test to mean something.
    EXPECT_GT(figures, 5u);
}

TEST(Tables, AHighlightAcrossTwoCellsLandsOnBoth)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    auto renderer = openChapter(folder, owner,
        R"(<table border="1"><tr><td>Left cell words</td><td>Right cell words</td></tr><tr><td>Under</td><td>it</td></tr></table>)");
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    const std::string& text = layout.text();
    // Converts a byte offset in the page's text to the UTF-16 units that ranges take.
    const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    // The range runs from "cell words" in the left cell to the end of "Right cell", the 10 bytes
    // after its start. So it ends inside the right cell.
    const size_t from = text.find("cell words"), to = text.find("Right cell") + 10;
    const companion::TextRange range { units(from), units(to) };
    // Expects one rect per cell, even though the range crosses a cell boundary on the same row.
    const auto lines = layout.lineRectsForRange(range);
    ASSERT_EQ(lines.size(), 2u) << "one mark in each cell";
    // Both marks sit on the first row, side by side.
    EXPECT_EQ(lines[0].minY(), lines[1].minY());
    EXPECT_LT(lines[0].maxX(), lines[1].minX());
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    // The highlight's indices are offset by the page's first unit, while the layout's range counts
    // from the page's start.
    highlight->startIndex = shown->unitStart + range.start;
    highlight->endIndex = shown->unitStart + range.end;
    highlight->backgroundColor = "#00FF00";
    renderer->drawHighlights({ highlight }, 0);
    for (const auto& line : lines) {
        // Samples one pixel inside each mark's top-left corner.
        const RGB under = companiontest::paintedAt(*renderer, 0, { line.minX() + 1, line.minY() + 1 });
        // Green must beat red by more than 60 under each mark, so the highlight is painted in both
        // cells.
        EXPECT_GT(under[1], under[0] + 60) << "green under " << line.minX();
    }
    // The grid's line between the cells is drawn.
    const auto rows = layout.tableRows();
    ASSERT_EQ(rows.size(), 2u);
    // The second row's right cell. Its left edge is the grid line between the cells.
    const ui::Rect between = rows[1].cells[1];
    // Sampled at that edge, halfway down the cell.
    const RGB edge = companiontest::paintedAt(*renderer, 0, { between.minX(), between.midY() });
    // Sums under 300 mean the line is drawn dark.
    EXPECT_LT(edge[0] + edge[1] + edge[2], 300);
}

TEST(Tables, ARepeatedHeaderIsPaintedButNeitherFoundNorSelected)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    // A table of 120 rows spans several pages, so later pages repeat the header.
    auto renderer = openChapter(folder, owner, longHeadedTable(120));
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    // Runs the pending work of the swipe before the shown page is read.
    base::RunLoop::main().runUntilIdle();
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    // The second page carries exactly one copy of the table's header.
    ASSERT_EQ(layout.repeatedHeaders().size(), 1u);
    const auto& header = *layout.repeatedHeaders().front();
    // The first seven units of the copy: its first heading word, "Harbour".
    const auto word = header.rectForRange({ 0, 7 });
    // Ink where the header's word is drawn: the grid's line above it and the word itself.
    const RGB ink = darkestIn(companiontest::paintedPage(*renderer, 0), word);
    // Dark ink shows the copy is painted even though it is not part of the text.
    EXPECT_LT(ink[0] + ink[1] + ink[2], 200);
    // A touch on it selects the page's own words, never the copy's.
    auto touched = layout.rangeBetweenPoints(word.center(), word.center());
    ASSERT_TRUE(touched);
    // Whatever that range selects, it does not include the header's word.
    EXPECT_EQ(layout.substring(*touched).find("Harbour"), std::string::npos);
    // The copy is absent from the page's text, so search on this page cannot find it.
    EXPECT_EQ(layout.text().find("Harbour"), std::string::npos);
}

} // namespace
