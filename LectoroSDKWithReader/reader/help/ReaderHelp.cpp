/*
 * Decides from shown-once flags in the user defaults whether the help overlay is due, then builds
 * it, fills it with descriptors collected from the reader's bars, and attaches it as a child
 * controller pinned to the parent view's safe area. m_helpScreen is the shared state: it is set
 * when an overlay is built, read by the refresh, turn and swipe handlers, and cleared on dismissal
 * or removal. When an overlay is not due, or once it is removed, control passes to offerReadAloud,
 * which may post the read-aloud chooser after a delay. m_helpDescriptorsForHelpScreen is cleared
 * and refilled by each collector, so only the latest collection survives.
 */
#include "LectoroSDKWithReader/reader/help/ReaderHelp.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/help/HelpScreen.h"
#include "LectoroSDKWithReader/reader/help/HelpTexts.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace lectoro {

namespace {

// Delay handed to postDelayed before the read-aloud chooser is shown; both book kinds in
// offerReadAloud use it.
constexpr double readAloudOfferDelay = 0.5;
// Duration of the layout animation run by layOutThenHideTopBar.
constexpr double pageChangeAnimationDuration = 0.5;

// None marks any subview that is neither bar, and getAllAppBarButton skips it.
enum class BarKind { None, Top, Bottom };

// The bar classes are told apart by class name, which each bar view reports.
BarKind barKindOf(const ui::View& view)
{
    if (view.className() == "PlayerActionBottomBar")
        return BarKind::Bottom;
    if (view.className() == "PlayerActionTopBar")
        return BarKind::Top;
    return BarKind::None;
}

// A bottom bar keeps its items in a row view, its first subview; a bar that holds its
// items directly gives them as they are.
const std::vector<std::shared_ptr<ui::View>>& bottomBarItems(const ui::View& bar)
{
    // When the first subview is not an item, it is taken as the row and its children are returned.
    // An empty bar returns its own empty list. The result refers into the view, and callers copy
    // it.
    const auto& subviews = bar.subviews();
    if (!subviews.empty() && !dynamic_cast<const PlayerActionBarItem*>(subviews.front().get()))
        return subviews.front()->subviews();
    return subviews;
}

// Writes only when the key is absent, so a flag already cleared to false stays false and the
// overlay for that kind is not shown again.
void seedFlag(base::UserDefaults& defaults, const char* key)
{
    if (!defaults.objectForKey(key)) {
        defaults.setBool(key, true);
        defaults.synchronize();
    }
}

constexpr int pageBookmarkTag = 40;

// Shown means attached to a window with no hidden view anywhere from this view up to the top of
// its tree.
bool isShown(ui::View& view)
{
    if (!view.window())
        return false;
    for (const ui::View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden())
            return false;
    }
    return true;
}

// The page bookmark shown furthest left (a spread's left page first) under the given view.
std::shared_ptr<ui::View> pageBookmarkOnScreen(const std::shared_ptr<ui::View>& root)
{
    // Depth-first walk with an explicit stack; the root itself is never taken.
    std::shared_ptr<ui::View> found;
    double foundX = 0;
    std::vector<std::shared_ptr<ui::View>> pending { root };
    while (!pending.empty()) {
        auto view = pending.back();
        pending.pop_back();
        if (view->tag() == pageBookmarkTag && view != root && isShown(*view)) {
            // Converting to nullptr gives window coordinates, so bookmarks on different pages
            // compare. Bookmarks at x 20 and x 400 yield the one at 20; on a tie the first one
            // found is kept.
            const double x = view->convertRectTo(view->bounds(), nullptr).origin.x;
            if (!found || x < foundX) {
                found = view;
                foundX = x;
            }
            // The subtree of a matching bookmark is not searched further.
            continue;
        }
        for (const auto& subview : view->subviews())
            pending.push_back(subview);
    }
    return found;
}

const char* hexBlack = "#000000";
const char* hexWhite = "#FFFFFF";
const char* hexCyan = "#00d9fa";

} // namespace

std::shared_ptr<ReaderHelp> ReaderHelp::create(ReaderHelpHost& host)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is needed for
    // weak_from_this to work in the delegate and the delayed callbacks.
    return std::shared_ptr<ReaderHelp>(new ReaderHelp(host));
}

ReaderHelp::ReaderHelp(ReaderHelpHost& host)
    : m_host(host)
{
}

std::optional<std::string> ReaderHelp::flagKeyForBook(const LectoroBookVO* book)
{
    // A null book fails both casts and gets nullopt. EPUB layout 0 maps to the reflow key and
    // layout 1 to the fixed key.
    if (dynamic_cast<const PXBookVO*>(book))
        return std::string(pdfFlagKey);
    if (auto* epub = dynamic_cast<const EPUBBookVO*>(book)) {
        if (epub->meta.layout == 0)
            return std::string(reflowEpubFlagKey);
        if (epub->meta.layout == 1)
            return std::string(fixedEpubFlagKey);
    }
    return std::nullopt;
}

void ReaderHelp::configureForHelpScreen()
{
    auto& defaults = base::UserDefaults::standard();
    for (const char* key : { pdfFlagKey, reflowEpubFlagKey, fixedEpubFlagKey, teacherReviewFlagKey })
        seedFlag(defaults, key);
}

std::shared_ptr<HelpScreen> ReaderHelp::getHelpScreenInstance()
{
    return HelpScreen::create();
}

void ReaderHelp::showHelpScreenForTeacherReview()
{
    // Does nothing while an overlay is up, so repeated page changes do not stack overlays.
    if (!m_helpScreen)
        showHelpScreen(true);
}

void ReaderHelp::dismissShownOverlay()
{
    if (!m_helpScreen)
        return;
    if (auto overlayView = m_helpScreen->viewIfLoaded())
        overlayView->removeFromSuperview();
    m_helpScreen->removeFromParentViewController();
    m_helpScreen = nullptr;
}

void ReaderHelp::showHelpScreen(bool forTeacherReview)
{
    // Seeding first means a flag that was never written reads as true, so a first visit shows the
    // overlay.
    configureForHelpScreen();
    auto& defaults = base::UserDefaults::standard();
    bool due = false;
    bool barsToShow = false;
    // Only the book-kind path sets barsToShow; teacher review never moves the reader's bars.
    if (forTeacherReview)
        due = defaults.boolForKey(teacherReviewFlagKey);
    else if (auto key = flagKeyForBook(m_host.helpCurrentBook().get()))
        due = barsToShow = defaults.boolForKey(*key);
    if (!due) {
        offerReadAloud();
        return;
    }

    // A new overlay replaces any one still attached.
    dismissShownOverlay();

    auto overlay = getHelpScreenInstance();
    overlay->setBackGroundColorWithColor(hexBlack);
    overlay->setLineColorWithColor(hexWhite);
    overlay->setEllipseColorWithColor(hexCyan);
    overlay->setIconColorWithColor(hexWhite);
    overlay->setTitleTextColorWithColor(hexCyan);
    overlay->setDescriptionTextColorWithColor(hexWhite);
    overlay->setGotItButtonBackgroundColorWithColor("#095E8E");
    overlay->setGotItButtonTextColorWithColor(hexWhite);
    overlay->setSkipButtonBackgroundColorWithColor(hexWhite);
    overlay->setSkipButtonTextColorWithColor(hexBlack);
    overlay->setShowSecondScreen(true);
    overlay->setIsForTeacherReview(forTeacherReview);
    m_helpScreen = overlay;

    overlay->setHelpDescriptors(
        forTeacherReview ? getAllAppBarButtonForTeacherReview() : getAllAppBarButton());
    // The overlay holds this object weakly, so it does not keep ReaderHelp alive.
    overlay->setDelegate(weak_from_this());

    auto parent = m_host.helpParentViewController();
    // With no parent, the overlay stays in m_helpScreen unattached, and only the bars are moved.
    if (!parent) {
        if (barsToShow)
            m_host.moveTopAndBottomOnScreen(true);
        return;
    }
    auto parentView = parent->view();
    auto overlayView = overlay->view();
    overlayView->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    overlayView->setNeedsLayout();
    // Turned off so that only the four safe-area constraints below size the overlay.
    overlayView->setTranslatesAutoresizingMaskIntoConstraints(false);
    parentView->addSubview(overlayView);
    auto guide = parentView->safeAreaLayoutGuide();
    ui::Constraint::activate({
        overlayView->leadingAnchor().constraintEqualTo(guide->leadingAnchor()),
        overlayView->trailingAnchor().constraintEqualTo(guide->trailingAnchor()),
        overlayView->topAnchor().constraintEqualTo(guide->topAnchor()),
        overlayView->bottomAnchor().constraintEqualTo(guide->bottomAnchor()),
    });

    parent->addChildViewController(overlay);
    // The bars slide in under the overlay that explains them. Brought on screen once the
    // overlay has joined the tree, the slide's first pass places the bars (built hidden and
    // not laid out yet) and the overlay together, and the overlay's own pass below reads
    // only the slide's constants instead of the whole tree again. The overlay is brought
    // to the front below, over the bars, as before.
    if (barsToShow)
        m_host.moveTopAndBottomOnScreen(true);
    overlayView->layoutIfNeeded();
    // Completes the containment begun by addChildViewController before the appearance call.
    overlay->didMoveToParentViewController(parent.get());
    overlay->viewWillAppear(true);
    parentView->bringSubviewToFront(overlayView.get());
}

std::vector<std::shared_ptr<HelpDescriptor>> ReaderHelp::getAllAppBarButton()
{
    // Clears the shared list; each setHelpTextForView call below appends to it.
    m_helpDescriptorsForHelpScreen.clear();
    if (auto parent = m_host.helpParentViewController()) {
        auto parentView = parent->view();
        // Copied: collecting must not be disturbed by views moving meanwhile.
        auto subviews = parentView->subviews();
        for (const auto& subview : subviews) {
            // Only direct subviews of the parent view are examined as bars; a top bar's items are
            // its direct subviews.
            switch (barKindOf(*subview)) {
            case BarKind::Bottom: {
                auto items = bottomBarItems(*subview);
                for (const auto& item : items)
                    setHelpTextForView(item);
                break;
            }
            case BarKind::Top: {
                auto items = subview->subviews();
                for (const auto& item : items)
                    setHelpTextForView(item);
                break;
            }
            case BarKind::None:
                break;
            }
        }
    }
    auto bookmark = m_host.helpBookmark();
    // The bookmark kept for the overlay can be the one of a page a turn has taken away; the
    // one to explain is then the page's bookmark on screen.
    if ((!bookmark || !bookmark->window()) && m_host.helpParentViewController()) {
        if (auto shown = pageBookmarkOnScreen(m_host.helpParentViewController()->view()))
            bookmark = shown;
    }
    if (bookmark)
        setHelpTextForView(bookmark);
    return m_helpDescriptorsForHelpScreen;
}

std::vector<std::shared_ptr<HelpDescriptor>> ReaderHelp::getAllAppBarButtonForTeacherReview()
{
    m_helpDescriptorsForHelpScreen.clear();
    // Null bars are skipped. A direct PlayerActionBarItem is described itself, and any other
    // subview has its children described, one level deep.
    for (const auto& bar : { m_host.penToolActionBarView(), m_host.penToolActionBottomBarView() }) {
        if (!bar)
            continue;
        auto subviews = bar->subviews();
        for (const auto& subview : subviews) {
            if (dynamic_cast<PlayerActionBarItem*>(subview.get())) {
                setHelpTextForViewForTeacherReview(subview);
                continue;
            }
            auto nested = subview->subviews();
            for (const auto& item : nested)
                setHelpTextForViewForTeacherReview(item);
        }
    }
    return m_helpDescriptorsForHelpScreen;
}

base::Value ReaderHelp::getHelpTextTitleAndDescriptionForView(const ui::View& view)
{
    base::Value::Dictionary texts;
    // A non-EPUB book, including none, selects the non-EPUB texts.
    auto* epub = dynamic_cast<const EPUBBookVO*>(m_host.helpCurrentBook().get());
    // A tag with no entry leaves the dictionary empty, so the caller finds no title and skips the
    // item.
    if (auto entry = readerHelpTextForTag(view.tag(), epub != nullptr)) {
        texts.set("TITLE", localized(entry->titleKey));
        texts.set("DETAIL_TEXT", localized(entry->detailKey));
        texts.set("ON_SECOND_SCREEN", entry->onSecondScreen);
    }
    return texts;
}

void ReaderHelp::setHelpTextForView(const std::shared_ptr<ui::View>& view)
{
    // Items without subviews are skipped because the descriptor anchors on the item's first
    // subview.
    if (!view || view->subviews().empty())
        return;
    base::Value texts = getHelpTextTitleAndDescriptionForView(*view);
    auto title = texts["TITLE"].asString();
    if (!title || title->empty())
        return;
    auto descriptor = HelpDescriptor::create(
        view->subviews().front(), title, texts["DETAIL_TEXT"].asString(), std::string());
    descriptor->setOnSecondScreen(texts["ON_SECOND_SCREEN"].boolValue());
    m_helpDescriptorsForHelpScreen.push_back(descriptor);
}

void ReaderHelp::setHelpTextForViewForTeacherReview(const std::shared_ptr<ui::View>& view)
{
    if (!view || view->subviews().empty())
        return;
    auto entry = teacherReviewHelpTextForTag(view->tag());
    if (!entry)
        return;
    std::string title = localized(entry->titleKey);
    if (title.empty())
        return;
    auto descriptor = HelpDescriptor::create(
        view->subviews().front(), title, localized(entry->detailKey), std::string(entry->tagName));
    descriptor->setOnSecondScreen(entry->onSecondScreen);
    m_helpDescriptorsForHelpScreen.push_back(descriptor);
}

void ReaderHelp::refreshHelpDescriptors(bool layOut)
{
    if (!m_helpScreen)
        return;
    // The collector follows the shown overlay's mode, not the caller's.
    m_helpScreen->setHelpDescriptors(
        m_helpScreen->isForTeacherReview() ? getAllAppBarButtonForTeacherReview() : getAllAppBarButton());
    if (layOut)
        m_helpScreen->setUpViews();
}

void ReaderHelp::overlayDidTurn()
{
    // Only an overlay on its second screen, and not in teacher review, hides the rebuilt top bar.
    if (m_helpScreen && m_helpScreen->isOnSecondScreenOnHelpScreen() && !m_helpScreen->isForTeacherReview())
        layOutThenHideTopBar(true);
}

void ReaderHelp::layOutThenHideTopBar(bool hidden)
{
    auto parent = m_host.helpParentViewController();
    std::weak_ptr<ReaderHelp> weakSelf = weak_from_this();
    ui::View::animate(
        pageChangeAnimationDuration,
        [parent] {
            if (parent)
                parent->view()->layoutIfNeeded();
        },
        [weakSelf, hidden](bool) {
            auto self = weakSelf.lock();
            // An overlay closed before the animation ended leaves the top bar shown.
            if (!self || (hidden && !self->m_helpScreen))
                return;
            if (auto topBar = self->m_host.playerTopActionBarView())
                topBar->setHidden(hidden);
        });
}

void ReaderHelp::swipeAtIndex(HelpScreen& overlay, int64_t index)
{
    // Index 0 marks the first screen and shows the top bar; index 1 marks the second and hides it.
    // Other indexes change neither and only raise the overlay.
    if (index == 0 || index == 1) {
        bool secondScreen = index == 1;
        overlay.setIsOnSecondScreenOnHelpScreen(secondScreen);
        layOutThenHideTopBar(secondScreen);
    }
    // Raised on every swipe so the overlay stays above bars that may have moved.
    if (auto overlayView = overlay.viewIfLoaded()) {
        if (auto superview = overlayView->superview())
            superview->bringSubviewToFront(overlayView.get());
    }
}

void ReaderHelp::didRemovedHelpScreen(HelpScreen&)
{
    if (m_helpScreen) {
        std::optional<std::string> key;
        if (m_helpScreen->isForTeacherReview())
            key = teacherReviewFlagKey;
        else
            key = flagKeyForBook(m_host.helpCurrentBook().get());
        auto& defaults = base::UserDefaults::standard();
        // Cleared only when the flag exists, so no new key is created here.
        if (key && defaults.objectForKey(*key))
            defaults.setBool(*key, false);
        defaults.synchronize();
        // The second screen put the top bar away; the reader gets both bars back with the page.
        if (m_helpScreen->isOnSecondScreenOnHelpScreen() && !m_helpScreen->isForTeacherReview()) {
            if (auto topBar = m_host.playerTopActionBarView())
                topBar->setHidden(false);
        }
        m_helpScreen = nullptr;
    }
    // Runs whether or not an overlay was recorded.
    offerReadAloud();
}

void ReaderHelp::offerReadAloud()
{
    // Nothing is offered if the read-aloud popup has already been shown.
    if (m_host.readAloudPopupShown())
        return;
    auto book = m_host.helpCurrentBook();
    std::weak_ptr<ReaderHelp> weakSelf = weak_from_this();
    // Locks the weak pointer, so a ReaderHelp destroyed before the delay ends shows nothing.
    auto showChooser = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->m_host.showReadAloudController();
    };
    if (auto* epub = dynamic_cast<const EPUBBookVO*>(book.get())) {
        // An EPUB book needs audio sync. It posts the event first and then shows the chooser after
        // the delay.
        if (!epub->isAudioSyncSupported)
            return;
        m_host.notifyEvent(LectoroReaderEventConstant::readAloudEventName(), base::Value());
        base::RunLoop::main().postDelayed(readAloudOfferDelay, weakSelf, showChooser);
    } else if (auto* pageBook = dynamic_cast<const PXBookVO*>(book.get())) {
        if (!pageBook->isReadAloudEnabled)
            return;
        // A PX book with read-aloud enabled moves the bars off screen before the chooser is
        // posted. Other book kinds get no offer.
        m_host.moveTopAndBottomOffScreen(true);
        base::RunLoop::main().postDelayed(readAloudOfferDelay, weakSelf, showChooser);
    }
}

} // namespace lectoro
