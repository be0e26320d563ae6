// A contextual note's icon stands by the words it was written on, wherever the page as shown
// now sets them: after the text is set larger, after the device is turned (a turned tablet's
// two columns into one), read in pages or as a scroll, and after a turn of the page away and
// back. The words are found where the page is painted in the note's colour, in a picture of
// the window; the icon is measured in the window.

#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/TextView.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace lectoro::journeys {
namespace {

// An icon by its words stands on the first line of them, its left edge no further past that
// line's end than this (the gap the renderer leaves, and a pixel's rounding).
constexpr double mostPastTheWords = 6;

// The bands of the window painted in the note's colour (its passage's highlight on white
// paper), one per line, top to bottom, in window points. Pixels inside `leaveOut` (the icon,
// drawn in the same colour) are not counted.
std::vector<ui::Rect> linesPaintedIn(const ui::Color& colour, const ui::Rect& leaveOut)
{
    std::vector<ui::Rect> lines;
    auto path = std::filesystem::temp_directory_path()
        / ("lectoro-note-icon-" + std::to_string(::getpid()) + ".png");
    auto window = ui::Environment::current().keyWindow();
    if (!window || !companion::writeWindowPicture(*window, path.string()))
        return lines;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    std::filesystem::remove(path);
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return lines;
    const double scale = ui::Environment::current().screenScale();
    const int width = cairo_image_surface_get_width(picture.get());
    const int height = cairo_image_surface_get_height(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    auto near = [](uint32_t channel, double component) {
        return std::abs(static_cast<double>(channel) - component * 255) <= 4;
    };
    std::optional<ui::Rect> band;
    for (int y = 0; y < height; ++y) {
        int left = width, right = -1;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
            const bool painted = near(pixel >> 16 & 0xFF, colour.redComponent())
                && near(pixel >> 8 & 0xFF, colour.greenComponent())
                && near(pixel & 0xFF, colour.blueComponent());
            if (!painted || leaveOut.contains(ui::Point { (x + 0.5) / scale, (y + 0.5) / scale }))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (right < 0) {
            if (band)
                lines.push_back(*band);
            band.reset();
            continue;
        }
        const ui::Rect row { left / scale, y / scale, (right + 1 - left) / scale, 1 / scale };
        band = band ? band->unionWith(row) : row;
    }
    if (band)
        lines.push_back(*band);
    // A band a pixel or two high is a note's underline or an edge, not a line of words.
    std::erase_if(lines, [](const ui::Rect& line) { return line.height() < 6; });
    return lines;
}

struct NoteIconCase {
    ui::UserInterfaceIdiom idiom;
    ui::Orientation writtenHeld;
    // The step after the note is written: the text a size larger, or the device turned upright.
    bool largerText;
    bool scrolled;
    const char* name;
};

class ContextualNoteIconJourney : public HostThemedJourney,
                                  public ::testing::WithParamInterface<NoteIconCase> {
protected:
    // Words of the page on screen selected, the pop-up's Note item tapped, a note typed and
    // posted: the note in the store.
    std::shared_ptr<SDKHighlightVO> writeNote(ReaderViewController& reader, size_t firstWord, size_t lastWord)
    {
        auto renderer = rendererOf(reader);
        const auto chapter = renderer->getActivePages().front().fileIndex;
        if (!renderer->selectWords(chapter, firstWord, lastWord)) {
            ADD_FAILURE() << "no words selected";
            return nullptr;
        }
        settle();
        auto note = highlightPopupButton(reader, HighlightItemType::Note);
        if (!note || !tapAndSettle(*note)) {
            ADD_FAILURE() << "the pop-up's Note item takes no tap";
            return nullptr;
        }
        auto editor = presentedScreen<StickyNotesViewController>(reader);
        if (!editor || !uitest::landOn(*editor->noteTextView())
            || !editor->noteTextView()->insertText("Ask about it") || !tapAndSettle(*editor->postButton())) {
            ADD_FAILURE() << "the note is not written";
            return nullptr;
        }
        auto stored = reader.context().dbManager->highlightBookID("1001", reader.user()->numericUserID());
        if (stored.size() != 1u || stored[0]->isStickyNote || stored[0]->noteText.empty()) {
            ADD_FAILURE() << "the store holds " << stored.size() << " records, not the one contextual note";
            return nullptr;
        }
        expectReading(reader);
        return stored[0];
    }

    // The note's icon in the window, by its record; none when it is not on screen.
    static std::shared_ptr<UGCLabel> iconOf(ReaderViewController& reader, const SDKHighlightVO& note)
    {
        uitest::settleLayout();
        for (const auto& label : uitest::findDescendants<UGCLabel>(reader.rendererView()->view())) {
            if (label->highlightVO() && label->highlightVO()->localID == note.localID && label->window()
                && !label->isHidden())
                return label;
        }
        return nullptr;
    }

    // The icon stands on the first line of its words as painted, just after them or over
    // their end where the page leaves no room after them.
    void expectIconByItsWords(
        ReaderViewController& reader, const SDKHighlightVO& note, const std::string& step)
    {
        SCOPED_TRACE(step);
        picture(step);
        auto icon = iconOf(reader, note);
        ASSERT_TRUE(icon) << "the note's icon shows";
        const ui::Rect drawn = icon->convertRectTo(icon->bounds(), nullptr);
        const auto colour = UIColorExpanded::colorWithHexString(note.backgroundColor);
        ASSERT_TRUE(colour) << note.backgroundColor.str();
        const auto lines = linesPaintedIn(*colour, drawn);
        ASSERT_FALSE(lines.empty()) << "the note's words are painted on screen";
        const ui::Rect& first = lines.front();
        EXPECT_TRUE(drawn.minY() < first.maxY() && first.minY() < drawn.maxY())
            << "icon " << drawn << " is not on the words' first line " << first;
        EXPECT_LE(drawn.minX(), first.maxX() + mostPastTheWords)
            << "icon " << drawn << " stands off the words " << first;
        EXPECT_GE(drawn.minX(), first.minX()) << "icon " << drawn << " stands before the words " << first;
        EXPECT_TRUE((ui::Rect { { 0, 0 }, ui::Environment::current().screenSize() }).contains(drawn))
            << drawn;
    }

    // The layout sheet opened from the bar, its entries tapped, and closed with a tap on the
    // page above its card.
    void onTheLayoutSheet(ReaderViewController& reader, bool largerText, bool scrolled)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemFontSetting));
        auto sheet = presentedScreen<ReflowableLayoutSettingSheet>(reader);
        ASSERT_TRUE(sheet) << "the layout sheet is presented";
        if (largerText)
            ASSERT_TRUE(tapAndSettle(*sheet->buttons("size").back()));
        if (scrolled)
            ASSERT_TRUE(tapAndSettle(*sheet->buttons("scroll").at(1)));
        const ui::Rect card = sheet->card()->frame();
        ASSERT_TRUE(tapAndSettle(*sheet->view(), ui::Point { card.midX(), card.minY() / 2 }));
        EXPECT_FALSE(reader.presentedViewController());
    }
};

TEST_P(ContextualNoteIconJourney, TheIconFollowsItsWordsThroughANewLayout)
{
    const NoteIconCase& held = GetParam();
    auto reader = open(SampleBook::ReflowableEpub, held.idiom);
    ASSERT_TRUE(reader);
    holdAs(held.writtenHeld);
    if (held.scrolled) {
        onTheLayoutSheet(*reader, false, true);
        ASSERT_TRUE(rendererOf(*reader)->isScrollMode());
    }
    // Words of the first paragraph, past its first line.
    auto note = writeNote(*reader, 12, 14);
    ASSERT_TRUE(note);
    expectIconByItsWords(*reader, *note, "written");
    const ui::Rect storedPlace = note->noteRect;

    if (held.largerText) {
        onTheLayoutSheet(*reader, true, false);
        EXPECT_GT(rendererOf(*reader)->reflowLayout().fontSize, 18) << "the text is set larger";
        expectIconByItsWords(*reader, *note, "larger-text");
    } else {
        turn(ui::Orientation::Portrait);
        expectIconByItsWords(*reader, *note, "upright");
        turn(held.writtenHeld);
        expectIconByItsWords(*reader, *note, "turned-again");
    }
    // The icon still opens its note where it now stands.
    auto icon = iconOf(*reader, *note);
    ASSERT_TRUE(icon);
    const ui::Rect frame = icon->frame();
    ASSERT_TRUE(testing::tapPage(*reader,
        icon->superview()->convertPointTo(
            { frame.midX(), frame.midY() }, rendererOf(*reader)->view().get())));
    settle();
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "a tap on the icon opens the note";
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about it");
    ASSERT_TRUE(tapAndSettle(*editor->noteCancelButton()));
    expectReading(*reader);
    // What the note keeps of its place is what it was written with.
    auto stored = reader->context().dbManager->highlightBookID("1001", reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->noteRect, storedPlace);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ContextualNoteIconJourney,
    ::testing::Values(NoteIconCase { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, true, false,
                          "PhoneLargerText" },
        NoteIconCase {
            ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, true, true, "PhoneScrolledLargerText" },
        NoteIconCase { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft, false, false,
            "PhoneTurnedThenUpright" },
        NoteIconCase { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, false, false,
            "TabletTurnedThenUpright" },
        NoteIconCase { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, false, true,
            "TabletScrolledTurnedThenUpright" },
        NoteIconCase {
            ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait, true, false, "TabletLargerText" }),
    [](const auto& info) { return std::string(info.param.name); });

// A page turned away shows no icon of a note whose words it does not show; turned back, the
// icon is by its words again, also after the text was set larger on the page away.
class ContextualNotePageTurnJourney : public ContextualNoteIconJourney { };

TEST_P(ContextualNotePageTurnJourney, TheIconStaysWithItsWordsOverPageTurns)
{
    const NoteIconCase& held = GetParam();
    auto reader = open(SampleBook::LongEpub, held.idiom);
    ASSERT_TRUE(reader);
    holdAs(held.writtenHeld);
    auto renderer = rendererOf(*reader);
    auto note = writeNote(*reader, 12, 14);
    ASSERT_TRUE(note);
    expectIconByItsWords(*reader, *note, "written");

    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left)) << "the chapter has a page after";
    settle();
    picture("page-away");
    EXPECT_FALSE(iconOf(*reader, *note)) << "no icon on a page without its words";
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Right));
    settle();
    expectIconByItsWords(*reader, *note, "page-back");

    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
    settle();
    onTheLayoutSheet(*reader, true, false);
    picture("page-away-larger-text");
    // The larger text may bring the words onto the page shown; back at the chapter's start
    // they are by their icon whichever it was.
    for (int turns = 0; turns < 20 && renderer->swipe(companion::RendererSwipe::Right); ++turns)
        settle();
    settle();
    expectIconByItsWords(*reader, *note, "back-at-start-larger-text");
}

INSTANTIATE_TEST_SUITE_P(Holdings, ContextualNotePageTurnJourney,
    ::testing::Values(NoteIconCase { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, true, false,
                          "PhoneUpright" },
        NoteIconCase {
            ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, true, false, "TabletTurned" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lectoro::journeys
