// Where a reader lands in a long chapter of a flowing book. The chapter's own row in the
// contents, tapped from deep inside the chapter, opens its first screen as it does from any
// other chapter. A highlight and a note kept on the chapter's fourth screen are listed in My
// Data; each row opens that screen, with the record drawn on it, from the chapter itself,
// from another chapter, and after the book is closed and opened again. On a phone and a
// tablet held upright and turned, reading in pages and scrolled.

#include "journeys/HeldDevices.h"
#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"
#include "journeys/ScreenWordsSupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Strings.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

struct LandingReading {
    HeldDevice device;
    bool scroll;
    const char* name;
};

// The words the screen paints over that colour (a highlighter's mark under them), in the
// order they are painted.
std::vector<std::string> wordsMarkedWith(const ui::Color& over)
{
    std::vector<std::string> words;
    const auto shown = wordsOnScreenWithPlaces();
    WindowPicture picture;
    auto near = [&](const ui::Color& seen) {
        return std::abs(seen.redComponent() - over.redComponent()) < 0.02
            && std::abs(seen.greenComponent() - over.greenComponent()) < 0.02
            && std::abs(seen.blueComponent() - over.blueComponent()) < 0.02;
    };
    for (const auto& [inWindow, word] : shown) {
        // The mark lies behind the glyphs: most points of the word's box show it.
        int marked = 0;
        for (double across : { 0.1, 0.3, 0.5, 0.7, 0.9 }) {
            for (double down : { 0.1, 0.5, 0.9 }) {
                auto seen = picture.at({ inWindow.minX() + inWindow.width() * across,
                    inWindow.minY() + inWindow.height() * down });
                marked += seen && near(*seen) ? 1 : 0;
            }
        }
        if (marked >= 5)
            words.push_back(word);
    }
    return words;
}

// Whether the record's words are painted on the screen over the record's colour.
::testing::AssertionResult windowMarksRecord(const SDKHighlightVO& record)
{
    auto colour = UIColorExpanded::colorWithHexString(record.backgroundColor.str());
    if (!colour)
        return ::testing::AssertionFailure() << "no colour in " << record.backgroundColor.str();
    const auto marked = wordsMarkedWith(*colour);
    std::istringstream text(record.text.str());
    for (std::string word; text >> word;) {
        if (std::find(marked.begin(), marked.end(), word) == marked.end())
            return ::testing::AssertionFailure() << "\"" << word << "\" of \"" << record.text.str()
                                                 << "\" is not marked on screen; marked: " << ::testing::PrintToString(marked);
    }
    return ::testing::AssertionSuccess();
}

class RecordPlaceJourney : public ContentsWalkJourney<HostThemedJourney>,
                           public ::testing::WithParamInterface<LandingReading> {
protected:
    // The long book on the device, held as the journey says, with highlights, notes and My
    // Data switched on.
    std::shared_ptr<ReaderViewController> openHeld()
    {
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_settings->setIsHighLightEnabled(true);
        m_settings->setIsContextualNoteEnabled(true);
        m_settings->setIsMydataEnabled(true);
        auto reader = open(SampleBook::LongEpub, GetParam().device.idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().device.orientation);
        return reader;
    }

    // The strip under the text up to its book count: "Page 4 of 25", the chapter's page
    // (or pages, or screen) the reader sees.
    static std::string chapterPlace(ReaderViewController& reader)
    {
        uitest::settleLayout();
        return pageOfBook(reader, true);
    }

    void turnForward(ReaderViewController& reader, int turns)
    {
        for (int turn = 0; turn < turns; ++turn) {
            ASSERT_TRUE(rendererOf(reader)->swipe(companion::RendererSwipe::Left));
            settle();
        }
    }

    // The chapter's own row of the contents (its section header), tapped: the panel goes and
    // the reader moves once it has.
    void takeChapterRow(ReaderViewController& reader, int chapter)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemTOC));
        auto toc = presentedScreen<TOCViewController>(reader);
        ASSERT_TRUE(toc);
        toc->view()->layoutIfNeeded();
        auto header = std::dynamic_pointer_cast<TOCContentCell>(toc->tableView()->headerViewForSection(chapter));
        ASSERT_TRUE(header);
        ASSERT_TRUE(tapAndSettle(*header->sectionHeaderButton()));
        base::RunLoop::main().advanceBy(1.5);
        settle();
        ASSERT_FALSE(reader.presentedViewController());
    }

    // A finger drawn over a few words of a line some way down the screen (of the left page
    // of two): the selection, with its pop-up up.
    ::testing::AssertionResult selectWordsDown(ReaderViewController& reader, double share)
    {
        auto renderer = rendererOf(reader);
        const auto page = renderer->getActivePages().front().pageID;
        auto frame = renderer->pageFrameInView(page);
        if (!frame)
            return ::testing::AssertionFailure() << "no page on screen";
        const auto& layout = renderer->reflowLayout();
        const double height = renderer->view()->bounds().height();
        // A line, not the gap between two paragraphs.
        for (double y = height * share; y < height * (share + 0.15); y += layout.lineHeight / 2) {
            const double left = frame->minX() + layout.insets.left + 4;
            if (renderer->selectBetweenPoints({ left, y }, { left + 90, y }) && renderer->selection()
                && renderer->selection()->text.find(' ') != std::string::npos) {
                settle();
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "no words to select " << share << " down the screen";
    }

    // The highlight (or the note) of the book the store keeps.
    std::shared_ptr<SDKHighlightVO> kept(ReaderViewController& reader, bool note)
    {
        for (const auto& record : reader.context().dbManager->highlightBookID("1001", std::stoll(m_userID))) {
            if (record && record->isNote() == note)
                return record;
        }
        return nullptr;
    }

    // My Data opened from the bar, its highlights or notes tab taken and the one row tapped.
    void takeMyDataRow(ReaderViewController& reader, bool note, const std::string& step)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemMyData));
        auto myData = presentedScreen<LXMyDataViewController>(reader);
        ASSERT_TRUE(myData);
        ASSERT_TRUE(tapAndSettle(*(note ? myData->notesButton() : myData->highlightButton())));
        auto table = myData->tableView();
        table->layoutIfNeeded();
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        picture(step + "-list");
        ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
        settle();
        base::RunLoop::main().advanceBy(1);
        settle();
        picture(step);
        ASSERT_FALSE(reader.presentedViewController());
    }
};

TEST_P(RecordPlaceJourney, AChaptersOwnRowOpensItsStartAndMyDataRowsOpenTheScreenOfTheirRecord)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    if (GetParam().scroll)
        chooseScrolling(*reader);

    // The second chapter from its row: its first screen.
    takeChapterRow(*reader, 1);
    picture("second-chapter");
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 1);
    const std::string start = chapterPlace(*reader);
    EXPECT_TRUE(start.rfind("Page 1 of ", 0) == 0 || start.rfind("Page 1, 2 of ", 0) == 0) << start;
    const auto startScreen = firstWordsOnScreen(12);

    // Deep in it, its own row again.
    turnForward(*reader, 9);
    picture("deep-in-the-chapter");
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 1);
    ASSERT_NE(chapterPlace(*reader), start);
    ASSERT_FALSE(screenPaintsRun(startScreen));
    takeChapterRow(*reader, 1);
    picture("own-row-from-deep-inside");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    EXPECT_EQ(chapterPlace(*reader), start);
    EXPECT_TRUE(screenPaintsRun(startScreen));

    // A highlight and a note kept on the chapter's fourth screen, each well down it.
    turnForward(*reader, 3);
    const std::string place = chapterPlace(*reader);
    ASSERT_NE(place, start);
    const auto keptScreen = firstWordsOnScreen(12);
    ASSERT_TRUE(selectWordsDown(*reader, 0.35));
    auto swatch = highlightPopupButton(*reader, std::nullopt);
    ASSERT_TRUE(swatch && tapAndSettle(*swatch));
    ASSERT_TRUE(selectWordsDown(*reader, 0.6));
    auto noteTool = highlightPopupButton(*reader, HighlightItemType::Note);
    ASSERT_TRUE(noteTool && tapAndSettle(*noteTool));
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(uitest::landOn(*editor->noteTextView()));
    ASSERT_TRUE(editor->noteTextView()->insertText("Ask about the tide"));
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("kept");
    auto highlight = kept(*reader, false);
    auto note = kept(*reader, true);
    ASSERT_TRUE(highlight && note);
    ASSERT_EQ(chapterPlace(*reader), place);
    ASSERT_TRUE(windowMarksRecord(*highlight));
    ASSERT_TRUE(windowMarksRecord(*note));

    auto expectKeptScreen = [&](const SDKHighlightVO& record) {
        EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
        // A page is the kept screen; a scrolled column is brought to the record's own words,
        // which need not stand where the reader had scrolled them.
        if (!GetParam().scroll) {
            EXPECT_EQ(chapterPlace(*reader), place);
            EXPECT_TRUE(screenPaintsRun(keptScreen));
        }
        EXPECT_TRUE(windowMarksRecord(record));
    };

    // From the chapter's start, then from another chapter.
    takeChapterRow(*reader, 1);
    ASSERT_EQ(chapterPlace(*reader), start);
    takeMyDataRow(*reader, false, "highlight-from-same-chapter");
    expectKeptScreen(*highlight);
    takeChapterRow(*reader, 1);
    takeMyDataRow(*reader, true, "note-from-same-chapter");
    expectKeptScreen(*note);
    takeChapterRow(*reader, 0);
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 0);
    takeMyDataRow(*reader, false, "highlight-from-other-chapter");
    expectKeptScreen(*highlight);
    takeChapterRow(*reader, 2);
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 2);
    takeMyDataRow(*reader, true, "note-from-other-chapter");
    expectKeptScreen(*note);
    takeChapterRow(*reader, 0);
    expectReading(*reader);

    // Closed in the first chapter and opened again: the rows lead to the same screen.
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
    settle();
    ASSERT_FALSE(m_host->closes.empty());
    reader.reset();
    renderer.reset();
    m_launcher = LectoroReaderViewController::create();
    m_launcher->setDelegate(m_host);
    uitest::showInWindow(m_launcher);
    reader = openHeld();
    ASSERT_TRUE(reader);
    settle();
    renderer = rendererOf(*reader);
    ASSERT_EQ(renderer->isScrollMode(), GetParam().scroll);
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 0);
    takeMyDataRow(*reader, false, "highlight-after-reopening");
    expectKeptScreen(*highlight);
    takeChapterRow(*reader, 0);
    takeMyDataRow(*reader, true, "note-after-reopening");
    expectKeptScreen(*note);
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, RecordPlaceJourney,
    ::testing::Values(LandingReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, false, "PhoneUprightPaged" },
        LandingReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft, "PhoneTurned" }, false, "PhoneTurnedPaged" },
        LandingReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait, "TabletUpright" }, false, "TabletUprightPaged" },
        LandingReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, false, "TabletTurnedPaged" },
        LandingReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, true, "PhoneUprightScrolled" },
        LandingReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft, "PhoneTurned" }, true, "PhoneTurnedScrolled" },
        LandingReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait, "TabletUpright" }, true, "TabletUprightScrolled" },
        LandingReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, true, "TabletTurnedScrolled" }),
    [](const ::testing::TestParamInfo<LandingReading>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lectoro::journeys
