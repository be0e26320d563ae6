/*
 * Builds and drives the vertical page slider of a reflowable book read in scroll mode.
 * addSliderBarForReflowableBook tears the bar down and rebuilds it in the delegate's host view,
 * pinned by four constraints, and adds the reusable pop-up. Renderer reports then set the slider's
 * maximum, grow the track through the height constraint and move the thumb. A drag fills the
 * pop-up through movesSlider, and a release sends a navigation target to the renderer through
 * didSliderScrollWithValue. Slider values are content points once isBookContentLoaded is set,
 * otherwise 1-based indices into bookCFIArray; m_sliderCompletedValue gates position reports until
 * a maximum has been set.
 */
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/reader/ReaderFont.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableSliderPopUpView.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/NumberLocalizationHandler.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace lectoro {

namespace {

// Waits on the main run loop before growing the track, restyling the thumb and repeating the CFI
// handling.
constexpr double growthDelay = 0.3;
constexpr double appearanceDelay = 0.3;
constexpr double cfiRecheckDelay = 1.0;
// The slider's container view is this many points shorter than the track length.
constexpr double containerInset = 40;

// Base of the trailing gap, by device and layout direction; the constraint triples it, so an iPad
// in a left-to-right language gets 45 points plus the safe-area right inset.
double trailingOffsetBase()
{
    if (isRTL())
        return isIpad() ? 10 : 6;
    return isIpad() ? 15 : 10;
}

// Turns a slider value into a whole number: NaN and infinities give 0, and clamping first keeps
// the cast inside int64_t. For example, 12.9 gives 12 and -3.7 gives -3.
int64_t truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(value, -9.0e18, 9.0e18)));
}

} // namespace

// A null metrics object is replaced by an empty one, so m_metrics is never null afterwards.
ReflowablePageSlider::ReflowablePageSlider(ReflowablePageSliderDelegate& delegate,
    std::shared_ptr<LXMVThemeVO> theme, std::weak_ptr<RendererViewController> renderer,
    std::shared_ptr<ReflowableChapterMetrics> metrics)
    : m_delegate(delegate)
    , m_theme(std::move(theme))
    , m_renderer(std::move(renderer))
    , m_metrics(metrics ? std::move(metrics) : std::make_shared<ReflowableChapterMetrics>())
{
}

// The host view still holds both views, so they are taken out of it here; destroying m_alive also
// drops any delayed step still pending.
ReflowablePageSlider::~ReflowablePageSlider()
{
    if (m_viewForSliderBar)
        m_viewForSliderBar->removeFromSuperview();
    if (m_popUpView)
        m_popUpView->removeFromSuperview();
}

void ReflowablePageSlider::setBook(std::shared_ptr<LectoroBookVO> book)
{
    m_book = std::move(book);
}

// Null when there is no book or it is not an EPUB; every method that needs chapters or CFIs
// returns early on null.
EPUBBookVO* ReflowablePageSlider::epubBook() const
{
    return dynamic_cast<EPUBBookVO*>(m_book.get());
}

// Gives 0 while the delegate has no view, which makes trackLength negative.
double ReflowablePageSlider::hostViewHeight() const
{
    auto view = m_delegate.sliderHostView();
    return view ? view->bounds().size.height : 0;
}

// The bars take 146 points on iPad and 110 elsewhere, so a 1024-point iPad view leaves 878.
double ReflowablePageSlider::trackLength() const
{
    return hostViewHeight() - (isIpad() ? 146 : 110);
}

// Clearing m_sliderCompletedValue makes position reports be ignored until a new maximum arrives.
// When the slider is disabled or there is no host view, the old bar stays removed and none is
// built.
void ReflowablePageSlider::addSliderBarForReflowableBook()
{
    if (m_viewForSliderBar) {
        m_viewForSliderBar->removeFromSuperview();
        m_viewForSliderBar = nullptr;
    }
    m_sliderCompletedValue = false;
    if (!m_isVerticalsliderEnable)
        return;
    auto hostView = m_delegate.sliderHostView();
    if (!hostView)
        return;

    // The track's growth from chapter reports starts again from zero for the new bar.
    m_sliderTottalPages = 0;
    auto slider = SliderBarView::create(true);
    slider->setBackgroundColor(ui::Color::clear());
    slider->setTranslatesAutoresizingMaskIntoConstraints(false);
    hostView->addSubview(slider);
    slider->enableSliderThumbImage(false);
    slider->percentageLabel()->setHidden(true);
    // Shown once the book's data arrives.
    slider->setHidden(true);
    m_viewForSliderBar = slider;

    const bool pad = isIpad();
    m_topConstraint = slider->topAnchor().constraintEqualTo(hostView->topAnchor(), pad ? 80 : 60);
    m_widthConstraint = slider->widthAnchor().constraintEqualToConstant(pad ? 50 : 40);
    // Despite its name, this is a minimum height of 50 whose constant setTrackLength and chapter
    // growth later raise to the track length.
    m_bottomConstraint = slider->heightAnchor().constraintGreaterThanOrEqualToConstant(50);
    // The view's trailing edge lies the constant beyond the slider's: a positive constant
    // keeps the slider inside the edge, as the bars' margins for it expect.
    m_rightConstraint = hostView->trailingAnchor().constraintEqualTo(
        slider->trailingAnchor(), hostView->safeAreaInsets().right + 3 * trailingOffsetBase());
    hostView->addConstraints({ m_topConstraint, m_widthConstraint, m_bottomConstraint, m_rightConstraint });

    // The callbacks capture this; the weak handle keeps them from running after the slider is
    // destroyed.
    std::weak_ptr<const void> alive = m_alive;
    slider->setSliderMoves([this, alive](float value) {
        if (alive.lock())
            movesSlider(value);
    });
    slider->setSliderValueChanged([this, alive](float value) {
        if (alive.lock())
            didSliderScrollWithValue(value);
    });

    if (m_enableSliderPopUp) {
        // The pop-up is made once and kept across rebuilds; each rebuild only adds it to the host
        // view again, hidden until a drag.
        if (!m_popUpView) {
            m_popUpView = ReflowableSliderPopUpView::create();
            m_popUpView->readingTimeLeftLabel()->setAlpha(0);
        }
        m_popUpView->setBackgroundColor(ui::Color::clear());
        m_popUpView->setTranslatesAutoresizingMaskIntoConstraints(false);
        hostView->addSubview(m_popUpView);
        m_popUpView->setAlpha(0);
        hostView->addConstraints({
            m_popUpView->bottomAnchor().constraintEqualTo(hostView->bottomAnchor(), -50),
            m_popUpView->centerXAnchor().constraintEqualTo(hostView->centerXAnchor()),
            m_popUpView->widthAnchor().constraintEqualToConstant(pad ? 300 : 250),
            m_popUpView->heightAnchor().constraintEqualToConstant(100),
        });
    }
}

// Disabling removes the bar, since the rebuild stops at the flag.
void ReflowablePageSlider::enableDisableVerticalSlider(bool enabled)
{
    m_isVerticalsliderEnable = enabled;
    addSliderBarForReflowableBook();
}

void ReflowablePageSlider::showSliderView()
{
    if (m_viewForSliderBar)
        m_viewForSliderBar->setHidden(false);
}

// For a length of 878, the bar is at least 878 points high and its container is 838.
void ReflowablePageSlider::setTrackLength(double length)
{
    if (m_bottomConstraint)
        m_bottomConstraint->setConstant(length);
    if (m_viewForSliderBar)
        m_viewForSliderBar->sliderContainerVewHeight()->setConstant(length - containerInset);
}

void ReflowablePageSlider::bookLoadingCompletedWithContentSize(int64_t size)
{
    handleSliderWhenDataLoaded(static_cast<double>(size));
}

// Handles the count at once, then again after cfiRecheckDelay, when the track length is read again
// from the host view's height at that later time.
void ReflowablePageSlider::bookCFIsLoadingCompleted(int64_t count)
{
    handleSliderWhenCFIsAreLoaded(count);
    std::weak_ptr<const void> alive = m_alive;
    base::RunLoop::main().postDelayed(
        cfiRecheckDelay, alive, [this, count] { handleSliderWhenCFIsAreLoaded(count); });
}

// Shows the bar at the full track length, with one slider step per CFI as its maximum.
void ReflowablePageSlider::handleSliderWhenCFIsAreLoaded(int64_t count)
{
    showSliderView();
    setTrackLength(trackLength());
    handleSliderWhenDataLoaded(static_cast<double>(count));
}

// The last parameter is unused. A one-chapter book gets the full track at once, and once every
// chapter is measured the track does not grow further.
void ReflowablePageSlider::didBookChaptersProcessSuccessfully(
    int64_t chaptersMeasured, int64_t chapterContentSize, bool)
{
    showSliderView();
    auto* book = epubBook();
    if (!book)
        return;
    m_metrics->recordMeasuredChapter(chaptersMeasured, chapterContentSize);
    if (chaptersMeasured == 0)
        m_sliderTottalPages = 0;
    const auto chapterCount = static_cast<int64_t>(book->chapters.size());
    if (chapterCount == 1) {
        setTrackLength(trackLength());
        return;
    }
    if (chapterCount <= chaptersMeasured)
        return;
    // Position reports are ignored from here until handleSliderWhenDataLoaded sets a maximum
    // again.
    m_sliderCompletedValue = false;
    std::weak_ptr<const void> alive = m_alive;
    // Each delayed step adds one chapter's share of the track; with an 878-point track and 10
    // chapters, every report adds 87.8 points. The container is only resized above 40 points,
    // because it is 40 points shorter than the track.
    base::RunLoop::main().postDelayed(growthDelay, alive, [this, chapterCount] {
        // Chapters measured again (a new layout that does not start its count from 0) grow
        // the track no further than the screen's track: it never runs off the screen.
        m_sliderTottalPages
            = std::min(m_sliderTottalPages + trackLength() / static_cast<double>(chapterCount), trackLength());
        if (m_bottomConstraint)
            m_bottomConstraint->setConstant(m_sliderTottalPages);
        if (m_sliderTottalPages > containerInset && m_viewForSliderBar)
            m_viewForSliderBar->sliderContainerVewHeight()->setConstant(m_sliderTottalPages - containerInset);
    });
}

// Marks the slider ready for position reports, then restyles the thumb after appearanceDelay.
void ReflowablePageSlider::handleSliderWhenDataLoaded(double maximum)
{
    m_sliderCompletedValue = true;
    if (m_viewForSliderBar)
        m_viewForSliderBar->pageSlider()->setMaximumValue(maximum);
    std::weak_ptr<const void> alive = m_alive;
    base::RunLoop::main().postDelayed(appearanceDelay, alive, [this] { applySliderAppearance(); });
}

// Without a theme, the thumb gets no colour and the percentage label keeps its text colour.
void ReflowablePageSlider::applySliderAppearance()
{
    if (!m_viewForSliderBar)
        return;
    std::optional<ui::Color> color;
    if (m_theme)
        color = m_theme->thumbnail_slider_slider_color();
    m_viewForSliderBar->enableSliderThumbImage(true);
    m_viewForSliderBar->percentageLabel()->setHidden(false);
    m_viewForSliderBar->setSliderThumbColour(color, ui::Color::lightGray(), color);
    if (color)
        m_viewForSliderBar->percentageLabel()->setTextColor(*color);
    m_viewForSliderBar->setImageForSlider(ui::Image::named("SliderThumbImage"), color);
}

// Checks the index against the chapter list, but a null entry in the list still comes back as
// null.
std::shared_ptr<EPUBChapterVO> ReflowablePageSlider::getEpubChapterForIndex(int64_t index) const
{
    auto* book = epubBook();
    if (!book || index < 0 || index >= static_cast<int64_t>(book->chapters.size()))
        return nullptr;
    return book->chapters[static_cast<size_t>(index)];
}

// The last parameter is unused. The end of the book is when the last chapter's viewport bottom
// reaches its content size: position 4200 plus an 800-point view reaches a content size of 5000.
void ReflowablePageSlider::didChangeContentPosition(
    double position, int64_t chapterIndex, double contentSize, bool)
{
    auto* book = epubBook();
    if (!m_sliderCompletedValue || !book || !m_viewForSliderBar)
        return;
    auto chapter = getEpubChapterForIndex(chapterIndex);
    if (!chapter)
        return;
    auto slider = m_viewForSliderBar->pageSlider();
    const bool atBookEnd = chapter->fileIndex == static_cast<int64_t>(book->chapters.size()) - 1
        && position + hostViewHeight() >= contentSize;
    // In content points the thumb sits at the chapter's start plus the position, so 12000 + 300
    // gives 12300. In CFI units only the end of the book is set here; didChangeBookCFI moves the
    // thumb otherwise.
    if (book->isBookContentLoaded) {
        if (atBookEnd)
            slider->setValue(slider->maximumValue(), false);
        else
            slider->setValue(static_cast<double>(
                                 m_metrics->metricForChapter(chapter->fileIndex).bookContentSizeTillChapter)
                    + position,
                false);
        m_viewForSliderBar->updatePercentage();
    } else if (atBookEnd)
        slider->setValue(slider->maximumValue(), false);
}

// Works only in CFI units, where the thumb follows the renderer's current CFI.
void ReflowablePageSlider::didChangeBookCFI(const std::string& cfi)
{
    auto* book = epubBook();
    if (!m_sliderCompletedValue || !book || book->isBookContentLoaded || !m_viewForSliderBar)
        return;
    auto found = std::find(book->bookCFIArray.begin(), book->bookCFIArray.end(), cfi);
    // A position the list does not hold leaves the thumb where it is.
    if (found == book->bookCFIArray.end())
        return;
    auto index = std::distance(book->bookCFIArray.begin(), found);
    // Slider values are 1-based, so the third CFI in the list puts the thumb at 3.
    m_viewForSliderBar->pageSlider()->setValue(static_cast<double>(index + 1), false);
    m_viewForSliderBar->updatePercentage();
}

void ReflowablePageSlider::navigateSliderToPage(const std::string& href)
{
    auto* book = epubBook();
    if (!book || !m_viewForSliderBar)
        return;
    auto found = std::find_if(book->chapters.begin(), book->chapters.end(),
        [&](const std::shared_ptr<EPUBChapterVO>& chapter) { return chapter && chapter->href == href; });
    if (found == book->chapters.end())
        return;
    const auto& chapter = **found;
    // In CFI units this is the 0-based index of the chapter's first CFI in the book's list, or 0
    // when that CFI is not found.
    double value = book->isBookContentLoaded
        ? static_cast<double>(m_metrics->metricForChapter(chapter.fileIndex).bookContentSizeTillChapter)
        : static_cast<double>(getSliderCFIValueForChapter(chapter));
    m_viewForSliderBar->pageSlider()->setValue(value, true);
    m_viewForSliderBar->updatePercentage();
}

// Subtracts each chapter's measured size in turn: with sizes 1000 and 2000, a value of 2500 gives
// the second chapter at 1500. A value of exactly 1000 stays in the first chapter, a value past the
// last chapter gives no chapter, and null chapters are skipped.
ReflowablePageSlider::ChapterAtValue ReflowablePageSlider::getCurrentChapterWithSliderValue(float value) const
{
    auto* book = epubBook();
    if (!book)
        return {};
    int64_t remainder = truncated(value);
    for (const auto& chapter : book->chapters) {
        if (!chapter)
            continue;
        int64_t size = m_metrics->metricForChapter(chapter->fileIndex).contentSize;
        if (remainder <= size)
            return { chapter, remainder };
        remainder -= size;
    }
    return {};
}

// Adds up the CFIs listed for each chapter: with counts 5 and 8, a value of 7 passes 5 and reaches
// 13 in the second entry, whose chapter is matched by href. Values of 0 or below fall in the first
// entry.
std::shared_ptr<EPUBChapterVO> ReflowablePageSlider::getChapterForSliderCFIValue(float value) const
{
    auto* book = epubBook();
    if (!book)
        return nullptr;
    const int64_t target = truncated(value);
    int64_t running = 0;
    for (const auto& entry : book->bookCFIs) {
        running += static_cast<int64_t>(entry.chapterCFIArray.size());
        if (running >= target) {
            for (const auto& chapter : book->chapters) {
                if (chapter && chapter->href == entry.href)
                    return chapter;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Answers 0 when the chapter has no CFI entry, the entry is empty, or its first CFI is missing
// from the book's list.
int64_t ReflowablePageSlider::getSliderCFIValueForChapter(const EPUBChapterVO& chapter) const
{
    auto* book = epubBook();
    if (!book)
        return 0;
    for (const auto& entry : book->bookCFIs) {
        if (entry.href != chapter.href)
            continue;
        if (entry.chapterCFIArray.empty())
            return 0;
        auto found
            = std::find(book->bookCFIArray.begin(), book->bookCFIArray.end(), entry.chapterCFIArray.front());
        return found == book->bookCFIArray.end() ? 0 : std::distance(book->bookCFIArray.begin(), found);
    }
    return 0;
}

// A chapter is the cover when the book's guide lists its href with type "cover".
bool ReflowablePageSlider::isCoverPage(const EPUBChapterVO& chapter) const
{
    auto* book = epubBook();
    if (!book)
        return false;
    return std::any_of(book->guides.begin(), book->guides.end(),
        [&](const EPUBGuideVO& guide) { return guide.href == chapter.href && guide.type == "cover"; });
}

// In CFI units a drag updates only the chapter title and the time left. The delegate's title is
// updated even when there is no pop-up to show it.
void ReflowablePageSlider::movesSlider(float value)
{
    auto* book = epubBook();
    if (!book)
        return;
    if (m_popUpView)
        m_popUpView->setAlpha(1.0);
    // The pop-up's time left is the held place's, not the place the reader is leaving.
    showTimeLeftAt(value);
    if (!book->isBookContentLoaded) {
        if (auto chapter = getChapterForSliderCFIValue(value))
            m_delegate.updateChapterTitleForChapter(*chapter);
        return;
    }

    auto found = getCurrentChapterWithSliderValue(value);
    std::string chapterName;
    std::string pageText;
    if (found.chapter) {
        chapterName = m_delegate.updateChapterTitleForChapter(*found.chapter);
        auto metric = m_metrics->metricForChapter(found.chapter->fileIndex);
        // The page number in the chapter rounds up: with a value of 12350, a chapter start of
        // 12000 and an 800-point view, the offset of 350 gives page 1. With 40 pages before the
        // chapter, the label reads the localized "PAGE" word and 41.
        const int64_t offset
            = truncated(static_cast<double>(value) - static_cast<double>(metric.bookContentSizeTillChapter));
        const int64_t pageHeight = truncated(hostViewHeight());
        // A view with no height has no pages to count, and a chapter whose earlier pages are
        // not counted yet has no number in the book.
        if (pageHeight > 0 && metric.totalNumOfPagesTillChapter && !isCoverPage(*found.chapter)) {
            const auto pageInChapter = static_cast<int64_t>(
                std::ceil(static_cast<double>(offset) / static_cast<double>(pageHeight)));
            const std::string number = NumberLocalizationHandler::localizeNumberWithNumber(
                base::Value(pageInChapter + *metric.totalNumOfPagesTillChapter));
            pageText = LocalizationHelper::localizedStringWithKey(
                           "PAGE", base::Bundle::defaultTable, LocalizationHelper::currentBundle())
                + " " + number;
        }
    }
    if (!m_popUpView)
        return;
    m_popUpView->chapterNameLabel()->setFont(readerFont(17, ui::FontWeight::Bold));
    m_popUpView->chapterNameLabel()->setText(chapterName);
    m_popUpView->chapterLabel()->setFont(readerFont(10, ui::FontWeight::Regular));
    m_popUpView->chapterLabel()->setText(pageText);
}

// In CFI units the value is clamped into the list: 0 gives the first entry, and 500 with 120
// entries gives the last. In content points the chapter's positions are taken from bookCFIs at the
// chapter's fileIndex.
std::optional<std::string> ReflowablePageSlider::positionAtSliderValue(float value) const
{
    auto* book = epubBook();
    if (!book)
        return std::nullopt;
    if (!book->isBookContentLoaded) {
        const auto& cfis = book->bookCFIArray;
        if (cfis.empty())
            return std::nullopt;
        const int64_t index = std::clamp<int64_t>(truncated(value) - 1, 0, static_cast<int64_t>(cfis.size()) - 1);
        return cfis[static_cast<size_t>(index)];
    }
    auto found = getCurrentChapterWithSliderValue(value);
    if (!found.chapter || found.chapter->fileIndex < 0
        || static_cast<size_t>(found.chapter->fileIndex) >= book->bookCFIs.size())
        return std::nullopt;
    const auto& positions = book->bookCFIs[static_cast<size_t>(found.chapter->fileIndex)].chapterCFIArray;
    const int64_t size = m_metrics->metricForChapter(found.chapter->fileIndex).contentSize;
    if (positions.empty() || size <= 0)
        return std::nullopt;
    // The share of the chapter picks the position: 1500 of 2000 points with 8 positions gives
    // index 6, and a full share is capped at the last position.
    const double share = std::clamp(static_cast<double>(found.remainder) / static_cast<double>(size), 0.0, 1.0);
    const auto index = std::min(
        static_cast<size_t>(share * static_cast<double>(positions.size())), positions.size() - 1);
    return positions[index];
}

// Empty text leaves the label's earlier text and visibility as they were.
void ReflowablePageSlider::showTimeLeftAt(float value)
{
    if (!m_popUpView)
        return;
    auto position = positionAtSliderValue(value);
    const std::string text = position ? m_delegate.timeLeftTextAtPosition(*position) : std::string();
    if (text.empty())
        return;
    m_popUpView->readingTimeLeftLabel()->setAlpha(1);
    m_popUpView->readingTimeLeftLabel()->setText(text);
}

std::optional<std::string> ReflowablePageSlider::navigationTargetForSliderValue(float value) const
{
    auto* book = epubBook();
    if (!book)
        return std::nullopt;
    // A one-chapter book uses the value itself as the offset, without the chapter-size walk; 1500
    // in a chapter becomes its href with "#contentPosition1500".
    if (book->isBookContentLoaded) {
        ChapterAtValue target;
        if (book->chapters.size() == 1)
            target = { book->chapters.front(), truncated(value) };
        else
            target = getCurrentChapterWithSliderValue(value);
        if (!target.chapter)
            return std::nullopt;
        return target.chapter->href + base::format("#contentPosition%ld", target.remainder);
    }

    const auto& cfis = book->bookCFIArray;
    if (cfis.empty())
        return std::nullopt;
    // A value below 1 counts as 1 and one just past the list as its last entry; anything
    // further is no position of this book.
    int64_t index = truncated(value) - 1;
    if (index < 0)
        index = 0;
    if (index == static_cast<int64_t>(cfis.size()))
        index = static_cast<int64_t>(cfis.size()) - 1;
    if (index > static_cast<int64_t>(cfis.size()))
        return std::nullopt;
    const std::string& cfi = cfis[static_cast<size_t>(index)];
    auto chapter = getChapterForSliderCFIValue(value);
    if (!chapter)
        return std::nullopt;
    // When the target is the book's first CFI, its chapter is not the first, and the book has a
    // cover image, the target is the bare href of the chapter before.
    if (cfi == cfis.front() && chapter->fileIndex > 0 && !book->coverImageName.empty()) {
        auto previous = getEpubChapterForIndex(chapter->fileIndex - 1);
        return previous ? std::optional<std::string>(previous->href) : std::nullopt;
    }
    return chapter->href + "#bookCFI" + cfi;
}

// The renderer navigates only while it is still alive, and the pop-up fades out over 1.0 even when
// no target was found.
void ReflowablePageSlider::didSliderScrollWithValue(float value)
{
    if (!epubBook())
        return;
    if (auto target = navigationTargetForSliderValue(value)) {
        if (auto renderer = m_renderer.lock())
            renderer->navigateToPageNumber(*target);
    }
    if (auto popUp = m_popUpView) {
        ui::View::transition(
            popUp, 1.0, ui::AnimationOptions::TransitionCrossDissolve, [popUp] { popUp->setAlpha(0); });
    }
}

} // namespace lectoro
