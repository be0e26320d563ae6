/*
 * Runs the reader's narration: the read-aloud chooser, audio synchronised with text, its bottom
 * bar and speed list, and the word and sentence highlights. The chooser picks let-me-read,
 * read-to-me or autoplay. A page book (PXBookVO) is narrated from a page's audio-sync links, and
 * an EPUB book from a chapter's audioSyncArray, starting at the first visible word. Either way an
 * AudioSyncController is built and handed the shared Delegates object. Its reports come back
 * through the didJumpTo... and completion methods, which draw highlights on the renderer and move
 * on to the next page or chapter as the mode requires. State is shared through ReaderContext:
 * readAloudMode, activeMode, the current and last narrated page IDs, and the speed option. Delayed
 * starts are posted on the main run loop with a weak handle to m_alive, and the nested renderer
 * callback checks that handle before touching this object.
 */
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/pen/PenRoad.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/media/ReaderReadAloudDelegates.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/media/readaloud/MVSpeedSelectionOptionsView.h"
#include "LectoroSDKWithReader/media/readaloud/ReadAloudOptions.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <utility>

namespace lectoro {

namespace {

// True only for read-to-me and autoplay, so let-me-read (mode Off) never starts page narration in
// actionForReadAloud.
bool readAloudModeReads(int64_t mode)
{
    return mode == ReadAloudModeReadToMe || mode == ReadAloudModeAutoPlay;
}

// The two states in which a synchroniser may be narrating: a single tapped link, or read-aloud. A
// new narration stops the old one only in these states.
bool readAloudNarrating(uint64_t activeMode)
{
    return activeMode == ReaderActiveModeLinkAction || activeMode == ReaderActiveModeReadAloud;
}

// A null page counts as having no audio, so a page ID the book cannot resolve is treated like a
// page without links.
bool readAloudHasLinks(const std::shared_ptr<PXPageVO>& page)
{
    return page && !page->getAudioSyncTypeLinks().empty();
}

} // namespace

// m_delegates is shared and holds a reference back to this object. It is handed to the chooser,
// the synchroniser and the speed list so their events reach the methods here.
ReaderReadAloud::ReaderReadAloud(ReaderContext& context)
    : m_context(context)
    , m_delegates(std::make_shared<Delegates>(*this))
{
    // A colour picked in the pop-over goes through the reader's pen dispatch, which hands
    // it back here in modes 10 and 22 and to teacher review in mode 6.
    m_delegates->setPenColorHandler([this](const std::string& color) {
        // Without a reader controller the picked colour is dropped.
        if (m_context.controller)
            m_context.controller->annotations().didSelectPenColor(color);
    });
}

// The delegates object may outlive this one, because the views and the synchroniser hold it. It is
// detached before the synchroniser is stopped, so anything reported during the stop comes after
// the detach.
ReaderReadAloud::~ReaderReadAloud()
{
    m_delegates->detach();
    if (m_audioSyncController)
        m_audioSyncController->stop();
}

// Null without a reader controller; callers check before using the view.
std::shared_ptr<ui::View> ReaderReadAloud::readerView() const
{
    return m_context.controller ? m_context.controller->view() : nullptr;
}

std::vector<std::string> ReaderReadAloud::activePageIDs() const
{
    // Empty without a controller. Later lookups in this list then find no page on screen.
    return m_context.controller ? m_context.controller->annotations().getActivePageIDs() : std::vector<std::string> {};
}

// Touches on the whole reader view are blocked while a page's narration is being set up. They are
// given back by the delayed start, by alertForNoAudio, or when the page is already current.
void ReaderReadAloud::setReaderTouches(bool enabled)
{
    if (auto view = readerView())
        view->setUserInteractionEnabled(enabled);
}

// Only the floating player's view is taken off screen here; the player itself is left as it is.
void ReaderReadAloud::removeFloatingAudioPlayerView()
{
    if (!m_context.controller)
        return;
    if (const auto& view = m_context.controller->interactiveContent().players().playerView())
        view->removeFromSuperview();
}

// The member is cleared before the old synchroniser is stopped, so a report arriving during the
// stop finds no synchroniser rather than the one being torn down.
void ReaderReadAloud::releaseSynchroniser()
{
    if (auto old = std::exchange(m_audioSyncController, nullptr))
        old->stop();
}

// MARK: - The chooser

void ReaderReadAloud::showReadAloudController()
{
    // Nothing is presented without a reader controller, and the popup flag stays unchanged.
    if (!m_context.controller)
        return;
    m_context.lastReadAloudPageId.clear();
    // An open chooser is closed first, so m_readToMe only ever tracks one presented chooser.
    if (m_readToMe)
        didCloseReadToMeView();
    // The chooser is given the mode currently in force.
    auto chooser = MVReadToMeViewController::create(m_context.readAloudMode);
    if (m_context.theme)
        chooser->setTheme(*m_context.theme);
    chooser->setDelegate(m_delegates);
    chooser->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    m_readToMe = chooser;
    m_context.controller->presentViewController(chooser, false);
    // Set once the chooser is presented; nothing in this file clears it.
    m_context.readAloudPopupShown = true;
}

void ReaderReadAloud::offerReadAloudControllerOnOpening()
{
    // Shown at opening only when m_offersChooserOnOpening is set.
    if (m_offersChooserOnOpening)
        showReadAloudController();
}

void ReaderReadAloud::didCloseReadToMeView()
{
    // The player action bars are reset even when no chooser is open.
    if (m_context.controller)
        m_context.controller->resetAllPlayerActionBar();
    // The member is cleared in the same step. A chooser that is no longer presented is only
    // forgotten, not dismissed again.
    if (auto chooser = std::exchange(m_readToMe, nullptr)) {
        if (chooser->presentingViewController())
            chooser->dismissViewControllerAnimated(false);
    }
}

// Turns narration off entirely. The mode becomes Off before stopAudioSyncIfAny runs, so that call
// also releases the synchroniser and sets activeMode to None.
void ReaderReadAloud::didTapOnLetMeReadForReadAloud()
{
    if (m_context.controller)
        m_context.controller->interactiveContent().resetAudioPlayer();
    if (m_context.renderer)
        m_context.renderer->resetZoomScaleToDefault();
    m_context.readAloudMode = ReadAloudModeOff;
    m_context.activeMode = ReaderActiveModeNone;
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(true);
    didCloseReadToMeView();
    stopAudioSyncIfAny();
    removeAudioSyncBottomBar();
    removeAudioSynchHightlight();
}

// Both choices share startChosenMode and differ only in the mode they set.
void ReaderReadAloud::didTapOnReadToMeForReadAloud() { startChosenMode(ReadAloudModeReadToMe); }
void ReaderReadAloud::didTapOnAutoPlayForReadAloud() { startChosenMode(ReadAloudModeAutoPlay); }

// The mode is recorded before the audio check. If there is no audio, the mode and active state
// stay set and only the alert is shown; alertForNoAudio gives touches back.
void ReaderReadAloud::startChosenMode(int64_t mode)
{
    if (m_context.controller)
        m_context.controller->interactiveContent().resetAudioPlayer();
    didCloseReadToMeView();
    m_context.readAloudMode = mode;
    m_context.activeMode = ReaderActiveModeReadAloud;
    // The check reads the mode just set, because autoplay decides differently what counts as a
    // two-page spread.
    if (!audioPresentForChosenMode()) {
        alertForNoAudio();
        return;
    }
    if (m_context.renderer)
        m_context.renderer->resetZoomScaleToDefault();
    addReadAloudTopBar();
    actionForReadAloud();
}

// Decides whether the pages on screen have narration. For an EPUB, the front page's chapter
// counts, and in landscape with two or more pages so does the second page's chapter. For a page
// book, a spread counts either end page. Example: in read-to-me, landscape, pages 4 and 5 on
// screen and only 5 has links gives a spread, so the result is true; in portrait only page 4 is
// checked, so it is false.
bool ReaderReadAloud::audioPresentForChosenMode() const
{
    if (!m_context.renderer)
        return false;
    auto pages = m_context.renderer->getActivePages();
    if (pages.empty())
        return false;
    const bool landscape = ui::Environment::current().isDeviceLandscape();
    if (auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook)) {
        auto& navigation = m_context.controller->navigation();
        auto first = navigation.getEpubChapterForIndex(pages.front().fileIndex);
        bool present = first && first->isAudioSyncSupported;
        if (landscape && pages.size() >= 2) {
            auto second = navigation.getEpubChapterForIndex(pages[1].fileIndex);
            present = present || (second && second->isAudioSyncSupported);
        }
        return present;
    }
    auto pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    if (!pageBook)
        return false;
    // A renderer page may carry its page record, or only a page ID that is then looked up in the
    // book.
    auto pageAt = [&](const RendererPage& page) {
        return page.page ? page.page : pageBook->pageForPagenumber(page.pageID);
    };
    const bool firstHas = readAloudHasLinks(pageAt(pages.front()));
    const bool lastHas = readAloudHasLinks(pageAt(pages.back()));
    // Autoplay treats two or more distinct page IDs on screen as a spread whatever the
    // orientation. Read-to-me needs a landscape device with at least two pages.
    const bool spread = m_context.readAloudMode == ReadAloudModeAutoPlay
        ? pages.size() >= 2 && pages.front().pageID != pages.back().pageID
        : landscape && pages.size() >= 2;
    return spread ? firstHas || lastHas : firstHas;
}

// MARK: - Reading

void ReaderReadAloud::addReadAloudTopBar()
{
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(false);
}

// Runs only in read-to-me or autoplay with a renderer. Touches stay off until the chosen page's
// narration starts or the no-audio path gives them back.
void ReaderReadAloud::actionForReadAloud()
{
    if (!readAloudModeReads(m_context.readAloudMode) || !m_context.renderer)
        return;
    setReaderTouches(false);
    m_context.activeMode = ReaderActiveModeReadAloud;
    // EPUB books take the chapter path in didTapOnAudioSyncIcon.
    if (std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook)) {
        didTapOnAudioSyncIcon();
        return;
    }
    auto pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    auto pages = m_context.renderer->getActivePages();
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(true);
    auto pageAt = [&](const RendererPage& page) {
        return page.page ? page.page : (pageBook ? pageBook->pageForPagenumber(page.pageID) : nullptr);
    };
    // The front page is preferred, and the back page is used only when the front has no links.
    // With neither, both page IDs are forgotten, the alert is shown and narration is closed.
    if (!pages.empty() && readAloudHasLinks(pageAt(pages.front()))) {
        loadAudioSyncIdAvailableForPageNumber(pages.front().pageID);
    } else if (!pages.empty() && readAloudHasLinks(pageAt(pages.back()))) {
        loadAudioSyncIdAvailableForPageNumber(pages.back().pageID);
    } else {
        m_context.lastReadAloudPageId.clear();
        m_context.currentReadAloudPageId.clear();
        alertForNoAudio();
        stopAndCloseAudioSync();
    }
}

// Starts narration of one page after pageStartDelay. If the page is already current, nothing
// restarts and touches come back. Otherwise the current narration is stopped and the page ID is
// recorded at once, so repeated calls during the delay count it as current.
void ReaderReadAloud::loadAudioSyncIdAvailableForPageNumber(int64_t pageId)
{
    const std::string page = std::to_string(pageId);
    if (page == m_context.currentReadAloudPageId) {
        setReaderTouches(true);
        return;
    }
    if (readAloudNarrating(m_context.activeMode))
        stopAudioSyncIfAny();
    m_context.currentReadAloudPageId = page;
    std::weak_ptr<int> alive = m_alive;
    // The page is looked up again inside the delayed block, since the book may have changed while
    // it waited.
    base::RunLoop::main().postDelayed(pageStartDelay, alive, [this, pageId] {
        removeAudioSynchHightlight();
        setReaderTouches(true);
        auto pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
        if (!pageBook)
            return;
        // The page book's pages are keyed by the page ID as text.
        auto found = pageBook->pages.find(std::to_string(pageId));
        if (found == pageBook->pages.end() || !found->second)
            return;
        auto links = found->second->getAudioSyncTypeLinks();
        // A page found without links closes narration instead of building an empty synchroniser.
        if (links.empty()) {
            stopAndCloseAudioSync();
            return;
        }
        m_context.activeMode = ReaderActiveModeReadAloud;
        // Any earlier synchroniser is stopped and released before the new one replaces it.
        releaseSynchroniser();
        // Built the same way as for a tapped link, apart from the final flag.
        m_audioSyncController = AudioSyncController::create(links, m_delegates, m_context.currentBook, false);
        // Word location is set up before start, so the first reported word can already be mapped
        // to rectangles.
        locateNarratedWords();
        m_audioSyncController->start();
        // The stored speed option is applied to each new synchroniser.
        m_audioSyncController->changeAudioPlayingSpeed(audioSyncSpeedRate(m_context.audioSyncSpeedRateOption));
        // The bar and speed label are added only if the mode is still on. Let-me-read may have
        // been chosen during the delay.
        if (m_context.readAloudMode != ReadAloudModeOff) {
            addPlayerBottomBarForAudioSync();
            changeAudioSyncSpeedRateWithOption();
            changePlayButtonState();
        }
    });
}

// Narrates one tapped link. The mode is set to Off, so stopAudioSyncIfAny later releases the
// synchroniser, and its completion takes the link-action branch, which closes narration.
void ReaderReadAloud::startAudioSyncForLink(const std::shared_ptr<PXLinkVO>& link)
{
    if (!link)
        return;
    m_context.activeMode = ReaderActiveModeLinkAction;
    m_context.readAloudMode = ReadAloudModeOff;
    releaseSynchroniser();
    m_audioSyncController = AudioSyncController::create({ link }, m_delegates, m_context.currentBook, true);
    locateNarratedWords();
    m_audioSyncController->start();
    m_audioSyncController->changeAudioPlayingSpeed(audioSyncSpeedRate(m_context.audioSyncSpeedRateOption));
    addPlayerBottomBarForAudioSync();
    changePlayButtonState();
}

void ReaderReadAloud::locateNarratedWords()
{
    // The renderer is held weakly by the closure given to the synchroniser. Once the renderer is
    // gone, words map to no rectangles.
    std::weak_ptr<RendererViewController> renderer = m_context.renderer;
    m_audioSyncController->locateWords([renderer](int64_t page, int64_t start, int64_t end) {
        auto shown = renderer.lock();
        return shown ? shown->rectsForTextOnPage(page, start, end) : std::vector<ui::Rect> {};
    });
}

// The EPUB entry point. The front page's chapter is checked, then the back page's. The first
// chapter that supports audio sync wins: if its file index is already current only touches come
// back, otherwise it starts and its index is recorded. With no such chapter, the alert is shown
// and narration is closed.
void ReaderReadAloud::didTapOnAudioSyncIcon()
{
    if (!m_context.controller || !m_context.renderer)
        return;
    m_context.controller->moveTopAndBottomOffScreenWithIsAnimate(true);
    addPlayerBottomBarForAudioSync();
    auto pages = m_context.renderer->getActivePages();
    auto& navigation = m_context.controller->navigation();
    // The list holds null entries when no page is shown, and the same page twice when only one is
    // shown.
    for (const auto* page : { pages.empty() ? nullptr : &pages.front(), pages.empty() ? nullptr : &pages.back() }) {
        if (!page)
            continue;
        auto chapter = navigation.getEpubChapterForIndex(page->fileIndex);
        if (!chapter || !chapter->isAudioSyncSupported)
            continue;
        const std::string index = std::to_string(page->fileIndex);
        if (m_context.currentReadAloudPageId == index) {
            setReaderTouches(true);
        } else {
            playAudioSyncForChapter(chapter);
            m_context.currentReadAloudPageId = index;
        }
        return;
    }
    alertForNoAudio();
    stopAndCloseAudioSync();
}

// Starts an EPUB chapter after pageStartDelay. The block holds the chapter record, so it stays
// valid through the delay.
void ReaderReadAloud::playAudioSyncForChapter(const std::shared_ptr<EPUBChapterVO>& chapter)
{
    if (!chapter)
        return;
    if (readAloudNarrating(m_context.activeMode))
        stopAudioSyncIfAny();
    std::weak_ptr<int> alive = m_alive;
    base::RunLoop::main().postDelayed(pageStartDelay, alive, [this, chapter, alive] {
        setReaderTouches(true);
        removeAudioSynchHightlight();
        // A chapter without timings has nothing to narrate (an empty list would end at once
        // and, in autoplay, skip ahead chapter after chapter).
        const auto* timings = chapter->audioSyncArray.asList();
        if (!timings || timings->empty())
            return;
        // Stopped again here, since another narration may have begun during the delay.
        stopAudioSyncIfAny();
        m_context.activeMode = ReaderActiveModeReadAloud;
        if (!m_context.renderer)
            return;
        // The renderer answers asynchronously, so the inner callback checks alive before touching
        // this object.
        m_context.renderer->getFirstVisibleWordForScreenWithCallBack(
            [this, chapter, alive](const std::optional<base::Value>& word) {
                if (alive.expired())
                    return;
                releaseSynchroniser();
                m_audioSyncController = AudioSyncController::create(
                    chapter->audioSyncArray, m_delegates, m_context.currentBook, chapter->href, false);
                // When the renderer reports a dictionary with a non-null wordId, narration begins
                // at that word; otherwise it begins at the start of the chapter's timings.
                if (word) {
                    if (const auto* wordId = word->asDictionary() ? word->asDictionary()->find("wordId") : nullptr;
                        wordId && !wordId->isNull())
                        m_audioSyncController->playAudioFromWordId(wordId->description());
                }
                m_audioSyncController->start();
                m_audioSyncController->changeAudioPlayingSpeed(audioSyncSpeedRate(m_context.audioSyncSpeedRateOption));
                changePlayButtonState();
            });
    });
}

// The next chapter is taken to be the one of the last page on screen, which after a turn is the
// chapter just reached. Its index is recorded as current before it starts.
void ReaderReadAloud::playNextChapterForEpub()
{
    if (!m_context.renderer || !m_context.controller)
        return;
    auto pages = m_context.renderer->getActivePages();
    if (pages.empty())
        return;
    auto chapter = m_context.controller->navigation().getEpubChapterForIndex(pages.back().fileIndex);
    if (!chapter)
        return;
    m_context.currentReadAloudPageId = std::to_string(pages.back().fileIndex);
    playAudioSyncForChapter(chapter);
}

void ReaderReadAloud::alertForNoAudio()
{
    // Touches come back first, even when there is no controller to present the alert.
    setReaderTouches(true);
    if (!m_context.controller)
        return;
    auto bundle = LocalizationHelper::currentBundle();
    auto alert = ui::AlertController::create(
        LocalizationHelper::localizedString("AUDIO_UNAVAILABLE_ALERT_TITLE", "Localizable", bundle),
        LocalizationHelper::localizedString("AUDIO_UNAVAILABLE_ALERT_MESSAGE", "Localizable", bundle),
        ui::AlertControllerStyle::Alert);
    auto ok = ui::AlertAction::create(
        base::uppercase(LocalizationHelper::localizedString("OK")), ui::AlertActionStyle::Default);
    ok->setTitleTextColor(ui::Color::black());
    alert->addAction(ok);
    m_context.controller->presentViewController(alert, true);
}

// MARK: - Speed

void ReaderReadAloud::changeAudioSyncSpeedRateWithOption()
{
    // The label always shows the stored option. The label's tag and the playing speed change only
    // when a synchroniser exists.
    auto label = getAudioSyncSpeedRateLabel();
    if (label)
        label->setText(audioSyncSpeedRateText(m_context.audioSyncSpeedRateOption));
    if (m_audioSyncController) {
        if (label)
            label->setTag(m_context.audioSyncSpeedRateOption);
        m_audioSyncController->changeAudioPlayingSpeed(audioSyncSpeedRate(m_context.audioSyncSpeedRateOption));
    }
}

void ReaderReadAloud::speedOptionSelectedWithOption(int64_t option)
{
    // The list only offers 1 to 4; anything else is no speed.
    if (!audioSyncSpeedRateOptionFromRawValue(option))
        return;
    // The label shows the choice either way. The stored option, which later narrations start from,
    // changes only while a synchroniser exists.
    auto label = getAudioSyncSpeedRateLabel();
    if (label) {
        label->setTag(int(option));
        label->setText(audioSyncSpeedRateText(int32_t(option)));
    }
    if (m_audioSyncController) {
        m_context.audioSyncSpeedRateOption = int32_t(option);
        m_audioSyncController->changeAudioPlayingSpeed(audioSyncSpeedRate(m_context.audioSyncSpeedRateOption));
    }
    if (label) {
        // The accessibility text is set on the label's container item.
        if (auto item = label->superview())
            AccessibilityHelper::setAccessibilityForElementID(
                *item, "AudioSyncSpeedRateLabel", "ReaderLectoroAccessibility", label->text());
    }
}

// Acts as a toggle: a list already on screen is removed. Otherwise a new list is built and themed
// with the top toolbar's icon colour.
void ReaderReadAloud::addSpeedSelectionView()
{
    if (m_speedView && m_speedView->superview()) {
        removeSpeedSelectionView();
        return;
    }
    auto view = readerView();
    if (!view)
        return;
    if (!m_speedView) {
        m_speedView = MVSpeedSelectionOptionsView::create();
        m_speedView->setDelegate(m_delegates->speedDelegate());
        if (m_context.theme && m_context.theme->top_toolbar_icons_color())
            m_speedView->setIconColor(*m_context.theme->top_toolbar_icons_color());
        m_speedView->setTheme();
    }
    auto list = m_speedView;
    list->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(list);
    auto label = getAudioSyncSpeedRateLabel();
    auto item = label ? label->superview() : nullptr;
    // The list lines up with the speed item's x position, or x 0 when there is no label.
    const double itemX = item ? item->frame().origin.x : 0;
    std::vector<ui::ConstraintPtr> constraints { list->leadingAnchor().constraintEqualTo(view->leadingAnchor(), itemX) };
    if (m_bar)
        constraints.push_back(m_bar->topAnchor().constraintEqualTo(list->bottomAnchor()));
    ui::Constraint::activate(constraints);
    const ui::Size size = list->preferredSize();
    // The frame is also set directly, with the list's bottom at the bar's top or at the view's
    // bottom without a bar. Example: a bar at y 700 and a list 200 high give an origin y of 500.
    const double barTop = m_bar ? m_bar->frame().origin.y : view->bounds().maxY();
    list->setFrame(ui::Rect { { itemX, barTop - size.height }, size });
    std::weak_ptr<int> alive = m_alive;
    // Any tap on the list closes it; the alive check skips the tap once this object is gone.
    list->addGestureRecognizer(ui::TapGestureRecognizer::create([this, alive](ui::GestureRecognizer&) {
        if (!alive.expired())
            removeSpeedSelectionView();
    }));
}

void ReaderReadAloud::removeSpeedSelectionView()
{
    // The list is dropped as well as removed, so the next opening builds and themes a new one.
    if (auto list = std::exchange(m_speedView, nullptr))
        list->removeFromSuperview();
}

// MARK: - Stopping

void ReaderReadAloud::stopAudioSyncIfAny()
{
    // Touches come back and the synchroniser stops. Outside mode Off the stopped synchroniser
    // stays assigned. Only in mode Off is it released and activeMode set to None.
    if (!m_audioSyncController)
        return;
    if (m_context.renderer)
        m_context.renderer->view()->setUserInteractionEnabled(true);
    m_audioSyncController->stop();
    if (m_context.readAloudMode == ReadAloudModeOff) {
        m_context.activeMode = ReaderActiveModeNone;
        m_audioSyncController.reset();
    }
    changePlayButtonState();
}

// Each of these controls is a no-op without a synchroniser, and refreshes the play button after
// acting.
void ReaderReadAloud::pauseAudioSyncIfAny()
{
    if (!m_audioSyncController)
        return;
    m_audioSyncController->pause();
    changePlayButtonState();
}

void ReaderReadAloud::resumeAudioSyncIfAny()
{
    if (!m_audioSyncController)
        return;
    m_audioSyncController->resume();
    changePlayButtonState();
}

void ReaderReadAloud::playPauseAudioSyncIfAny()
{
    if (!m_audioSyncController)
        return;
    m_audioSyncController->playPauseAction();
    changePlayButtonState();
}

// Does nothing unless narrating. It closes the palette, clears the turn pause, stops, removes the
// bar, clears the EPUB word mark with empty IDs and removes the speed list. The current page then
// becomes the last one narrated.
void ReaderReadAloud::closeAudioSync()
{
    if (!readAloudNarrating(m_context.activeMode))
        return;
    closeColorPallete();
    m_pausedForTurn = false;
    stopAudioSyncIfAny();
    removeAudioSyncBottomBar();
    if (m_context.renderer)
        m_context.renderer->highlightWordByWordId("", "", "");
    removeSpeedSelectionView();
    m_context.lastReadAloudPageId = m_context.currentReadAloudPageId;
    m_context.currentReadAloudPageId.clear();
}

// Full teardown whatever the mode. Unlike stopAudioSyncIfAny, it always releases the synchroniser.
void ReaderReadAloud::stopAndCloseAudioSync()
{
    if (m_context.renderer)
        m_context.renderer->view()->setUserInteractionEnabled(true);
    removeFloatingAudioPlayerView();
    closeAudioSync();
    if (m_audioSyncController)
        m_audioSyncController->stop();
    removeSpeedSelectionView();
    m_audioSyncController.reset();
}

// The bar's close button also turns both modes off and brings the top and bottom bars back on
// screen.
void ReaderReadAloud::closeFromBar()
{
    closeAudioSync();
    m_context.activeMode = ReaderActiveModeNone;
    m_context.readAloudMode = ReadAloudModeOff;
    if (m_context.controller)
        m_context.controller->moveTopAndBottomOnScreenWithIsAnimate(true);
}

// Acts only while narration is playing. EPUB marks are cleared by empty word IDs. A page book's
// frame and sentence marks are cleared on the front and back pages, which is the same page twice
// when only one is shown.
void ReaderReadAloud::removeAudioSynchHightlight()
{
    if (!isAudioSyncPlaying() || !m_context.renderer)
        return;
    if (std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook)) {
        m_context.renderer->highlightWordByWordId("", "", "");
        return;
    }
    auto pages = m_context.renderer->getActivePages();
    if (pages.empty())
        return;
    for (const auto* page : { &pages.front(), &pages.back() }) {
        const std::string id = std::to_string(page->pageID);
        didJumpToTextWithFrame(ui::Rect {}, id);
        didJumpToSentenceWithWordFrames(std::nullopt, id);
    }
}

// The flag is set only when something was playing, so resumeAfterTurn resumes only what this
// method paused.
void ReaderReadAloud::pauseForTurn()
{
    if (!isAudioSyncPlaying())
        return;
    const std::string page = m_audioSyncController->audioPlayingForPageIdentifier();
    pauseAudioSyncIfAny();
    didJumpToTextWithFrame(ui::Rect {}, page);
    m_pausedForTurn = true;
}

void ReaderReadAloud::resumeAfterTurn()
{
    // Reads and clears the flag in one step, so one turn resumes at most once.
    if (!std::exchange(m_pausedForTurn, false) || !m_audioSyncController)
        return;
    resumeAudioSyncIfAny();
    // The turn cleared the word's mark: it is marked again where the page now shows it.
    if (m_audioSyncController)
        m_audioSyncController->reportCurrentWord();
}

// If the page being narrated is not among the active pages, the reader is taken back to it.
void ReaderReadAloud::restoreReadAloudController()
{
    if (m_context.readAloudMode == ReadAloudModeOff || !m_audioSyncController || !m_context.renderer)
        return;
    const std::string& page = m_audioSyncController->audioPlayingForPageIdentifier();
    auto active = activePageIDs();
    if (!page.empty() && std::find(active.begin(), active.end(), page) == active.end())
        m_context.renderer->navigateToPageNumber(page);
}

void ReaderReadAloud::resetAudioPlayerPosition()
{
    // Applies only in audio-player mode.
    if (!m_context.controller || m_context.activeMode != ReaderActiveModeAudioPlayer)
        return;
    auto& players = m_context.controller->interactiveContent().players();
    // A player heard in the background leaves the page to the reader and keeps its place.
    if (players.audioPlayer() && players.audioPlayer()->isAudioResourcePlaybackground)
        return;
    if (const auto& view = players.playerView())
        view->setFrame(players.getFrameForAudioPlayerView(*view));
}

// MARK: - The synchroniser's reports

void ReaderReadAloud::didJumpToTextWithFrame(const ui::Rect& frame, const std::string& pageIdentifier)
{
    // The page's highlight is cleared with an empty frame and colour before the new frame is
    // drawn. The page identifier is read as an integer.
    if (!m_context.renderer)
        return;
    const int64_t page = base::integerValue(pageIdentifier);
    m_context.renderer->highlightTextWithFrame(ui::Rect {}, page, "");
    m_context.renderer->highlightTextWithFrame(frame, page, m_context.audioSyncSelectedColor);
}

void ReaderReadAloud::didJumpToSentenceWithWordFrames(
    const std::optional<std::vector<ui::Rect>>& frames, const std::string& pageIdentifier)
{
    if (!m_context.renderer)
        return;
    const int64_t page = base::integerValue(pageIdentifier);
    m_context.renderer->highlightTextWithFrame(ui::Rect {}, page, "");
    m_context.renderer->highlightSentenceWithWordFrames(frames, page, m_context.audioSyncSelectedColor);
}

void ReaderReadAloud::didJumpToTextWithWordId(const std::string& wordId, const std::string& pageIdentifier)
{
    if (m_context.renderer)
        m_context.renderer->highlightWordByWordId(wordId, pageIdentifier, m_context.audioSyncSelectedColor);
}

// The whole narration ended: touches come back, the floating player goes, the synchroniser is
// released and no mode stays active.
void ReaderReadAloud::audioSyncdidComplete()
{
    if (m_context.renderer)
        m_context.renderer->view()->setUserInteractionEnabled(true);
    removeFloatingAudioPlayerView();
    m_audioSyncController.reset();
    m_context.activeMode = ReaderActiveModeNone;
}

// Same teardown as completion, except that activeMode is left as it was.
void ReaderReadAloud::audioSyncDidStopped()
{
    if (m_context.renderer)
        m_context.renderer->view()->setUserInteractionEnabled(true);
    removeFloatingAudioPlayerView();
    m_audioSyncController.reset();
}

// Decides what follows a finished page or chapter. A link action closes. For a page book in
// read-to-me, narration stops if the finished page is the last on screen, and otherwise moves to
// that last page. Example: pages 4 and 5 on screen, 4 finished, so 5 is loaded; 5 finished, so
// narration closes.
void ReaderReadAloud::audioSyncdidCompleteForPageIdentifier(const std::string& pageIdentifier)
{
    if (m_context.activeMode == ReaderActiveModeLinkAction) {
        closeAudioSync();
        return;
    }
    auto active = activePageIDs();
    const std::string last = active.empty() ? std::string() : active.back();
    if (auto pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook)) {
        // With the mode Off, the page ends everything: stop, touches, floating player,
        // synchroniser, active mode and speed list.
        if (m_context.readAloudMode == ReadAloudModeOff) {
            stopAudioSyncIfAny();
            if (m_context.renderer)
                m_context.renderer->view()->setUserInteractionEnabled(true);
            removeFloatingAudioPlayerView();
            m_audioSyncController.reset();
            m_context.activeMode = ReaderActiveModeNone;
            removeSpeedSelectionView();
            return;
        }
        changePlayButtonState();
        if (m_context.readAloudMode == ReadAloudModeReadToMe) {
            if (last == pageIdentifier) {
                stopAndCloseAudioSync();
                m_audioSyncController.reset();
            } else if (!last.empty()) {
                loadAudioSyncIdAvailableForPageNumber(base::integerValue(last));
            }
            return;
        }
        // Autoplay goes to the page numbered one higher; if there is none, narration closes.
        auto next = pageBook->pageForPagenumber(base::integerValue(pageIdentifier) + 1);
        if (!next) {
            stopAndCloseAudioSync();
            return;
        }
        const std::string nextId = std::to_string(next->pageID);
        // A next page already on screen starts at once. Otherwise narration pauses and the reader
        // turns to that page; nothing here starts narration on the new page.
        if (std::find(active.begin(), active.end(), nextId) != active.end()) {
            loadAudioSyncIdAvailableForPageNumber(next->pageID);
        } else {
            removeSpeedSelectionView();
            pauseAudioSyncIfAny();
            if (m_context.renderer)
                m_context.renderer->navigateToPageNumber(nextId);
        }
        return;
    }
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook);
    if (!epub || !m_context.controller || m_context.readAloudMode == ReadAloudModeOff)
        return;
    auto pages = m_context.renderer ? m_context.renderer->getActivePages() : std::vector<RendererPage> {};
    std::weak_ptr<int> alive = m_alive;
    auto nextChapterLater = [this, alive] {
        base::RunLoop::main().postDelayed(nextChapterDelay, alive, [this] { playNextChapterForEpub(); });
    };
    if (m_context.readAloudMode == ReadAloudModeReadToMe) {
        // EPUB read-to-me stops when the finished chapter is the last page's href. Otherwise the
        // chapter of the last page on screen plays after nextChapterDelay.
        if (!pages.empty() && pages.back().href == pageIdentifier) {
            stopAndCloseAudioSync();
            m_audioSyncController.reset();
        } else {
            nextChapterLater();
        }
        return;
    }
    // The finished chapter's index comes from its href. The next chapter exists only while index +
    // 1 stays below the chapter count.
    const int64_t index = m_context.controller->search().getHrefFromFileIndex(pageIdentifier);
    auto& navigation = m_context.controller->navigation();
    auto next = index + 1 < int64_t(epub->chapters.size()) ? navigation.getEpubChapterForIndex(index + 1) : nullptr;
    if (!next) {
        stopAndCloseAudioSync();
        return;
    }
    m_context.activeMode = ReaderActiveModeReadAloud;
    // Two chapters side by side (a turned device's spread of fixed pages, a phone's as well as
    // a tablet's): the next one may be on screen already, and turning to it would load no
    // page to start it from. A flowing chapter's two columns are one chapter, turned past as
    // a page is.
    const bool twoChapters = pages.size() >= 2 && pages.front().fileIndex != pages.back().fileIndex;
    if (twoChapters) {
        // If the next chapter has audio and the second page is not the finished chapter, the next
        // chapter is already shown and plays after the delay. Otherwise the reader turns to the
        // chapter after it. Example: files 3 and 4 on screen, 4 finished, so pages[1] is 4 and the
        // reader turns to chapter 5.
        if (next->isAudioSyncSupported && (pages.size() < 2 || pages[1].fileIndex != index)) {
            nextChapterLater();
        } else if (auto after = navigation.getEpubChapterForIndex(index + 2)) {
            removeSpeedSelectionView();
            if (m_context.renderer)
                m_context.renderer->navigateToPageNumber(after->href);
        } else {
            stopAndCloseAudioSync();
        }
        return;
    }
    // A single chapter on screen pauses and turns to the next chapter's href. A next chapter
    // without audio sync closes narration.
    removeSpeedSelectionView();
    pauseAudioSyncIfAny();
    if (m_context.renderer)
        m_context.renderer->navigateToPageNumber(next->href);
    if (!next->isAudioSyncSupported)
        stopAndCloseAudioSync();
}

// MARK: - Word taps

void ReaderReadAloud::didTapOnWordWithWordId(const std::string& wordId)
{
    // Word taps move narration only while it is playing.
    if (isAudioSyncPlaying())
        m_audioSyncController->playAudioFromWordId(wordId);
}

void ReaderReadAloud::didTapOnWordWithWordRect(const ui::Rect& rect, const std::string& wordText)
{
    if (isAudioSyncPlaying())
        m_audioSyncController->playAudioFromWordRect(rect, wordText);
}

} // namespace lectoro
