// The result row (snippet, chapter, page, colours) and the panel's three forms with their
// metrics per device and writing direction.

#include "SearchTestSupport.h"

#include "LectoroSDKWithReader/foundation/IconFontConstants.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "platform/base/Strings.h"
#include "platform/testing/ScreenCheck.h"

namespace lectoro::searchtest {
namespace {

// Adds a row builder and a marked-word reader over the fixture, both coloured by one default
// theme.
class SearchRowAndLayout : public SearchPanelTest {
protected:
    // Builds a fresh cell and fills it through SearchResultCell::fillRow as section 0, row index.
    // The row index decides the background, and caseSensitive decides how the word is marked.
    std::shared_ptr<SearchResultCell> row(const std::shared_ptr<TextSearchResult>& result,
        const std::shared_ptr<LectoroBookVO>& book, int index = 0, bool caseSensitive = false)
    {
        auto cell
            = SearchResultCell::create(ui::TableViewCellStyle::Default, SearchResultCell::reuseIdentifier);
        SearchResultCell::fillRow(*cell, { 0, index }, result, book, m_theme, caseSensitive);
        return cell;
    }

    // The text of the snippet's runs in the marked-word colour.
    std::vector<std::string> markedWords(const SearchResultCell& cell)
    {
        std::vector<std::string> words;
        const auto& snippet = cell.contentLabel()->attributedText();
        // A row with no snippet has no runs, so no words are marked.
        if (!snippet)
            return words;
        // A theme without a selected-text colour compares runs against clear.
        auto marked = IconFontConstants::colorAttr(
            m_theme->search_selected_text_color().value_or(ui::Color::clear()));
        for (const auto& run : snippet->runs()) {
            // Runs are matched by exact colour equality, and their ranges are UTF-16, hence
            // utf16Substring.
            if (run.attributes.foregroundColor == marked)
                words.push_back(base::utf16Substring(snippet->string(), run.range));
        }
        return words;
    }

    std::shared_ptr<LXMVThemeVO> m_theme = searchTheme();
};

TEST_F(SearchRowAndLayout, TheSnippetMarksTheWordAndEndsCleanly)
{
    // Without case sensitivity, "cell" and "Cell" are each marked on their own.
    auto plain = row(hit("1", "cell", "a cell and a Cell here"), std::make_shared<PXBookVO>());
    EXPECT_EQ(markedWords(*plain), (std::vector<std::string> { "cell", "Cell" }));
    // With case sensitivity only "Cell" matches. The marked run also takes the spaces on both
    // sides.
    auto exact = row(hit("1", "Cell", "a cell and a Cell here"), std::make_shared<PXBookVO>(), 0, true);
    EXPECT_EQ(markedWords(*exact), (std::vector<std::string> { " Cell " }))
        << "whole word, case kept, spaces marked";

    // 296 'a's plus "end.x" is 301 characters. The snippet is cut to 300 UTF-16 units, which ends
    // exactly at "end.", with no ellipsis added.
    auto cut = row(hit("1", "end", std::string(296, 'a') + "end.x"), std::make_shared<PXBookVO>());
    const std::string& text = cut->contentLabel()->attributedText()->string();
    EXPECT_TRUE(base::hasSuffix(text, "end.")) << "one full stop, not four";
    EXPECT_EQ(base::utf16Length(text), 300u);
}

TEST_F(SearchRowAndLayout, ChapterAndPageFollowTheBookKind)
{
    // A page book with one chapter, "Energy", that owns page 12. The page is reachable both by the
    // key "12" and in pageList.
    auto pageBook = std::make_shared<PXBookVO>();
    auto chapter = std::make_shared<PXChapterVO>();
    chapter->title = "Energy";
    chapter->pageIDs = { 12 };
    pageBook->chapters.push_back(chapter);
    auto page = std::make_shared<PXPageVO>();
    page->pageID = 12;
    page->chapterID = chapter->chapterID;
    pageBook->pages["12"] = page;
    pageBook->pageList.push_back(page);

    // A page book's row names the chapter by its title and the page by its id; any other
    // book's names the printed folio, and the page its chapter's path names.
    struct Case {
        std::shared_ptr<LectoroBookVO> book;
        std::string pageIndex;
        std::string displayNumber;
        std::string chapterTitle;
        std::string chapterText;
        std::string pageText;
    };
    std::string pageWord = TextSearchConstants::localized("PAGE");
    // A page book's "12" gives "Energy" and the page word with 12, whatever displayNumber says.
    // Its unknown "99" gives no chapter but still a page label. For an EPUB, the chapter label
    // shows displayNumber, not chapterTitle. The page label is cut from the href, as in
    // "chapter3/7.xhtml" to "7" and "OEBPS/text/chapter-2.xhtml" to "text/chapter-2". "text/notes"
    // and "notes.xhtml" both give an empty label. A null book reads like an EPUB.
    const Case cases[] = {
        { pageBook, "12", "", "", "Energy", pageWord + " 12" },
        { pageBook, "12", "xii", "", "Energy", pageWord + " 12" },
        { pageBook, "", "xii", "", "", "" },
        { pageBook, "99", "", "", "", pageWord + " 99" },
        { epubBook(), "chapter3/7.xhtml", "iv", "The Storm", "iv", "7" },
        { epubBook(), "text/12.xhtml", "", "Calm Water", "", "12" },
        { epubBook(), "OEBPS/text/chapter-2.xhtml", "3", "", "3", "text/chapter-2" },
        { epubBook(), "text/notes", "5", "", "5", "" },
        { epubBook(), "notes.xhtml", "5", "", "5", "" },
        { epubBook(), "", "", "", "", "" },
        { nullptr, "chapter3/7.xhtml", "iv", "", "iv", "7" },
    };
    // One cell for every case: a reused row keeps nothing of the hit before.
    auto cell = SearchResultCell::create(ui::TableViewCellStyle::Default, SearchResultCell::reuseIdentifier);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageIndex);
        auto result = hit(c.pageIndex);
        result->setDisplayNumber(c.displayNumber);
        result->setChapterTitle(c.chapterTitle);
        // Every case fills the same cell at row 3, so a label left over from the previous case
        // would fail the next one.
        SearchResultCell::fillRow(*cell, { 0, 3 }, result, c.book, m_theme, false);
        EXPECT_EQ(cell->chapterNameLabel()->text(), c.chapterText);
        EXPECT_EQ(cell->pageNumberLabel()->text(), c.pageText);
        // The identifier carries the section and row given to fillRow.
        EXPECT_EQ(cell->accessibilityIdentifier(), "readerSearchResultCell[0, 3]");
    }
}

TEST_F(SearchRowAndLayout, RowsAlternateTheirBackground)
{
    // Even rows take the theme's separation background and odd rows its popup background.
    auto even = row(hit("1"), epubBook(), 0);
    auto odd = row(hit("1"), epubBook(), 1);
    EXPECT_EQ(even->backgroundColor(), m_theme->search_separation_background());
    EXPECT_EQ(odd->backgroundColor(), m_theme->search_popup_background());
    EXPECT_NE(even->backgroundColor(), odd->backgroundColor());

    // The marked word and the rest of the snippet read on either ground, as the default
    // theme colours them.
    for (const auto& shown : { even, odd }) {
        // Each row is laid out in a 375 by 140 white root, and only findings from the screen
        // check's contrast rule fail the test.
        auto root = ui::View::create({ 0, 0, 375, 140 });
        root->setBackgroundColor(ui::Color::white());
        shown->setFrame(root->bounds());
        root->addSubview(shown);
        root->layoutIfNeeded();
        for (const auto& finding : uitest::checkScreen(*root))
            EXPECT_NE(finding.rule, "contrast") << finding.description();
    }
}

// Phone and tablet metrics: strip 50 or 66, list margin 8 or 22, input inset 8 or 16, glyph button
// width 20 or 30. The strip sits at the panel's bottom, at y = 400 - 50 = 350 on a phone.
TEST_F(SearchRowAndLayout, TheFormsTakeTheirMetricsFromTheDevice)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double strip;
        double margin;
        double inset;
        double glyphWidth;
    };
    for (auto c : { Case { ui::UserInterfaceIdiom::Phone, 50, 8, 8, 20 },
             Case { ui::UserInterfaceIdiom::Pad, 66, 22, 16, 30 } }) {
        ui::Environment::current().setIdiom(c.idiom);
        auto panel = readerPanel(epubBook());
        panel->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(panel->searchBarHeight(), c.strip);
        EXPECT_DOUBLE_EQ(panel->tableViewMargin(), c.margin);
        EXPECT_DOUBLE_EQ(panel->barStrip()->frame().size.height, c.strip);
        EXPECT_DOUBLE_EQ(panel->barStrip()->frame().origin.y, 400 - c.strip);
        EXPECT_DOUBLE_EQ(panel->inputPanel()->frame().origin.y, c.inset);
        EXPECT_DOUBLE_EQ(panel->nextBtn()->frame().size.width, c.glyphWidth);
        EXPECT_DOUBLE_EQ(panel->tableView()->frame().size.height, 0) << "a fresh panel shows only its bar";
        EXPECT_DOUBLE_EQ(panel->tableView()->frame().origin.x, c.margin);
    }
}

// Each factory gives a different bar. The plain panel keeps its input 8 from the left and 70 from
// the right. The others start at 43 and keep 200 on the right with a microphone, 160 without. Only
// the elastic forms refuse touches on the field.
TEST_F(SearchRowAndLayout, TheVariantsReserveRoomForTheirButtons)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<TextSearchView>()> make;
        double inputLeading;
        double inputTrailing;
        bool mic;
        bool elastic;
        bool fieldTakesTouches;
        std::string cancelTitle;
    };
    auto theme = searchTheme();
    ui::Rect frame { 0, 0, 375, 400 };
    const Case cases[] = {
        { "plain", [&] { return TextSearchView::createWithFrame(frame, theme, epubBook()); }, 8, 70, false,
            false, true, TextSearchConstants::localized("CANCEL") },
        { "elastic", [&] { return TextSearchView::createWithElasticSearch(frame, theme, epubBook(), true); },
            43, 200, true, true, false, "\xe2\x88\x9e" },
        { "elastic without voice",
            [&] { return TextSearchView::createWithElasticSearch(frame, theme, epubBook(), false); }, 43, 160,
            false, true, false, "\xe2\x88\x9e" },
        { "reader", [&] { return TextSearchView::createForReaderSearch(frame, theme, epubBook(), true); }, 43,
            200, true, false, true, "\xe2\x88\x9e" },
        { "reader without voice",
            [&] { return TextSearchView::createForReaderSearch(frame, theme, epubBook(), false); }, 43, 160,
            false, false, true, "\xe2\x88\x9e" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factories come straight from TextSearchView, so no delegate is set here.
        auto panel = c.make();
        panel->layoutIfNeeded();
        ui::Rect input = panel->inputPanel()->frame();
        EXPECT_DOUBLE_EQ(input.origin.x, c.inputLeading);
        // The trailing room is measured from the 375 wide frame to the input's right edge.
        EXPECT_DOUBLE_EQ(375 - (input.origin.x + input.size.width), c.inputTrailing);
        EXPECT_EQ(panel->micButton() != nullptr, c.mic);
        EXPECT_EQ(panel->isElasticSearch(), c.elastic);
        EXPECT_EQ(panel->searchBar()->isUserInteractionEnabled(), c.fieldTakesTouches);
        EXPECT_EQ(panel->cancelBtn()->titleForState(ui::ControlState::Normal).value_or(""), c.cancelTitle);
        EXPECT_FALSE(panel->isAudioSearchEnabled()) << "the switch is the owner's; building leaves it off";
        // The shadow view stands behind the whole list: rows ending short of the list's height
        // must not uncover it as a bare coloured block.
        const auto listBackground = panel->tableView()->backgroundColor();
        ASSERT_TRUE(listBackground);
        EXPECT_DOUBLE_EQ(listBackground->alpha(), 1.0);
        // Every form with stepping buttons puts the previous button 20 points after its left
        // neighbour: the microphone when there is one, otherwise the input.
        if (c.elastic || std::string(c.name).starts_with("reader")) {
            double previousLeading = panel->PrevBtn()->frame().origin.x;
            double neighbour = c.mic
                ? panel->micButton()->frame().origin.x + panel->micButton()->frame().size.width
                : input.origin.x + input.size.width;
            EXPECT_DOUBLE_EQ(previousLeading - neighbour, 20);
            // The stepping buttons carry the fixed titles "H" and "G".
            EXPECT_EQ(panel->nextBtn()->titleForState(ui::ControlState::Normal).value_or(""), "H");
            EXPECT_EQ(panel->PrevBtn()->titleForState(ui::ControlState::Normal).value_or(""), "G");
        }
        if (c.mic) {
            EXPECT_EQ(panel->animateMicButton()->superview(), panel->barStrip())
                << "the halo sits behind the microphone";
        }
    }
}

// A 768 wide tablet panel is checked in all four elastic and voice combinations. The 30 wide open
// button must end inside the strip, and the previous button must start at or after the input's
// right edge.
TEST_F(SearchRowAndLayout, OnATabletEveryGlyphButtonStaysInsideTheStrip)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto theme = searchTheme();
    ui::Rect frame { 0, 0, 768, 500 };
    for (bool elastic : { true, false }) {
        for (bool voice : { true, false }) {
            SCOPED_TRACE(std::string(elastic ? "elastic" : "reader") + (voice ? " with voice" : ""));
            auto panel = elastic ? TextSearchView::createWithElasticSearch(frame, theme, epubBook(), voice)
                                 : TextSearchView::createForReaderSearch(frame, theme, epubBook(), voice);
            panel->layoutIfNeeded();
            ui::Rect open = panel->openBtn()->frame();
            EXPECT_DOUBLE_EQ(open.size.width, 30);
            EXPECT_LE(open.origin.x + open.size.width, panel->barStrip()->bounds().size.width);
            EXPECT_GE(panel->PrevBtn()->frame().origin.x,
                panel->inputPanel()->frame().origin.x + panel->inputPanel()->frame().size.width);
        }
    }
}

TEST_F(SearchRowAndLayout, RightToLeftAlignsTheFieldEverywhereAndTheIconOnlyInReaderSearch)
{
    // The layout direction is set before either panel is built. With right-to-left, both fields
    // align right, but only the reader form also right-aligns its search icon.
    ui::Environment::current().setLayoutDirection(ui::LayoutDirection::RightToLeft);
    auto theme = searchTheme();
    auto reader = TextSearchView::createForReaderSearch({ 0, 0, 375, 400 }, theme, epubBook(), false);
    auto elastic = TextSearchView::createWithElasticSearch({ 0, 0, 375, 400 }, theme, epubBook(), false);
    EXPECT_EQ(reader->searchBar()->textAlignment(), base::TextAlignment::Right);
    EXPECT_EQ(elastic->searchBar()->textAlignment(), base::TextAlignment::Right);
    EXPECT_EQ(reader->searchIconLabel()->textAlignment(), base::TextAlignment::Right);
    EXPECT_EQ(elastic->searchIconLabel()->textAlignment(), base::TextAlignment::Left);
}

} // namespace
} // namespace lectoro::searchtest
