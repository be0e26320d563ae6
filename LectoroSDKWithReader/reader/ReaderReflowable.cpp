/*
 * Builds, wires and drops a reflowable EPUB's page slider, page-count strip and layout settings,
 * and relays the renderer's reports and the components' host questions between them and the
 * reader. setUpForBook tears down any earlier set and empties the chapter metrics that the slider
 * and page count share. It then builds the slider first, because the page count and the settings
 * hold pointers to it, and registers the slider and settings with the reader's bars and toolbar
 * router. The forwarders check their target, so before setup or after tearDown they do nothing.
 * The host methods answer from the ReaderContext and give null or empty when the controller or
 * renderer is gone.
 */
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"

#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderBars.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderToolbarActions.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableReaderConfiguration.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

namespace lectoro {

// The context is held by reference, so the ReaderContext must outlive this object; nothing else is
// built until setUpForBook.
ReaderReflowable::ReaderReflowable(ReaderContext& context)
    : m_context(context)
{
}

ReaderReflowable::~ReaderReflowable()
{
    // Unregisters the slider and settings from the controller's bars and toolbar router before the
    // objects are freed, so those never keep pointers to destroyed objects.
    tearDown();
}

void ReaderReflowable::setUpForBook(const std::shared_ptr<EPUBBookVO>& book, bool scrollEnabled)
{
    auto* reader = m_context.controller;
    // A null or non-reflowable book, or a missing controller, returns before tearDown, so chrome
    // already set up for an earlier book stays in place.
    if (!book || !book->isReflowable() || !reader)
        return;
    // Drops and unregisters the previous book's chrome first, so a second setup replaces the set
    // rather than adding a second one.
    tearDown();
    // The metrics object is emptied, not replaced: the new slider and page count share this same
    // instance, and chapter page counts from the previous book must not carry over.
    m_metrics->clear();
    // The slider and settings get a weak reference, so they never keep the renderer alive.
    std::weak_ptr<RendererViewController> renderer = m_context.renderer;
    m_slider = std::make_unique<ReflowablePageSlider>(*this, m_context.theme, renderer, m_metrics);
    m_slider->setBook(book);
    m_slider->setIsVerticalsliderEnable(scrollEnabled);
    m_slider->setEnableSliderPopUp(m_context.enableSliderPopUp);

    // The page count keeps the slider's raw pointer; both are owned here, and tearDown frees the
    // page count before the slider.
    m_pageCount = std::make_unique<ReflowablePageCount>(*this, m_metrics, m_slider.get());
    m_pageCount->setBook(book);
    m_pageCount->setBookID(m_context.bookID);
    // Without a user, the user ID is 0; the settings below use the same rule.
    m_pageCount->setUserID(m_context.user ? m_context.user->numericUserID() : 0);

    ReflowableLayoutSettingsDependencies dependencies;
    dependencies.theme = m_context.theme;
    dependencies.renderer = renderer;
    dependencies.store = m_context.dbManager;
    // The settings take the book ID as text, while the page count takes the number.
    dependencies.bookID = std::to_string(m_context.bookID);
    dependencies.userID = m_context.user ? m_context.user->numericUserID() : 0;
    dependencies.configuration = ReflowableReaderConfiguration::sharedInstance();
    dependencies.slider = m_slider.get();
    dependencies.pageCount = m_pageCount.get();
    // Built last because it needs both the slider and the page count pointers.
    m_layoutSettings = std::make_unique<ReflowableLayoutSettings>(*this, std::move(dependencies));
    m_layoutSettings->setBook(book);

    // Registration comes only after all three objects exist, so the bars and toolbar never see a
    // partly built set.
    reader->bars().setReflowablePageSlider(m_slider.get());
    reader->toolbarRouter().setReflowableLayoutSettings(m_layoutSettings.get());

    m_slider->addSliderBarForReflowableBook();
    m_pageCount->addReflowablePageCountView();
    // The strip stays over the foot of the renderer's view (hidden only while it has nothing
    // to say or a pop-up is open, which must not move the page): a page the renderer shows
    // whole at its own size stands above it.
    if (auto strip = m_pageCount->reflowableSliderPageCountView(); strip && m_context.renderer)
        m_context.renderer->setPageStripHeight(strip->frame().height());
}

// Unregisters first, then frees in the reverse of construction order: the settings hold pointers
// to both the page count and the slider, and the page count holds one to the slider. With nothing
// built, it only clears the registrations.
void ReaderReflowable::tearDown()
{
    if (auto* reader = m_context.controller) {
        reader->bars().setReflowablePageSlider(nullptr);
        reader->toolbarRouter().setReflowableLayoutSettings(nullptr);
    }
    m_layoutSettings.reset();
    m_pageCount.reset();
    m_slider.reset();
}

void ReaderReflowable::addSliderBarForReflowableBook()
{
    if (m_slider)
        m_slider->addSliderBarForReflowableBook();
}

void ReaderReflowable::addReflowablePageCountView()
{
    if (m_pageCount)
        m_pageCount->addReflowablePageCountView();
}

void ReaderReflowable::hideReflowablePageCountView()
{
    if (m_pageCount)
        m_pageCount->hideReflowablePageCountView();
}

void ReaderReflowable::setTimeLeftData(const std::string& text)
{
    if (m_pageCount)
        m_pageCount->setTimeLeftData(text);
}

void ReaderReflowable::relabelForLanguageChange(const std::string& timeLeftText)
{
    if (!m_pageCount)
        return;
    // "The device is in landscape": the device's own orientation, 3 or 4.
    m_pageCount->relabelPageLineForLanguage(ui::Environment::current().isDeviceLandscape());
    // The time left is set again only when the strip already shows one and a new text is given, so
    // a strip that showed none stays empty.
    auto strip = m_pageCount->reflowableSliderPageCountView();
    if (strip && !strip->readingTimeLeftLabel()->text().empty() && !timeLeftText.empty())
        m_pageCount->setTimeLeftData(timeLeftText);
}

void ReaderReflowable::setDisableReflowablePageCountView(bool disabled)
{
    if (m_pageCount)
        m_pageCount->setDisableReflowablePageCountView(disabled);
}

void ReaderReflowable::saveReaderFontSetting(const std::shared_ptr<ReaderFontSettingsVO>& settings)
{
    // A null settings object is ignored, as is a call before setup.
    if (m_layoutSettings && settings)
        m_layoutSettings->saveReaderFontSetting(settings);
}

// MARK: - Renderer reports

void ReaderReflowable::bookLoadingCompletedWithContentSize(int64_t size)
{
    if (m_slider)
        m_slider->bookLoadingCompletedWithContentSize(size);
}

void ReaderReflowable::bookCFIsLoadingCompleted(int64_t count)
{
    if (m_slider)
        m_slider->bookCFIsLoadingCompleted(count);
}

void ReaderReflowable::didBookChaptersProcessSuccessfully(
    int64_t chaptersMeasured, int64_t chapterContentSize, bool isCoverPage)
{
    if (m_slider)
        m_slider->didBookChaptersProcessSuccessfully(chaptersMeasured, chapterContentSize, isCoverPage);
}

void ReaderReflowable::didChangeContentPosition(
    double position, int64_t chapter, double contentSize, bool isCoverPage)
{
    if (m_slider)
        m_slider->didChangeContentPosition(position, chapter, contentSize, isCoverPage);
}

void ReaderReflowable::didChangeBookCFI(const std::string& cfi)
{
    if (m_slider)
        m_slider->didChangeBookCFI(cfi);
}

void ReaderReflowable::didChangeReflowableBookPage(const std::string& pageText, int64_t chapter,
    int64_t totalPagesInChapter, int64_t totalPagesInBook, bool isCoverPage)
{
    if (m_pageCount)
        m_pageCount->didChangeReflowableBookPage(
            pageText, chapter, totalPagesInChapter, totalPagesInBook, isCoverPage);
}

void ReaderReflowable::didUpdateFurthestPage(const std::string& furthestPageJSON)
{
    if (m_pageCount)
        m_pageCount->didUpdateFurthestPage(furthestPageJSON);
}

void ReaderReflowable::didChangeReflowableChapterPageCounts(const std::vector<int64_t>& pagesInChapters)
{
    // Unlike the other reports, this one needs no slider: the metrics object exists from
    // construction, so counts that arrive before setup are kept, although the next setUpForBook
    // clears them.
    m_metrics->replaceChapterPageCounts(pagesInChapters);
}

// MARK: - Hosts

std::shared_ptr<ui::View> ReaderReflowable::sliderHostView()
{
    // The slider hangs from the controller's root view; it is null once the controller is gone.
    return m_context.controller ? m_context.controller->view() : nullptr;
}

std::string ReaderReflowable::updateChapterTitleForChapter(const EPUBChapterVO& chapter)
{
    if (auto* reader = m_context.controller)
        reader->updateChapterTitleForChapter(chapter);
    // The controller updates the title first, and the slider gets back whatever chapter name that
    // update left in the context.
    return m_context.currentChapterName;
}

std::string ReaderReflowable::timeLeftTextAtPosition(const std::string& position)
{
    if (!m_context.controller)
        return {};
    // An identifier with no known time left gives an empty string.
    return m_context.controller->readingSession().timeLeftTextForIdentifier(position).value_or(std::string());
}

std::shared_ptr<ui::View> ReaderReflowable::pageCountHostView()
{
    // The page-count strip shares the slider's host view.
    return sliderHostView();
}

std::shared_ptr<ui::View> ReaderReflowable::pageCountRendererView()
{
    return m_context.renderer ? m_context.renderer->viewIfLoaded() : nullptr;
}

std::shared_ptr<ReaderViewControllerDelegate> ReaderReflowable::pageCountReaderDelegate()
{
    return m_context.controller ? m_context.controller->delegate() : nullptr;
}

std::shared_ptr<ui::ViewController> ReaderReflowable::layoutSettingsPresenter()
{
    // The controller itself presents the settings sheet.
    return m_context.controller ? m_context.controller->shared_from_this() : nullptr;
}

void ReaderReflowable::setActiveMode(uint64_t mode)
{
    // Writes the shared active mode, which the controller's tap and page-load handlers switch on.
    m_context.activeMode = mode;
}

void ReaderReflowable::moveTopAndBottomOffScreen(bool animate, std::function<void()> completion)
{
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(animate, std::move(completion));
}

void ReaderReflowable::resetAllPlayerActionBar()
{
    if (m_context.controller)
        m_context.controller->resetAllPlayerActionBar();
}

void ReaderReflowable::didChangeFontSizeForReflow(int64_t size)
{
    if (m_context.controller)
        m_context.controller->didChangeFontSizeForReflow(size);
}

void ReaderReflowable::notifyEvent(const std::string& eventName, const base::Value& eventInfo)
{
    // Without an analytics handler the event is dropped.
    if (m_context.analyticsHandler)
        m_context.analyticsHandler->notifyEvent(eventName, eventInfo);
}

} // namespace lectoro
