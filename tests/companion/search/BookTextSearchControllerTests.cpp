/*
 * Tests the book-wide text search through BookTextSearchController. Each test builds a controller
 * over a sample book or a hand-made EPUB book. It then asks for hits by batch offset, by page, or
 * as the next or previous page from a start page, and checks the returned TextSearchResult
 * records. Results are compared by page index, by the hit text cut from its snippet, by text
 * offsets and, where it matters, by pointer identity, which shows the controller hands back the
 * same record objects across calls. Other tests cover lifetime (the controller holds its book, and
 * chapters go with it), excerpts cut only when read, and record setters that touch only their own
 * record.
 */
#include "companion/search/BookTextSearchController.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/SampleBooks.h"
#include "companion/books/XhtmlText.h"

#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

using namespace lectoro;
using companion::BookTextSearchController;

namespace {

using companiontest::loadSample;

// Reduces hits to their page indexes, in the order returned, so a whole answer compares against
// one list. A page with two hits shows twice.
std::vector<std::string> pagesOf(const std::vector<std::shared_ptr<TextSearchResult>>& results)
{
    std::vector<std::string> pages;
    for (const auto& result : results)
        pages.push_back(result->pageIndex());
    return pages;
}

// hitRange counts UTF-16 units of the snippet, hence utf16Substring rather than a byte substr. The
// result is the text as found, with its own case and accents.
std::string hitText(const TextSearchResult& result)
{
    return base::utf16Substring(result.searchResultAttributedString().string(), result.hitRange());
}

} // namespace

TEST(BookTextSearch, MatchingIgnoresCaseDiacriticsAndSpacing)
{
    BookTextSearchController search(loadSample("sample-pagebook"), "");
    ASSERT_TRUE(search.isSearchResultAvailable());
    struct Case {
        const char* word;
        std::vector<std::string> pages;
        const char* found;
    };
    // Each case gives the expected pages in reading order and the first hit's text. "CAFE" finding
    // "café" shows case and diacritics fold, and "warm   AIR" finding "Warm air" shows that runs
    // of spaces collapse. Empty and all-space words find nothing.
    const Case cases[] = {
        { "CAFE", { "104" }, "café" },
        { "café", { "104" }, "café" },
        { "naive", { "106" }, "naïve" },
        { "warm   AIR", { "103" }, "Warm air" },
        { "the sea", { "101", "102", "110", "111" }, "the Sea" },
        { "no such word", {}, "" },
        { "", {}, "" },
        { "   ", {}, "" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.word);
        auto results = search.getSearchResultForText(entry.word, 0, 100);
        EXPECT_EQ(pagesOf(results), entry.pages);
        if (!results.empty()) {
            EXPECT_EQ(hitText(*results[0]), entry.found);
            // searchedWord keeps the word as typed, not folded: "CAFE" stays "CAFE".
            EXPECT_EQ(results[0]->searchedWord(), std::optional<std::string>(entry.word));
        }
    }
}

TEST(BookTextSearch, BatchesPageThroughEveryHitInReadingOrder)
{
    BookTextSearchController search(loadSample("sample-pagebook"), "water");
    auto all = search.getSearchResultForText("water", 0, 1000);
    // Nine hits. Page 111 appears twice because it holds two.
    ASSERT_EQ(pagesOf(all), (std::vector<std::string> { "101", "102", "103", "104", "109", "110", "111", "111", "112" }));
    std::vector<std::shared_ptr<TextSearchResult>> paged;
    // Offsets 0, 3 and 6 each return three of the nine hits; offset 9 returns an empty batch,
    // which ends the loop.
    for (int64_t offset = 0;; offset += 3) {
        auto batch = search.getSearchResultForText("water", offset, 3);
        if (batch.empty())
            break;
        EXPECT_LE(batch.size(), 3u);
        paged.insert(paged.end(), batch.begin(), batch.end());
    }
    // This compares shared_ptrs, so the batches must be the very objects of the single large
    // request, not equal copies.
    EXPECT_EQ(paged, all) << "the same objects, in the same order";
    // An offset equal to the hit count, a negative offset and a zero count all give nothing.
    EXPECT_TRUE(search.getSearchResultForText("water", 9, 3).empty());
    EXPECT_TRUE(search.getSearchResultForText("water", -1, 3).empty());
    EXPECT_TRUE(search.getSearchResultForText("water", 0, 0).empty());
    // A count of INT64_MAX from offset 6 must not overflow and yields the last three hits.
    EXPECT_EQ(search.getSearchResultForText("water", 6, INT64_MAX).size(), 3u);

    // all[5] is the sixth hit, on page 110, whose display number "8" is checked apart from its
    // page index.
    const auto& hit = *all[5];
    EXPECT_EQ(hit.displayNumber(), "8");
    EXPECT_EQ(hit.pageNumber, 110);
    EXPECT_EQ(hit.href(), "assets/pages/page-110.png");
    EXPECT_EQ(hitText(hit), "water");
    const std::string& snippet = hit.searchResultAttributedString().string();
    EXPECT_EQ(snippet.find('\n'), std::string::npos);
    // The snippet is one line, at most snippetContext UTF-16 units each side of the hit plus the
    // five of "water".
    EXPECT_LE(base::utf16Length(snippet), 2 * BookTextSearchController::snippetContext + 5);
    EXPECT_NE(snippet.find("Sea water is salty"), std::string::npos);
}

TEST(BookTextSearch, NextAndPreviousStepBetweenPagesWithHits)
{
    BookTextSearchController search(loadSample("sample-pagebook"), "rain");
    struct Case {
        const char* from;
        std::vector<std::string> next;
        std::vector<std::string> previous;
    };
    // Next and previous answer the hits of the nearest page with hits after or before the start,
    // never the start page itself. 108 holds no hit yet still steps both ways, 109 has no next,
    // and an unknown page "999" has neither.
    const Case cases[] = {
        { "101", { "102" }, {} },
        { "104", { "105" }, { "102" } },
        { "107", { "109" }, { "106" } },
        { "108", { "109" }, { "107" } },
        { "109", {}, { "107" } },
        { "112", {}, { "109" } },
        { "999", {}, {} },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.from);
        EXPECT_EQ(pagesOf(search.getNextSearchResultForText("rain", entry.from, std::nullopt)), entry.next);
        EXPECT_EQ(pagesOf(search.getPreviousSearchResultForText("rain", entry.from, std::nullopt)), entry.previous);
    }
    // The two "drops" hits on page 103 come in offset order.
    auto onPage = search.getSearchResultForTextWithPageNo("drops", "103", std::nullopt);
    ASSERT_EQ(onPage.size(), 2u);
    EXPECT_LT(onPage[0]->textOffset, onPage[1]->textOffset);
    auto previous = search.getPreviousSearchResultForText("drops", "104", std::nullopt);
    ASSERT_EQ(previous.size(), 2u);
    // Going back from 104 yields both hits on 103, and previous[0] is the very record onPage[1],
    // so a previous answer starts from the earlier page's last hit.
    EXPECT_EQ(previous[0].get(), onPage[1].get()) << "the previous hit is the last one of the earlier page";
}

TEST(BookTextSearch, SnippetsCarryTheFontAndABoldHit)
{
    BookTextSearchController search(loadSample("sample-pagebook"), "river");
    // Given a font, the snippet carries it: plain text at weight 400, the hit at 700.
    ui::Font font("Georgia", 14);
    auto results = search.getSearchResultForTextWithPageNo("river", "107", font);
    ASSERT_EQ(results.size(), 1u);
    const auto& snippet = results[0]->searchResultAttributedString();
    auto plain = snippet.attributesAt(0);
    ASSERT_TRUE(plain.font);
    EXPECT_EQ(plain.font->name, "Georgia");
    EXPECT_EQ(plain.font->weight, 400);
    auto hit = snippet.attributesAt(results[0]->hitRange().location);
    ASSERT_TRUE(hit.font);
    EXPECT_EQ(hit.font->weight, 700);
    // The same page and font asked again return the same record, not a new one.
    EXPECT_EQ(search.getSearchResultForTextWithPageNo("river", "107", font)[0].get(), results[0].get());
}

// For an EPUB, pageIndex and href are the chapter file, while displayNumber is the printed page.
TEST(BookTextSearch, EpubHitsNameTheirChapterAndPrintedPage)
{
    BookTextSearchController search(loadSample("sample-reflowable-epub"), "keeper");
    auto results = search.getSearchResultForText("KEEPER", 0, 50);
    ASSERT_GE(results.size(), 4u);
    EXPECT_EQ(results[0]->pageIndex(), "text/chapter-1.xhtml");
    EXPECT_EQ(results[0]->href(), "text/chapter-1.xhtml");
    EXPECT_EQ(results[0]->displayNumber(), "1");
    auto calm = search.getSearchResultForText("likes calm days", 0, 5);
    ASSERT_EQ(calm.size(), 1u);
    EXPECT_EQ(calm[0]->displayNumber(), "2");

    EXPECT_EQ(pagesOf(search.getNextSearchResultForText("keeper", "text/chapter-1.xhtml", std::nullopt)),
        (std::vector<std::string> { "text/chapter-2.xhtml" }));
    // A printed page number is accepted as the start too; from "1" the next hits are chapter 3's
    // two.
    EXPECT_EQ(pagesOf(search.getNextSearchResultForText("keeper", "1", std::nullopt)),
        (std::vector<std::string> { "text/chapter-3.xhtml", "text/chapter-3.xhtml" }));
    // A start with a "#page4" fragment after the chapter file still finds chapter 2's single hit.
    EXPECT_EQ(search.getSearchResultForTextWithPageNo("keeper", "text/chapter-2.xhtml#page4", std::nullopt).size(), 1u);

    // In the fixed-layout sample, the first hit's display number is the word "Cover", not a
    // number.
    BookTextSearchController fixed(loadSample("sample-fixed-epub"), "shells");
    auto shells = fixed.getSearchResultForText("shells", 0, 50);
    ASSERT_FALSE(shells.empty());
    EXPECT_EQ(shells.front()->displayNumber(), "Cover");
    EXPECT_EQ(shells.back()->displayNumber(), "3");
}

// The chapters a search read are the book's: once the book and its searches are let go, so
// are they, with the text the search folded (kept by anything else, a closed book's chapters
// stayed resident beside the next book read).
TEST(BookTextSearch, ABookLetGoLetsGoOfTheChaptersItsSearchRead)
{
    // The book and its first chapter are then held only weakly, so their expiry shows nothing else
    // keeps them.
    auto book = loadSample<EPUBBookVO>("sample-reflowable-epub");
    ASSERT_TRUE(book);
    ASSERT_FALSE(book->chapters.empty());
    std::weak_ptr<const EPUBChapterVO> chapter = book->chapters.front();
    std::weak_ptr<LectoroBookVO> held = book;
    {
        BookTextSearchController search(book, "keeper");
        ASSERT_FALSE(search.getSearchResultForText("keeper", 0, 50).empty());
        ASSERT_TRUE(book->chapters.front()->isContentLoaded());
    }
    // Searched again, by a search made after the first is gone, while the book lives.
    auto again = std::make_unique<BookTextSearchController>(book, "keeper");
    EXPECT_FALSE(again->getSearchResultForText("keeper", 0, 50).empty());
    book.reset();
    // The book survives its last outside reference because the controller holds it.
    EXPECT_FALSE(held.expired()) << "the search holds its book";
    again.reset();
    EXPECT_TRUE(held.expired());
    // The chapters expire with the book, so nothing the searches built still holds them.
    EXPECT_TRUE(chapter.expired());
}

TEST(BookTextSearch, WithoutABookThereIsNothingToSearch)
{
    // A null book gives an unavailable search whose every query is empty.
    BookTextSearchController search(nullptr, "water");
    EXPECT_FALSE(search.isSearchResultAvailable());
    EXPECT_TRUE(search.getSearchResultForText("water", 0, 10).empty());
    EXPECT_TRUE(search.getNextSearchResultForText("water", "1", std::nullopt).empty());
}

TEST(BookTextSearch, LongBookComesInBatchesWithoutRepeats)
{
    auto book = loadSample("sample-long-epub");
    BookTextSearchController search(book, "water");
    auto first = search.getSearchResultForText("water", 0, 50);
    auto second = search.getSearchResultForText("water", 50, 50);
    ASSERT_EQ(first.size(), 50u);
    ASSERT_EQ(second.size(), 50u);

    // Reading order, no hit twice: (chapter, offset) rises strictly across both batches.
    std::vector<std::shared_ptr<TextSearchResult>> all = first;
    all.insert(all.end(), second.begin(), second.end());
    for (size_t index = 1; index < all.size(); ++index) {
        // Pairs compare chapter first, then offset, so a strict rise means reading order with no
        // hit repeated across the batch boundary.
        auto previous = std::make_pair(all[index - 1]->pageNumber, all[index - 1]->textOffset);
        auto current = std::make_pair(all[index]->pageNumber, all[index]->textOffset);
        EXPECT_LT(previous, current) << "hit " << index;
    }
    // Each hit says where it is: chapter file and index, title, snippet and ranges.
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    for (const auto& hit : all) {
        auto chapter = epub->chapterAtIndex(hit->pageNumber);
        ASSERT_TRUE(chapter);
        EXPECT_EQ(hit->href(), chapter->href);
        EXPECT_EQ(hit->pageIndex(), chapter->href);
        EXPECT_EQ(hit->chapterTitle(), chapter->title);
        // textOffset and textLength index bytes of the chapter's text, whereas hitText works in
        // UTF-16 units of the snippet.
        EXPECT_EQ(base::lowercase(chapter->content()->text.substr(hit->textOffset, hit->textLength)), "water");
        EXPECT_EQ(base::lowercase(hitText(*hit)), "water");
    }
    // A new search from an offset answers the same hits as the one that walked there.
    BookTextSearchController fresh(book, "water");
    // A new controller starting at offset 50 must answer the hits the first controller reached by
    // walking there.
    auto skipped = fresh.getSearchResultForText("water", 50, 50);
    ASSERT_EQ(skipped.size(), 50u);
    for (size_t index = 0; index < 50; ++index)
        EXPECT_EQ(skipped[index]->textOffset, second[index]->textOffset);
    // An offset far past the last hit gives an empty batch.
    EXPECT_TRUE(search.getSearchResultForText("water", 100000, 50).empty());
}

TEST(BookTextSearch, CaseInsensitiveSearchFindsEveryCapitalisation)
{
    auto book = loadSample("sample-long-epub");
    BookTextSearchController search(book, "water");
    std::set<std::string> forms;
    for (int64_t offset = 0;; offset += 50) {
        auto batch = search.getSearchResultForText("water", offset, 50);
        for (const auto& hit : batch)
            forms.insert(hitText(*hit));
        // A short batch ends the walk; if the count is a multiple of 50, one extra empty batch is
        // fetched first.
        if (batch.size() < 50)
            break;
    }
    EXPECT_TRUE(forms.count("water"));
    EXPECT_TRUE(forms.count("Water"));
    EXPECT_TRUE(forms.count("WATER"));
    // The upper-case word finds the same hits.
    auto lower = search.getSearchResultForText("water", 0, 5);
    auto upper = search.getSearchResultForText("WATER", 0, 5);
    ASSERT_EQ(upper.size(), lower.size());
    for (size_t index = 0; index < lower.size(); ++index)
        EXPECT_EQ(upper[index]->textOffset, lower[index]->textOffset);
}

TEST(BookTextSearch, NextAndPreviousPagesReachPastUnscannedChapters)
{
    auto book = loadSample("sample-long-epub");
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    BookTextSearchController search(book, "harbour");
    // Straight to the last chapter, then back one: nothing scanned first.
    const auto& lastHref = epub->chapters.back()->href;
    // With nothing scanned before, the previous hit from the last chapter must be found in the
    // chapter just before it.
    auto previous = search.getPreviousSearchResultForText("harbour", lastHref, std::nullopt);
    ASSERT_FALSE(previous.empty());
    // pageNumber is a zero-based chapter index here: size minus 2 is the second-to-last chapter.
    EXPECT_EQ(previous.front()->pageNumber, static_cast<int64_t>(epub->chapters.size()) - 2);
    // The previous hit is the last one on that page.
    auto onPage = search.getSearchResultForTextWithPageNo("harbour", previous.front()->pageIndex(), std::nullopt);
    // Pointer identity: the previous answer's first record is the page's last record object.
    EXPECT_EQ(previous.front(), onPage.back());
    auto next = search.getNextSearchResultForText("harbour", epub->chapters.front()->href, std::nullopt);
    ASSERT_FALSE(next.empty());
    // The next hit from the first chapter lies in chapter index 1.
    EXPECT_EQ(next.front()->pageNumber, 1);
    EXPECT_TRUE(search.getNextSearchResultForText("harbour", lastHref, std::nullopt).empty());
}

TEST(BookTextSearch, APictureInAnExcerptReadsAsItsAltTextOrNotAtAll)
{
    // One chapter with five images, three of them with alt text; pictures records where each image
    // sits in the text.
    auto extracted = companion::extractXhtmlText(companiontest::xhtmlChapter(
        R"(<p>The river <img src="heron.png" alt="a heron"/> bends here.</p>)"
        R"(<p>Another river <img src="plain.png"/> runs by.</p>)"
        R"(<p><img src="gate.png" alt="gate"/>river<img src="mark.png"/>side.</p>)"
        R"(<p><img src="flag.png" alt="a long river"/></p><p>The end.</p>)"));
    ASSERT_EQ(extracted.pictures.size(), 5u);
    EPUBChapterContent content;
    content.text = extracted.text;
    content.pictures = extracted.pictures;
    auto chapter = std::make_shared<EPUBChapterVO>();
    chapter->href = "text/one.xhtml";
    chapter->setContent(std::move(content));
    auto book = std::make_shared<EPUBBookVO>();
    book->chapters.push_back(chapter);

    BookTextSearchController search(book, "river");
    auto results = search.getSearchResultForText("river", 0, 10);
    // The last is found in the flag's alt text: it names the picture in the chapter's text,
    // and its excerpt reads the alt text with the hit marked in it.
    const std::string picture = "\xEF\xBF\xBC";
    struct Case {
        const char* shown;
        std::string inText;
    } expected[] = { { "river a heron bends here", "river" }, { "river runs by", "river" },
        { "gate river side. a long river. The end", "river" }, { "side. a long river. The end", picture } };
    ASSERT_EQ(results.size(), std::size(expected));
    for (size_t index = 0; index < results.size(); ++index) {
        const auto& result = *results[index];
        const std::string shown = result.searchResultAttributedString().string();
        SCOPED_TRACE(shown);
        EXPECT_EQ(shown.find(picture), std::string::npos) << "no placeholder glyph";
        EXPECT_NE(shown.find(expected[index].shown), std::string::npos);
        EXPECT_EQ(hitText(result), "river");
        // The hit still names where the word lies in the chapter's text.
        EXPECT_EQ(extracted.text.substr(result.textOffset, result.textLength), expected[index].inText);
    }
    EXPECT_EQ(results[0]->textOffset, extracted.text.find("river"));
    // pictures[4] is the fifth image, the flag whose alt text holds the fourth hit.
    EXPECT_EQ(results[3]->textOffset, extracted.pictures[4].offset);
}

// A chapter that is one long word: asking for its hits (as marking a page does) cuts no
// excerpt; a record's excerpt is cut when first read, once for every reader, and reads as the
// list's record of the same hit. The page's hits share what they have in common.
TEST(BookTextSearch, APagesHitsCutTheirExcerptsOnlyWhenRead)
{
    // The unit is repeated 2000 times inside "<" and ">" with no spaces, so every hit sits in one
    // unbroken run.
    std::string word;
    for (int repeat = 0; repeat < 2000; ++repeat)
        word += "بسملهعني";
    EPUBChapterContent content;
    // The leading "<" is why each hit's offset below starts at 1.
    content.text = "<" + word + ">";
    auto chapter = std::make_shared<EPUBChapterVO>();
    chapter->href = "text/a chapter of one long word.xhtml";
    chapter->title = "One";
    chapter->fileIndex = 4;
    chapter->setContent(std::move(content));
    auto book = std::make_shared<EPUBBookVO>();
    book->chapters.push_back(chapter);

    BookTextSearchController search(book, "بسمله");
    const ui::Font font("Georgia", 14);
    auto hits = search.getSearchResultForTextWithPageNo("بسمله", chapter->href, font);
    ASSERT_EQ(hits.size(), 2000u);
    // Fetching all 2000 hits of a page cuts no excerpt; excerptsCut stays at zero.
    EXPECT_EQ(search.excerptsCut(), 0u);
    EXPECT_TRUE(std::none_of(hits.begin(), hits.end(), [](const auto& hit) { return hit->hasExcerpt(); }));
    // The chapter's file index, given as the page "4", reaches the same records as its href.
    EXPECT_EQ(search.getSearchResultForTextWithPageNo("بسمله", "4", font), hits) << "the same records, by file index too";
    for (size_t index : { size_t(0), size_t(1999) }) {
        SCOPED_TRACE(index);
        const auto& hit = *hits[index];
        EXPECT_EQ(hit.textOffset, 1 + index * std::string("بسملهعني").size());
        EXPECT_EQ(hit.textLength, std::string("بسمله").size());
        EXPECT_EQ(hit.pageIndex(), chapter->href);
        EXPECT_EQ(hit.href(), chapter->href);
        EXPECT_EQ(hit.pageNumber, 4);
        EXPECT_EQ(hit.chapterTitle(), "One");
        EXPECT_EQ(hit.searchedWord(), std::optional<std::string>("بسمله"));
    }
    // One href object serves every hit of the page, so each hit holds no copy.
    EXPECT_EQ(&hits[0]->href(), &hits[1999]->href()) << "a page's hits hold its href once";

    // Read from several threads at once: one excerpt, the same for all.
    const auto& read = *hits[1500];
    // Four threads read one record's snippet at once; equal pointers show a single excerpt handed
    // to all.
    std::vector<const base::AttributedString*> seen(4);
    std::vector<std::thread> readers;
    for (auto& snippet : seen)
        readers.emplace_back([&read, &snippet] { snippet = &read.searchResultAttributedString(); });
    for (auto& reader : readers)
        reader.join();
    for (const auto* snippet : seen)
        EXPECT_EQ(snippet, seen.front());
    EXPECT_TRUE(read.hasExcerpt());
    // Its neighbour stays uncut: only a read cuts an excerpt.
    EXPECT_FALSE(hits[1499]->hasExcerpt()) << "only the hit read";
    EXPECT_EQ(read.displayNumber(), "5");

    // It reads as the list's record of that hit, in the page's font.
    auto listed = search.getSearchResultForText("بسمله", 1500, 1);
    ASSERT_EQ(listed.size(), 1u);
    // The list's record is a different object, yet its text and hit range must match the page's
    // record.
    EXPECT_NE(listed.front(), hits[1500]) << "the list's records carry no font";
    EXPECT_EQ(read.searchResultAttributedString().string(), listed.front()->searchResultAttributedString().string());
    EXPECT_EQ(read.hitRange(), listed.front()->hitRange());
    EXPECT_EQ(hitText(read), "بسمله");
    // The hit in the page's record is bold in the page's font.
    EXPECT_EQ(read.searchResultAttributedString().attributesAt(read.hitRange().location).font->weight, 700);
}

// A record set apart by its maker keeps what is set on it to itself.
TEST(BookTextSearch, SettingARecordLeavesItsPagesOtherHitsAlone)
{
    // Two records share one Place, so a setter on one must not show through to the other.
    auto place = std::make_shared<TextSearchResult::Place>();
    place->pageIndex = "101";
    place->searchedWord = "sea";
    TextSearchResult first(place, 101, 0, 3, {}), second(place, 101, 10, 3, {});
    first.setPageIndex("102");
    first.setSearchResultAttributedString(base::AttributedString("the sea"));
    EXPECT_EQ(first.pageIndex(), "102");
    EXPECT_EQ(first.searchedWord(), std::optional<std::string>("sea"));
    EXPECT_EQ(second.pageIndex(), "101");
    EXPECT_EQ(first.searchResultAttributedString().string(), "the sea");
    // With no way to cut an excerpt, an unset snippet reads as empty.
    EXPECT_EQ(second.searchResultAttributedString().string(), "") << "no cutter: an empty excerpt";
}
