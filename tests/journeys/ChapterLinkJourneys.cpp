// A link in a flowing chapter's text, tapped on its words, is followed as a reader expects: to
// an element deep in another chapter, to one later in the chapter being read, to the start of
// another chapter and of the chapter the reader is deep inside, each showing the screen that
// holds its target; a web address opens the reader's web player. Paged and scrolled, on a
// phone upright and a tablet turned (two columns).

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/ScreenWordsSupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"
#include "companion/store/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {
// Named apart: the journeys are compiled together, and other files keep names like these.
namespace chapterlinks {

struct LinkHolding {
    HeldDevice device;
    bool scroll;
    const char* name;
};

// Where the screen paints these words one after another: the first one's place in the window.
std::optional<ui::Rect> placeOfRun(const std::vector<std::string>& run)
{
    const auto words = wordsOnScreenWithPlaces();
    auto found = std::search(words.begin(), words.end(), run.begin(), run.end(),
        [](const auto& shown, const std::string& word) { return shown.second == word; });
    if (run.empty() || found == words.end())
        return std::nullopt;
    return found->first;
}

// A copy of the sections book whose chapters link to each other's places, and out to the web.
class ChapterLinkJourney : public ContentsWalkJourney<HostThemedJourney>,
                           public ::testing::WithParamInterface<LinkHolding> {
protected:
    void SetUp() override
    {
        HostThemedJourney::SetUp();
        copySectionsBook(m_folder);
        const auto text = m_folder.path() / "OEBPS" / "text";
        addToThirdParagraphAfter(text / "chapter-01.xhtml", "id=\"weighbridge\"",
            "<a href=\"chapter-02.xhtml#breakwater\">Walk out to the breakwater.</a> "
            "<a href=\"#foghorn\">Wait for the foghorn.</a> "
            "<a href=\"https://example.org/tides\">Read the tide tables.</a> "
            "<a href=\"harbour-office.xhtml#master\">Ask the harbour master.</a> ",
            "crossings");
        addToThirdParagraphAfter(text / "chapter-03.xhtml", "id=\"signalbox\"",
            "<a href=\"chapter-03.xhtml\">Back to the summer.</a> "
            "<a href=\"../text/chapter-02.xhtml\">Meet the rope makers.</a> ",
            "returns");
        // The paragraphs holding the links are listed in the contents, under their chapter.
        const auto nav = m_folder.path() / "OEBPS" / "nav.xhtml";
        std::string contents = readBookFile(nav);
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
        ASSERT_TRUE(place) << screenPaintsRun(words).message();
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
        screen.start = firstWordsOnScreen(12);
        screen.page = pageOfBook(reader);
        return screen;
    }

    void expectOn(ReaderViewController& reader, const Screen& screen, const std::vector<std::string>& target)
    {
        ASSERT_FALSE(rendererOf(reader)->getActivePages().empty());
        EXPECT_EQ(rendererOf(reader)->getActivePages().front().fileIndex, screen.chapter);
        EXPECT_TRUE(screenPaintsRun(target));
        if (!scrolled()) {
            EXPECT_TRUE(screenPaintsRun(screen.start));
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
    ASSERT_TRUE(screenPaintsRun({ "The", "Long", "Summer" }));
    renderer->navigateToPageNumber("text/chapter-02.xhtml");
    settle();
    const Screen ropeMakers = screenOf(*reader);
    ASSERT_TRUE(screenPaintsRun({ "The", "Rope", "Makers" }));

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
        ASSERT_FALSE(screenPaintsRun(walk.target)) << "the walk starts away from the place";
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
    EXPECT_TRUE(screenPaintsRun(crossings.start));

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
