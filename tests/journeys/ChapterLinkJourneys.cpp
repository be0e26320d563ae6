// A link in a flowing chapter's text, tapped on its words, is followed as a reader expects: to
// an element deep in another chapter, to one later in the chapter being read, to the start of
// another chapter and of the chapter the reader is deep inside, each showing the screen that
// holds its target; a web address opens the reader's web player. Paged and scrolled, on a
// phone upright and a tablet turned (two columns).

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"
#include "companion/renderer/PagePainter.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {
// Named apart: the journeys are compiled together, and other files keep names like these.
namespace chapterlinks {

const std::string sectionsBook = std::string(LECTORO_SAMPLES_DIR) + "/books/sample-sections-epub";

struct LinkHolding {
    HeldDevice device;
    bool scroll;
    const char* name;
};

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `added` put as the first words of the third paragraph after `heading`, that paragraph given
// the id `id` (which the contents list, for the walks to reach it).
void addToThirdParagraphAfter(const std::filesystem::path& chapter, const std::string& heading,
    const std::string& id, const std::string& added)
{
    std::string text = readText(chapter);
    size_t at = text.find(heading);
    for (int paragraph = 0; paragraph < 3 && at != std::string::npos; ++paragraph)
        at = text.find("<p>", at + 1);
    ASSERT_NE(at, std::string::npos) << heading;
    text.replace(at, 3, "<p id=\"" + id + "\">" + added);
    std::ofstream(chapter) << text;
}

// The words the book's pages paint where the window shows them, in the order painted, with
// their place in the window.
std::vector<std::pair<ui::Rect, std::string>> wordsShown()
{
    std::vector<std::pair<ui::Rect, std::string>> words;
    auto window = ui::Environment::current().keyWindow();
    if (!window)
        return words;
    uitest::settleLayout();
    for (const auto& page : companion::pageWordsInWindow(*window)) {
        const ui::Rect shown = uitest::visibleRectInWindow(*page.view);
        for (const auto& [rect, word] : page.words) {
            const ui::Rect inWindow = page.view->convertRectTo(rect, nullptr);
            if (shown.contains(ui::Point { inWindow.midX(), inWindow.midY() }))
                words.emplace_back(inWindow, word);
        }
    }
    return words;
}

// Where the screen paints these words one after another: the first one's place in the window.
std::optional<ui::Rect> placeOfRun(const std::vector<std::string>& run)
{
    const auto words = wordsShown();
    auto found = std::search(words.begin(), words.end(), run.begin(), run.end(),
        [](const auto& shown, const std::string& word) { return shown.second == word; });
    if (run.empty() || found == words.end())
        return std::nullopt;
    return found->first;
}

::testing::AssertionResult screenPaints(const std::vector<std::string>& run)
{
    if (placeOfRun(run))
        return ::testing::AssertionSuccess();
    std::vector<std::string> words;
    for (const auto& shown : wordsShown())
        words.push_back(shown.second);
    return ::testing::AssertionFailure() << "the screen does not paint " << ::testing::PrintToString(run)
                                         << "; it paints " << ::testing::PrintToString(words);
}

// A copy of the sections book whose chapters link to each other's places, and out to the web.
class ChapterLinkJourney : public HostThemedJourney, public ::testing::WithParamInterface<LinkHolding> {
protected:
    void SetUp() override
    {
        HostThemedJourney::SetUp();
        std::filesystem::copy(sectionsBook, m_folder.path(), std::filesystem::copy_options::recursive);
        const auto text = m_folder.path() / "OEBPS" / "text";
        addToThirdParagraphAfter(text / "chapter-01.xhtml", "id=\"weighbridge\"", "crossings",
            "<a href=\"chapter-02.xhtml#breakwater\">Walk out to the breakwater.</a> "
            "<a href=\"#foghorn\">Wait for the foghorn.</a> "
            "<a href=\"https://example.org/tides\">Read the tide tables.</a> "
            "<a href=\"harbour-office.xhtml#master\">Ask the harbour master.</a> ");
        addToThirdParagraphAfter(text / "chapter-03.xhtml", "id=\"signalbox\"", "returns",
            "<a href=\"chapter-03.xhtml\">Back to the summer.</a> "
            "<a href=\"../text/chapter-02.xhtml\">Meet the rope makers.</a> ");
        // The paragraphs holding the links are listed in the contents, under their chapter.
        const auto nav = m_folder.path() / "OEBPS" / "nav.xhtml";
        std::string contents = readText(nav);
        for (const auto& [after, row] :
            { std::pair { "#foghorn\">Foghorn Evening</a></li>",
                  "<li><a href=\"text/chapter-01.xhtml#crossings\">Crossings</a></li>" },
                std::pair { "#signalbox\">Signalbox Winter</a></li>",
                    "<li><a href=\"text/chapter-03.xhtml#returns\">Returns</a></li>" } }) {
            const size_t at = contents.find(after);
            ASSERT_NE(at, std::string::npos);
            contents.insert(at + std::string(after).size(), row);
        }
        std::ofstream(nav) << contents;
    }

    bool scrolled() const { return GetParam().scroll; }

    std::shared_ptr<ReaderViewController> openHeld()
    {
        auto reader = openFolder(m_folder.string(), GetParam().device.idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().device.orientation);
        if (scrolled())
            chooseScrolling(*reader);
        return reader;
    }

    void chooseScrolling(ReaderViewController& reader)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemFontSetting));
        auto sheet = presentedScreen<ReflowableLayoutSettingSheet>(reader);
        ASSERT_TRUE(sheet);
        ASSERT_GE(sheet->buttons("scroll").size(), 2u);
        ASSERT_TRUE(tapAndSettle(*sheet->buttons("scroll").at(1)));
        const ui::Rect card = sheet->card()->frame();
        ASSERT_TRUE(tapAndSettle(*sheet->view(), ui::Point { card.midX(), card.minY() / 2 }));
        ASSERT_FALSE(reader.presentedViewController());
        ASSERT_TRUE(rendererOf(reader)->isScrollMode());
    }

    // The page-count strip's "Page N of M", as it reads under the page ("" when none).
    static std::string pageOfBook(ReaderViewController& reader)
    {
        auto* count = reader.reflowable().pageCount();
        auto strip = count ? count->reflowableSliderPageCountView() : nullptr;
        if (!strip)
            return {};
        const std::string text = strip->pageLabel()->text();
        return text.substr(0, text.find(" |"));
    }

    // The contents row titled so, under its chapter, taken.
    void goToSection(ReaderViewController& reader, int chapter, const std::string& title)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemTOC));
        auto toc = presentedScreen<TOCViewController>(reader);
        ASSERT_TRUE(toc);
        auto table = toc->tableView();
        table->layoutIfNeeded();
        if (table->numberOfRowsInSection(chapter) == 0) {
            auto header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(chapter));
            ASSERT_TRUE(header);
            ASSERT_TRUE(tapAndSettle(*header->downArrowButton()));
            table->layoutIfNeeded();
        }
        for (int row = 0; row < table->numberOfRowsInSection(chapter); ++row) {
            table->scrollToRowAtIndexPath({ chapter, row }, ui::TableViewScrollPosition::Middle, false);
            table->layoutIfNeeded();
            auto cell
                = std::dynamic_pointer_cast<TOCContentCell>(table->cellForRowAtIndexPath({ chapter, row }));
            if (cell && cell->dataLabel()->text() == title) {
                ASSERT_TRUE(uitest::tapRow(*table, { chapter, row }));
                base::RunLoop::main().advanceBy(1.5);
                settle();
                return;
            }
        }
        FAIL() << "no row \"" << title << "\" under chapter " << chapter;
    }

    // The bars off the page, so that a finger meets the words under them.
    void barsAway(ReaderViewController& reader)
    {
        if (reader.isPlayerActionBarHidden())
            return;
        ASSERT_TRUE(testing::tapPage(reader, ui::Point { 2, rendererOf(reader)->view()->bounds().midY() }));
        base::RunLoop::main().advanceBy(1);
        settle();
        ASSERT_TRUE(reader.isPlayerActionBarHidden());
    }

    // A finger on the first of the link's words, where the window shows them.
    void tapLinkWords(ReaderViewController& reader, const std::vector<std::string>& words)
    {
        barsAway(reader);
        auto place = placeOfRun(words);
        ASSERT_TRUE(place) << screenPaints(words).message();
        auto view = rendererOf(reader)->view();
        ASSERT_TRUE(testing::tapPage(
            reader, view->convertPointFrom(ui::Point { place->midX(), place->midY() }, nullptr)));
        base::RunLoop::main().advanceBy(1);
        settle();
    }

    // Where a contents row shows: its chapter, the screen's first words and its page.
    struct Screen {
        int64_t chapter = -1;
        std::vector<std::string> start;
        std::string page;
    };

    Screen screenOf(ReaderViewController& reader)
    {
        Screen screen;
        screen.chapter = rendererOf(reader)->getActivePages().front().fileIndex;
        for (const auto& shown : wordsShown()) {
            if (screen.start.size() < 12)
                screen.start.push_back(shown.second);
        }
        screen.page = pageOfBook(reader);
        return screen;
    }

    void expectOn(ReaderViewController& reader, const Screen& screen, const std::vector<std::string>& target)
    {
        ASSERT_FALSE(rendererOf(reader)->getActivePages().empty());
        EXPECT_EQ(rendererOf(reader)->getActivePages().front().fileIndex, screen.chapter);
        EXPECT_TRUE(screenPaints(target));
        if (!scrolled()) {
            EXPECT_TRUE(screenPaints(screen.start));
            EXPECT_EQ(pageOfBook(reader), screen.page);
        }
    }

    companion::testing::TemporaryFolder m_folder;
};

TEST_P(ChapterLinkJourney, ALinksWordsTakeTheReaderToItsPlace)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);

    // The screens the contents show for each target, which a link's must be.
    goToSection(*reader, 1, "Breakwater Storm");
    const Screen breakwater = screenOf(*reader);
    goToSection(*reader, 0, "Foghorn Evening");
    const Screen foghorn = screenOf(*reader);
    goToSection(*reader, 1, "Ropewalk Lessons");
    renderer->navigateToPageNumber("text/chapter-03.xhtml");
    settle();
    const Screen summer = screenOf(*reader);
    ASSERT_TRUE(screenPaints({ "The", "Long", "Summer" }));
    renderer->navigateToPageNumber("text/chapter-02.xhtml");
    settle();
    const Screen ropeMakers = screenOf(*reader);
    ASSERT_TRUE(screenPaints({ "The", "Rope", "Makers" }));

    struct Walk {
        const char* fromSection;
        int fromChapter;
        std::vector<std::string> link;
        const Screen* to;
        std::vector<std::string> target;
        const char* step;
    };
    const Walk walks[] = {
        { "Crossings", 0, { "Walk", "out", "to", "the", "breakwater." }, &breakwater,
            { "Breakwater", "Storm" }, "into-another-chapter" },
        { "Crossings", 0, { "Wait", "for", "the", "foghorn." }, &foghorn, { "Foghorn", "Evening" },
            "later-in-the-chapter" },
        { "Returns", 2, { "Meet", "the", "rope", "makers." }, &ropeMakers, { "The", "Rope", "Makers" },
            "another-chapters-start" },
        { "Returns", 2, { "Back", "to", "the", "summer." }, &summer, { "The", "Long", "Summer" },
            "own-chapters-start" },
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.step);
        goToSection(*reader, walk.fromChapter, walk.fromSection);
        ASSERT_FALSE(screenPaints(walk.target)) << "the walk starts away from the place";
        const bool barsHidden = (barsAway(*reader), reader->isPlayerActionBarHidden());
        tapLinkWords(*reader, walk.link);
        picture(walk.step);
        expectOn(*reader, *walk.to, walk.target);
        EXPECT_EQ(reader->isPlayerActionBarHidden(), barsHidden)
            << "a link's tap leaves the bars as they are";
        if (walk.to->chapter != walk.fromChapter) {
            const auto& history = reader->navigation().history();
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.back(), std::to_string(walk.to->chapter))
                << "the move is a step of the history";
        }
    }

    // A link to a chapter the book does not hold leads nowhere: the tap is the page's, and
    // brings the bars in over the same screen.
    goToSection(*reader, 0, "Crossings");
    barsAway(*reader);
    const Screen crossings = screenOf(*reader);
    tapLinkWords(*reader, { "Ask", "the", "harbour", "master." });
    picture("link-to-no-chapter");
    EXPECT_FALSE(reader->isPlayerActionBarHidden());
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, crossings.chapter);
    EXPECT_TRUE(screenPaints(crossings.start));

    // A web address opens the reader's web player over the page.
    tapLinkWords(*reader, { "Read", "the", "tide", "tables." });
    picture("web-link");
    auto player = reader->interactiveContent().webContent().currentWebPlayer();
    ASSERT_TRUE(player) << "the web player opens";
    EXPECT_EQ(player->url().absoluteString(), "https://example.org/tides");
    EXPECT_TRUE(player->view()->window()) << "it shows";
}

INSTANTIATE_TEST_SUITE_P(Holdings, ChapterLinkJourney,
    ::testing::Values(
        LinkHolding { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, false,
            "PhoneUprightPaged" },
        LinkHolding { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, false,
            "TabletTurnedPaged" },
        LinkHolding { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, true,
            "PhoneUprightScrolled" },
        LinkHolding { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, true,
            "TabletTurnedScrolled" }),
    [](const ::testing::TestParamInfo<LinkHolding>& info) { return std::string(info.param.name); });

} // namespace chapterlinks
} // namespace
} // namespace lectoro::journeys
