// A reflowable book's layout as the reader chooses it on the layout sheet: the choices shape
// the page at once, stay with the book when it is closed and opened again, and scrolling
// brings the vertical page slider, which follows the reading and moves it; a turned tablet
// shows two pages side by side. Each journey is walked on a phone and a tablet, upright and
// turned.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableSliderPopUpView.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/ReaderFontSettingsVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowScroll.h"
#include "companion/renderer/ReflowSpread.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {
namespace {

// The reading mode, size step and alignment chosen, by their values.
constexpr int64_t sepia = 1;
constexpr int64_t largeStep = 3;
constexpr int64_t centred = 1;

class ReflowableLayoutJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    std::shared_ptr<ReaderViewController> openHeld(SampleBook book)
    {
        auto reader = open(book, GetParam().idiom);
        if (reader)
            holdAs(GetParam().orientation);
        return reader;
    }

    // The layout sheet, opened from its item on the bottom bar.
    std::shared_ptr<ReflowableLayoutSettingSheet> openSheet(ReaderViewController& reader)
    {
        EXPECT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemFontSetting));
        auto sheet = presentedScreen<ReflowableLayoutSettingSheet>(reader);
        EXPECT_TRUE(sheet) << "the layout sheet is presented";
        if (sheet) {
            for (const auto& button : sheet->buttons("scroll"))
                EXPECT_TRUE(uitest::isTouchable(*button));
        }
        return sheet;
    }

    // A finger on the page above the card closes the sheet.
    void closeSheet(ReaderViewController& reader, ReflowableLayoutSettingSheet& sheet)
    {
        const ui::Rect card = sheet.card()->frame();
        ASSERT_GT(card.minY(), 20) << "page shows above the card";
        ASSERT_TRUE(tapAndSettle(*sheet.view(), ui::Point { card.midX(), card.minY() / 2 }));
        EXPECT_FALSE(reader.presentedViewController());
    }

    // The book read as a scroll, chosen on the layout sheet, which a tap above it closes.
    ::testing::AssertionResult readAsScroll(ReaderViewController& reader)
    {
        auto sheet = openSheet(reader);
        if (!sheet)
            return ::testing::AssertionFailure() << "no layout sheet";
        if (auto tapped = tapAndSettle(*sheet->buttons("scroll").at(1)); !tapped)
            return tapped;
        closeSheet(reader, *sheet);
        settle();
        if (!rendererOf(reader)->isScrollMode())
            return ::testing::AssertionFailure() << "the book is not read as a scroll";
        return ::testing::AssertionSuccess();
    }

    // The option of a section whose value is `value`, by the order the sheet offers them.
    static std::shared_ptr<ui::Button> option(ReflowableLayoutSettingSheet& sheet, const std::string& section,
        const std::vector<int64_t>& options, int64_t value)
    {
        auto found = std::find(options.begin(), options.end(), value);
        auto buttons = sheet.buttons(section);
        if (found == options.end() || static_cast<size_t>(found - options.begin()) >= buttons.size())
            return nullptr;
        return buttons[static_cast<size_t>(found - options.begin())];
    }

    // The page's lines on screen, as the painter sets them: each line's left and right ends.
    static std::map<double, std::pair<double, double>> linesOnScreen(companion::BookRenderer& renderer)
    {
        std::map<double, std::pair<double, double>> lines;
        auto shown = renderer.currentReflowPage();
        if (!shown)
            return lines;
        const companion::PageTextLayout* whole = renderer.textLayoutForPage(shown->chapter);
        if (!whole)
            return lines;
        const double top = renderer.scrollView() ? renderer.scrollView()->contentOffset().y : 0;
        const double bottom = top + renderer.view()->bounds().height();
        const std::string& text = whole->text();
        const size_t end = std::min(shown->textEnd, text.size());
        const size_t start = std::min(shown->textStart, end);
        companion::PageTextLayout page(text.substr(start, end - start), renderer.pageSize(shown->chapter),
            whole->style().forRange(start, end));
        for (const auto& run : page.runs()) {
            if (run.rect.minY() < top || run.rect.maxY() > bottom)
                continue;
            auto [found, added] = lines.try_emplace(run.rect.origin.y, run.rect.minX(), run.rect.maxX());
            if (!added) {
                found->second.first = std::min(found->second.first, run.rect.minX());
                found->second.second = std::max(found->second.second, run.rect.maxX());
            }
        }
        return lines;
    }

    // Every line on screen stands as far from the left margin as from the right, and the
    // short ones visibly so.
    static void expectCentredLines(companion::BookRenderer& renderer)
    {
        auto lines = linesOnScreen(renderer);
        ASSERT_GT(lines.size(), 3u) << "lines on screen";
        const auto& insets = renderer.reflowLayout().insets;
        const double left = insets.left;
        const double right = renderer.view()->bounds().width() - insets.right;
        size_t indented = 0;
        for (const auto& [y, ends] : lines) {
            EXPECT_NEAR(ends.first - left, right - ends.second, 1.0) << "line at " << y;
            indented += ends.first - left > 20;
        }
        EXPECT_GT(indented, 0u) << "a short line stands off the left margin";
    }

    // Home closes the book; the host opens it again with a new launcher, so what it shows
    // comes from the store.
    std::shared_ptr<ReaderViewController> closeAndOpenAgain(std::shared_ptr<ReaderViewController>& reader, SampleBook book)
    {
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        reader.reset();
        ui::Environment::current().rotateTo(ui::Orientation::Portrait);
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        auto opened = openHeld(book);
        settle();
        return opened;
    }

    static std::shared_ptr<SliderBarView> verticalSlider(ReaderViewController& reader)
    {
        auto* slider = reader.reflowable().slider();
        return slider ? slider->viewForSliderBar() : nullptr;
    }

    // The slider shows inside the screen, upright and touchable, its track as long as the
    // book's height gives it.
    static void expectSliderOnScreen(ReaderViewController& reader)
    {
        auto bar = verticalSlider(reader);
        ASSERT_TRUE(bar) << "scrolling brings the vertical slider";
        EXPECT_FALSE(bar->isHidden()) << "the book's data has arrived";
        uitest::settleLayout();
        const ui::Rect screen { { 0, 0 }, ui::Environment::current().screenSize() };
        const ui::Rect frame = bar->convertRectTo(bar->bounds(), nullptr);
        EXPECT_TRUE(screen.contains(frame)) << "slider at " << frame.minX() << "–" << frame.maxX() << " × "
                                            << frame.minY() << "–" << frame.maxY() << " on a " << screen.width()
                                            << "-wide screen";
        EXPECT_GT(frame.minX(), screen.width() - 120) << "at the trailing edge";
        const ui::Rect track = bar->pageSlider()->convertRectTo(bar->pageSlider()->bounds(), nullptr);
        EXPECT_GT(track.height(), 4 * track.width()) << "the track runs down the screen";
        EXPECT_GT(track.height(), screen.height() / 3);
        EXPECT_TRUE(uitest::isTouchable(*bar->pageSlider()));
        EXPECT_GT(bar->pageSlider()->maximumValue(), 1);
    }
};

TEST_P(ReflowableLayoutJourney, ChoicesStayWithTheBookWhenItIsOpenedAgain)
{
    auto reader = openHeld(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto sheet = openSheet(*reader);
    ASSERT_TRUE(sheet);
    picture("layout-sheet");
    EXPECT_EQ(sheet->fontSizeTitle(), "Size: Default");

    auto sepiaButton = option(*sheet, "mode", sheet->readerModeOptions, sepia);
    auto centreButton = option(*sheet, "alignment", sheet->textAlignmentOptions, centred);
    ASSERT_TRUE(sepiaButton && centreButton);
    ASSERT_TRUE(tapAndSettle(*sepiaButton));
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("size").back()));
    ASSERT_TRUE(tapAndSettle(*centreButton));
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("scroll").at(1)));
    EXPECT_EQ(sheet->fontSizeTitle(), "Size: Large") << "A+ sets the text larger than the default";
    picture("layout-sheet-chosen");
    closeSheet(*reader, *sheet);
    sheet.reset();

    auto renderer = rendererOf(*reader);
    EXPECT_EQ(renderer->reflowLayout().fontSize, 22) << "larger than the default 18";
    EXPECT_TRUE(renderer->isScrollMode());
    expectCentredLines(*renderer);
    picture("chosen");

    renderer.reset();
    reader = closeAndOpenAgain(reader, SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    picture("reopened");
    EXPECT_EQ(renderer->settings().readerMode, sepia);
    EXPECT_EQ(renderer->settings().fontSizeStep, largeStep);
    EXPECT_EQ(renderer->reflowLayout().fontSize, 22);
    EXPECT_EQ(renderer->settings().textAlignment, centred);
    EXPECT_TRUE(renderer->isScrollMode()) << "the book opens as a scroll";
    expectCentredLines(*renderer);
    auto* count = reader->reflowable().pageCount();
    ASSERT_TRUE(count && count->reflowableSliderPageCountView());
    EXPECT_EQ(count->reflowableSliderPageCountView()->backgroundColor(), UIColorExpanded::colorWithHexString("#FAF3E8"))
        << "the strip under the page is sepia too";
    expectSliderOnScreen(*reader);

    sheet = openSheet(*reader);
    ASSERT_TRUE(sheet);
    picture("layout-sheet-reopened");
    EXPECT_TRUE(option(*sheet, "mode", sheet->readerModeOptions, sepia)->isSelected());
    EXPECT_TRUE(option(*sheet, "alignment", sheet->textAlignmentOptions, centred)->isSelected());
    EXPECT_TRUE(sheet->buttons("scroll").at(1)->isSelected());
    EXPECT_FALSE(sheet->buttons("scroll").at(0)->isSelected());
    EXPECT_EQ(sheet->fontSizeTitle(), "Size: Large");
    closeSheet(*reader, *sheet);
    expectReading(*reader);
}

// Reset gives the default size back, on the page and in the store: the book opens again in
// it, not in the size the reader had reset.
TEST_P(ReflowableLayoutJourney, AResetSizeStaysResetWhenTheBookIsOpenedAgain)
{
    auto reader = openHeld(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto sheet = openSheet(*reader);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("size").back()));
    EXPECT_EQ(sheet->fontSizeTitle(), "Size: Large");
    ASSERT_FALSE(sheet->buttons("reset").empty());
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("reset").front()));
    sheet.reset();
    settle();
    auto renderer = rendererOf(*reader);
    EXPECT_EQ(renderer->settings().fontSizeStep, 0);
    auto slider = verticalSlider(*reader);
    EXPECT_FALSE(slider && !slider->isHidden()) << "a paged book has no scroll slider after a reset";
    picture("after-reset");

    renderer.reset();
    reader = closeAndOpenAgain(reader, SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    EXPECT_EQ(renderer->settings().fontSizeStep, 0) << "the book opens at the size the reset gave";
    EXPECT_EQ(renderer->reflowLayout().fontSize, 18);
    sheet = openSheet(*reader);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->fontSizeTitle(), "Size: Default");
    picture("reopened-after-reset");
    // The sheet names itself and leaves most of the page above it, where a change shows;
    // its Done closes it.
    EXPECT_EQ(sheet->titleLabel()->text(), "Text settings");
    const double screenHeight = reader->view()->bounds().height();
    EXPECT_GE(sheet->card()->frame().minY(), screenHeight / 3) << "the page shows above the sheet";
    ASSERT_TRUE(uitest::isTouchable(*sheet->doneButton()));
    EXPECT_EQ(sheet->doneButton()->currentTitle(), "Done");
    ASSERT_TRUE(tapAndSettle(*sheet->doneButton()));
    EXPECT_FALSE(reader->presentedViewController()) << "Done closes the sheet";
}

// Read as a scroll to the book's last screen, the strip says no time is left, as it does on
// the last page.
TEST_P(ReflowableLayoutJourney, TheLastScreenOfAScrolledBookHasNoTimeLeft)
{
    auto reader = openHeld(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(readAsScroll(*reader));
    auto renderer = rendererOf(*reader);
    for (int turns = 0; turns < 500 && renderer->swipe(companion::RendererSwipe::Left); ++turns)
        settle();
    auto* count = reader->reflowable().pageCount();
    ASSERT_TRUE(count && count->reflowableSliderPageCountView());
    EXPECT_EQ(count->reflowableSliderPageCountView()->readingTimeLeftLabel()->text(),
        "0 " + LocalizationHelper::localizedStringWithKey("MIN_LEFT"));
    picture("scrolled-to-the-end");
}

TEST_P(ReflowableLayoutJourney, TheScrollSliderFollowsTheReadingAndMovesIt)
{
    auto reader = openHeld(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(verticalSlider(*reader)) << "pages have no vertical slider";
    ASSERT_TRUE(readAsScroll(*reader));
    auto renderer = rendererOf(*reader);
    expectSliderOnScreen(*reader);
    picture("scroll-mode");

    // Held the other way, the slider is built again inside the screen.
    turn(turnedFrom(GetParam().orientation));
    settle();
    expectSliderOnScreen(*reader);
    picture("scroll-mode-turned");

    // The reader scrolls: the thumb follows.
    auto bar = verticalSlider(*reader);
    ASSERT_TRUE(bar);
    auto slider = bar->pageSlider();
    const double before = slider->value();
    ASSERT_TRUE(renderer->scrollView()->simulateDrag({ 0, -400 }));
    settle();
    EXPECT_GT(slider->value(), before) << "the thumb moves down with the reading";

    // A drag of the thumb to 60% of the book names where it goes, and letting go goes there
    // (a fifth into a chapter of the sample's twelve alike).
    const float target = static_cast<float>(slider->maximumValue() * 0.6);
    auto* pageSlider = reader->reflowable().slider();
    auto found = pageSlider->getCurrentChapterWithSliderValue(target);
    ASSERT_TRUE(found.chapter);
    ASSERT_TRUE(uitest::setSliderValue(*slider, target));
    auto popUp = pageSlider->reflowableSliderPopUpView();
    ASSERT_TRUE(popUp);
    EXPECT_FALSE(popUp->chapterNameLabel()->text().empty()) << "the pop-up names the chapter";
    EXPECT_NE(popUp->chapterLabel()->text().find("Page"), std::string::npos) << popUp->chapterLabel()->text();
    settle();
    picture("slider-released");
    ASSERT_FALSE(renderer->getActivePages().empty());
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, found.chapter->fileIndex);
    const double column = renderer->pageView(found.chapter->fileIndex)->frame().height();
    const double expected = std::min(static_cast<double>(found.remainder),
        companion::maximumScrollOffset(column, renderer->reflowLayout()));
    EXPECT_NEAR(renderer->scrollView()->contentOffset().y, expected, 1.0) << "the reader lands where the thumb was let go";
    // The thumb stays there, or at the chapter's last screen when it was let go in it.
    const double landed = target - (static_cast<double>(found.remainder) - expected);
    EXPECT_NEAR(slider->value(), landed, 1.0 + slider->maximumValue() / 1000) << "and the thumb stays there";

    // Another family rebuilds the slider, which comes back with the book's sizes.
    auto sheet = openSheet(*reader);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("family").at(2)));
    closeSheet(*reader, *sheet);
    settle();
    expectSliderOnScreen(*reader);
    expectReading(*reader);
}

// Read as a scroll, the text runs on under the bars: with the bars in, the bottom bar lies
// over the lines scrolled under it, and a tap on the page takes the bars away again.
TEST_P(ReflowableLayoutJourney, TheBarsComeInOverAScrolledPage)
{
    auto reader = openHeld(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(readAsScroll(*reader));
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(uitest::pan(*renderer->scrollView(), { 0, -300 }));
    settle();
    ASSERT_GT(renderer->scrollView()->contentOffset().y, 0) << "the text is scrolled";
    ASSERT_TRUE(testing::showBars(*reader));
    settle();
    picture("scrolled-bars-in");
    // The state the screen check's allow list names this screen by, whatever reached it.
    EXPECT_EQ(readerStateFacts(*reader), (std::set<std::string> { "scroll-mode", "bars-shown" }));
    auto bottom = reader->context().playerBottomActionBarView;
    ASSERT_TRUE(bottom);
    const ui::Rect bar = uitest::visibleRectInWindow(*bottom);
    EXPECT_FALSE(bar.isEmpty()) << "the bottom bar shows";
    EXPECT_GT(bar.maxY(), uitest::visibleRectInWindow(*renderer->view()).maxY() - bar.height())
        << "it lies over the scrolled text, which runs to the reader's bottom edge";
    ASSERT_TRUE(testing::tapPage(*reader));
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_TRUE(reader->isPlayerActionBarHidden());
    picture("scrolled-bars-away");
    EXPECT_EQ(readerStateFacts(*reader), (std::set<std::string> { "scroll-mode" }));
}

// The book's screens as the reader scrolls it, worked out from its chapters' text in the
// renderer's layout: what the strip and the slider's pop-up must count with.
struct ScrolledBook {
    std::vector<int64_t> screens;
    std::vector<int64_t> columns;

    int64_t total() const { return std::accumulate(screens.begin(), screens.end(), int64_t { 0 }); }
    int64_t screensBefore(size_t chapter) const
    {
        return std::accumulate(screens.begin(), screens.begin() + static_cast<std::ptrdiff_t>(chapter), int64_t { 0 });
    }
    int64_t pointsBefore(size_t chapter) const
    {
        return std::accumulate(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(chapter), int64_t { 0 });
    }
};

ScrolledBook scrolledBook(companion::BookRenderer& renderer)
{
    ScrolledBook book;
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer.currentBook());
    if (!epub)
        return book;
    const auto& layout = renderer.reflowLayout();
    for (const auto& chapter : epub->chapters) {
        const double column = companion::scrollColumnHeight(chapter->content()->text, layout, *chapter->content());
        book.columns.push_back(static_cast<int64_t>(column));
        book.screens.push_back(static_cast<int64_t>(companion::screensOfColumn(column, layout)));
    }
    return book;
}

// The strip's "Page p of c | A / B " (or "A-A' / B", two pages on a turned tablet): the
// page's place in the book, the last page shown, and the book's total.
struct PlaceInBook {
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;
};

std::optional<PlaceInBook> placeInBook(const std::string& strip)
{
    static const std::regex place(R"(\| (\d+)(?:-(\d+))? / (\d+))");
    std::smatch found;
    if (!std::regex_search(strip, found, place))
        return std::nullopt;
    PlaceInBook read { std::stoll(found[1]), std::stoll(found[1]), std::stoll(found[3]) };
    if (found[2].matched)
        read.last = std::stoll(found[2]);
    return read;
}

class ReflowablePageNumberJourney : public ReflowableLayoutJourney {
protected:
    // The book is laid out in the background over a few hops between threads; a busy machine
    // may need more than one settling for all of them.
    static void settleUntilLaidOut(companion::BookRenderer& renderer)
    {
        for (int round = 0; round < 20 && !renderer.reflowBookPageCount(); ++round)
            settle();
    }

    std::string stripText(ReaderViewController& reader)
    {
        auto* count = reader.reflowable().pageCount();
        auto strip = count ? count->reflowableSliderPageCountView() : nullptr;
        EXPECT_TRUE(strip && !strip->isHidden()) << "the strip shows under the page";
        return strip ? strip->pageLabel()->text() : std::string();
    }

    // The strip places the page on screen in the whole book as laid out now.
    void expectStripPlacesTheScreen(ReaderViewController& reader, const ScrolledBook& book)
    {
        auto renderer = rendererOf(reader);
        ASSERT_FALSE(renderer->getActivePages().empty());
        const auto chapter = static_cast<size_t>(renderer->getActivePages().front().fileIndex);
        ASSERT_LT(chapter, book.screens.size());
        const double column = static_cast<double>(book.columns[chapter]);
        const int64_t screen = static_cast<int64_t>(
            companion::screenAtOffset(renderer->scrollView()->contentOffset().y, column, renderer->reflowLayout()));
        const std::string text = stripText(reader);
        auto place = placeInBook(text);
        ASSERT_TRUE(place) << "the strip shows the page's place in the book: " << text;
        EXPECT_EQ(place->total, book.total()) << text;
        EXPECT_EQ(place->first, book.screensBefore(chapter) + screen + 1) << text << " in chapter " << chapter;
        EXPECT_LE(place->last, place->total) << text;
    }

    // The thumb dragged by a finger to `share` of the track, held there (the pop-up is read
    // and pictured), then let go. Answers the chapter the thumb was held in.
    size_t dragThumbFar(ReaderViewController& reader, const ScrolledBook& book, double share, const std::string& step)
    {
        auto bar = verticalSlider(reader);
        EXPECT_TRUE(bar);
        if (!bar)
            return 0;
        auto slider = bar->pageSlider();
        auto popUp = reader.reflowable().slider()->reflowableSliderPopUpView();
        EXPECT_TRUE(popUp);
        const float target = static_cast<float>(slider->maximumValue() * share);
        size_t chapter = 0;
        while (chapter + 1 < book.columns.size() && book.pointsBefore(chapter + 1) < static_cast<int64_t>(target))
            ++chapter;
        const int64_t offset = static_cast<int64_t>(target) - book.pointsBefore(chapter);
        const auto screenHeight = static_cast<int64_t>(reader.view()->bounds().height());
        const int64_t expected = book.screensBefore(chapter) + (offset + screenHeight - 1) / screenHeight;

        std::string held;
        std::string heldTimeLeft;
        std::string heldShare;
        std::string thumbShare;
        auto watching = slider->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) {
            if (!popUp || popUp->alpha() < 1)
                return;
            held = popUp->chapterLabel()->text();
            if (popUp->readingTimeLeftLabel()->alpha() > 0)
                heldTimeLeft = popUp->readingTimeLeftLabel()->text();
            heldShare = bar->percentageLabel()->text();
            thumbShare = std::to_string(
                static_cast<int64_t>(std::trunc(slider->value() / slider->maximumValue() * 100))) + "%";
            picture(step + "-held");
        });
        EXPECT_TRUE(uitest::setSliderValue(*slider, target));
        slider->removeTarget(watching);
        EXPECT_EQ(held, "Page " + std::to_string(expected))
            << "held in chapter " << chapter << " of " << book.screens.size() << ", " << offset << " points in";
        // The share under the track is the thumb's while it is held, not the place left.
        EXPECT_EQ(heldShare, thumbShare);
        settle();
        picture(step + "-released");
        // The pop-up's time left is the held place's: the strip tells the same once there.
        auto* count = reader.reflowable().pageCount();
        auto strip = count ? count->reflowableSliderPageCountView() : nullptr;
        EXPECT_TRUE(strip);
        if (strip)
            expectMinutesNear(heldTimeLeft, strip->readingTimeLeftLabel()->text());
        return chapter;
    }

    // Two "N min left" texts a minute apart at most: the held place is estimated from the
    // chapter's positions, the page let go at names the block at its top.
    static void expectMinutesNear(const std::string& held, const std::string& released)
    {
        static const std::regex minutes(R"(^(\d+) min left$)");
        std::smatch heldMinutes;
        std::smatch releasedMinutes;
        ASSERT_TRUE(std::regex_match(held, heldMinutes, minutes)) << "held: " << held;
        ASSERT_TRUE(std::regex_match(released, releasedMinutes, minutes)) << "released: " << released;
        EXPECT_LE(std::abs(std::stoi(heldMinutes[1]) - std::stoi(releasedMinutes[1])), 1)
            << "held " << held << ", released " << released;
    }

    void readFarPagesBeforeVisitingThem(SampleBook sample)
    {
        auto reader = openHeld(sample);
        ASSERT_TRUE(reader);
        auto renderer = rendererOf(*reader);
        settleUntilLaidOut(*renderer);
        // From the first page the strip counts the whole book, read page by page.
        const std::string first = stripText(*reader);
        auto place = placeInBook(first);
        ASSERT_TRUE(place) << first;
        ASSERT_TRUE(renderer->reflowBookPageCount());
        EXPECT_EQ(place->total, *renderer->reflowBookPageCount()) << first;
        EXPECT_EQ(place->first, 1) << first;
        EXPECT_LE(place->last, place->total) << first;

        auto sheet = openSheet(*reader);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(tapAndSettle(*sheet->buttons("scroll").at(1)));
        closeSheet(*reader, *sheet);
        sheet.reset();
        settle();
        ASSERT_TRUE(renderer->isScrollMode());
        expectSliderOnScreen(*reader);
        ScrolledBook book = scrolledBook(*renderer);
        ASSERT_GT(book.screens.size(), 2u);
        expectStripPlacesTheScreen(*reader, book);
        picture("first-screen");

        // Far into the book, none of the chapters before read.
        const size_t chapter = dragThumbFar(*reader, book, 0.85, "far");
        EXPECT_GT(chapter, 1u) << "the thumb was let go past the chapters read";
        ASSERT_FALSE(renderer->getActivePages().empty());
        EXPECT_EQ(static_cast<size_t>(renderer->getActivePages().front().fileIndex), chapter);
        expectStripPlacesTheScreen(*reader, book);

        // Turned, the book is laid out again: the strip counts the new screens, and so does
        // the pop-up, wherever the thumb goes.
        turn(turnedFrom(GetParam().orientation));
        settle();
        expectSliderOnScreen(*reader);
        ScrolledBook turned = scrolledBook(*renderer);
        expectStripPlacesTheScreen(*reader, turned);
        picture("turned");
        dragThumbFar(*reader, turned, 0.4, "turned");
        expectStripPlacesTheScreen(*reader, turned);
        dragThumbFar(*reader, turned, 0.95, "turned-end");
        expectStripPlacesTheScreen(*reader, turned);
        expectReading(*reader);
    }
};

TEST_P(ReflowablePageNumberJourney, FarPagesOfTheReflowableSampleAreNumberedInTheWholeBook)
{
    readFarPagesBeforeVisitingThem(SampleBook::ReflowableEpub);
}

TEST_P(ReflowablePageNumberJourney, FarPagesOfTheLongSampleAreNumberedInTheWholeBook)
{
    readFarPagesBeforeVisitingThem(SampleBook::LongEpub);
}

// A turned tablet shows two pages of a chapter side by side; the strip names both
// ("A-A+1 / total"), each turn moves on by both, the last screen reads as the whole book
// read, and words on the right-hand page are selected and highlighted where they stand.
// Other devices show one page.
class ReflowSpreadJourney : public ReflowablePageNumberJourney {
protected:
    // The host's theme lists highlight colours, so the selection pop-up offers them.
    void setUpHost() override { testing::writeHostThemeWithHighlightColours(m_storage / "host"); }

    bool twoPages() const
    {
        return GetParam().idiom == ui::UserInterfaceIdiom::Pad && ui::isLandscape(GetParam().orientation);
    }
};

TEST_P(ReflowSpreadJourney, EachTurnMovesOnByThePagesShownToTheWholeBookRead)
{
    auto reader = openHeld(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    settleUntilLaidOut(*renderer);
    ASSERT_TRUE(renderer->reflowBookPageCount());
    EXPECT_EQ(renderer->reflowLayout().twoPages, twoPages());
    picture("first-pages");

    auto shown = placeInBook(stripText(*reader));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, 1);
    EXPECT_EQ(shown->total, *renderer->reflowBookPageCount());
    int turns = 0;
    int pairs = 0;
    while (true) {
        if (shown->last > shown->first)
            ++pairs;
        // The strip names the page shown first and the next one; a turn moves on by the pages
        // the renderer shows: two, or the last page of a chapter alone.
        EXPECT_LE(shown->last - shown->first, twoPages() ? 1 : 0);
        auto page = renderer->currentReflowPage();
        ASSERT_TRUE(page);
        const int64_t pagesShown = twoPages() && page->index + 1 < page->count ? 2 : 1;
        if (twoPages())
            EXPECT_EQ(page->index % 2, 0u) << "pairs start at a chapter's odd pages";
        ASSERT_FALSE(m_host->readPercentages.empty());
        if (shown->last < shown->total)
            EXPECT_LT(m_host->readPercentages.back(), 100) << "at pages " << shown->first << "-" << shown->last;
        if (!renderer->swipe(renderer->isRightToLeft() ? companion::RendererSwipe::Right : companion::RendererSwipe::Left))
            break;
        settle();
        ++turns;
        if (turns == 2)
            picture("turned-twice");
        auto next = placeInBook(stripText(*reader));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->first, shown->first + pagesShown) << "a turn moves on by the pages shown";
        shown = next;
        ASSERT_LT(turns, 1000);
    }
    picture("last-pages");
    EXPECT_EQ(shown->last, shown->total) << "the last screen shows the book's last page";
    EXPECT_EQ(m_host->readPercentages.back(), 100);
    EXPECT_EQ(pairs > 0, twoPages());
    expectReading(*reader);
}

TEST_P(ReflowSpreadJourney, WordsOnTheSecondPageAreHighlightedWhereTheyStand)
{
    if (!twoPages())
        GTEST_SKIP() << "one page at a time held this way";
    auto reader = openHeld(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    // On to the first screen of two pages (a title page stands alone).
    auto page = renderer->currentReflowPage();
    for (int turns = 0; page && page->index + 1 >= page->count && turns < 20; ++turns) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
        settle();
        page = renderer->currentReflowPage();
    }
    ASSERT_TRUE(page);
    auto second = renderer->reflowPage(page->chapter, page->index + 1);
    ASSERT_TRUE(second) << "a chapter of the book has two pages";
    // A finger pressed on the second page's first line selects the word under it.
    auto frame = renderer->pageFrameInView(page->chapter);
    ASSERT_TRUE(frame);
    const auto& layout = renderer->reflowLayout();
    const double secondLeft = companion::reflowSpreadColumnLefts(frame->width(), renderer->isRightToLeft())[1];
    const ui::Point onRight { frame->minX() + secondLeft + layout.insets.left + 2,
        frame->minY() + layout.insets.top + layout.lineHeight / 2 };
    ASSERT_TRUE(renderer->selectBetweenPoints(onRight, onRight));
    settle();
    ASSERT_TRUE(renderer->selection());
    const auto& text = renderer->selection()->text;
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook());
    const std::string& chapterText = epub->chapters.at(static_cast<size_t>(page->chapter))->content()->text;
    EXPECT_EQ(chapterText.find(text, second->textStart), second->textStart)
        << "the selected word '" << text << "' opens the second page";
    EXPECT_GT(renderer->selection()->rectInView.minX(), frame->midX());
    auto popup = reader->highlightRoad().highlightView();
    ASSERT_TRUE(popup && popup->window()) << "the pop-up shows over the selection";
    picture("selected-on-the-right");

    // The pop-up's first colour.
    std::shared_ptr<ui::Button> colour;
    std::function<void(const ui::View&)> find = [&](const ui::View& view) {
        for (const auto& child : view.subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(child);
            if (button && !colour && button->accessibilityIdentifier() == "ReaderHighlightPopUpColor")
                colour = button;
            find(*child);
        }
    };
    find(*popup);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));
    auto highlights = renderer->overlayForPage(page->chapter).highlights;
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights.front()->text.str(), text);
    picture("highlighted-on-the-right");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(HeldDevices, ReflowableLayoutJourney, everyHeldDevice(), heldDeviceName);
INSTANTIATE_TEST_SUITE_P(HeldDevices, ReflowablePageNumberJourney, everyHeldDevice(), heldDeviceName);
INSTANTIATE_TEST_SUITE_P(HeldDevices, ReflowSpreadJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
