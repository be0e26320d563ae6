/*
 * Runs the coach-mark overlay controller. It builds a two-page indicator and one button, and it
 * picks, once per process, the bundle its texts come from. Each appearance adds the button and
 * draws the call-outs; a two-screen overlay also gets swipe gestures and a "Skip" title, and a
 * one-screen overlay gets "Got It". A page change clears the call-outs, moves the indicator, tells
 * the delegate, redraws and restyles the button. A size transition clears the overlay at once and
 * redraws when the coordinator runs its block, while m_turning holds off redraws from layout
 * passes in between.
 */
#include "LectoroSDKWithReader/reader/help/HelpScreen.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/UIButtonExpanded.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/ReaderFont.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TransitionCoordinator.h"

#include <mutex>

namespace lectoro {

namespace {

// Tints every background colour, whether it is set through the setter or reapplied in viewDidLoad.
constexpr double backgroundAlpha = 0.7;

// Function-local statics are built on first use, so the lock and the cached bundle exist before
// any static lookup needs them.
std::mutex& textBundleMutex()
{
    static std::mutex mutex;
    return mutex;
}

BundleRef& storedTextBundle()
{
    static BundleRef bundle;
    return bundle;
}

// Colours the whole text, from offset 0 through its full length.
base::AttributedString coloredTitle(const std::string& text, const ui::Color& color)
{
    base::AttributedString title(text);
    title.addForegroundColor(base::Range { 0, title.length() }, ui::colorAttr(color));
    return title;
}

} // namespace

std::shared_ptr<HelpScreen> HelpScreen::create()
{
    // Uses plain new because the constructor is protected and std::make_shared cannot reach it.
    return std::shared_ptr<HelpScreen>(new HelpScreen);
}

HelpScreen::HelpScreen()
{
    m_pageControl = ui::PageControl::create();
    m_pageControl->setNumberOfPages(2);
    // Taps on the dots do nothing; pages change through swipes, which call swipeToLeft and
    // swipeToRight directly.
    m_pageControl->setUserInteractionEnabled(false);
    m_pageControl->addTarget(
        ui::ControlEvent::ValueChanged, [this, alive = aliveToken()](ui::Control& control) {
            auto* pageControl = dynamic_cast<ui::PageControl*>(&control);
            // The token expires once the overlay is destroyed, so a control that outlives it runs
            // nothing, and a sender that is not a PageControl is ignored.
            if (alive.lock() && pageControl)
                changePageWithSender(*pageControl);
        });

    m_button = ui::Button::create(ui::ButtonType::Custom);
    // Gives the button a starting title; styleButton replaces it when the view appears and on each
    // page change.
    m_button->setAttributedTitle(
        coloredTitle(localizedText("HELP_GOT_IT_BUTTON", "Got It"), ui::Color::white()));
    m_button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
}

BundleRef HelpScreen::textBundle()
{
    std::lock_guard lock(textBundleMutex());
    auto& bundle = storedTextBundle();
    // The bundle is chosen only while the slot is empty, so later calls reuse the first choice
    // until resetTextBundleForTesting clears it. If the reader language bundle is null, the
    // library's bundle is used.
    if (!bundle) {
        bundle = LocalizationHelper::readerLanguageBundle();
        if (!bundle)
            bundle = libraryBundleRef();
    }
    return bundle;
}

std::string HelpScreen::localizedText(const std::string& key, const std::string& fallback)
{
    return textBundle()->localizedString(key, fallback, base::Bundle::defaultTable);
}

void HelpScreen::resetTextBundleForTesting()
{
    std::lock_guard lock(textBundleMutex());
    storedTextBundle() = nullptr;
}

void HelpScreen::setBackGroundColorWithColor(const std::string& color)
{
    // Stored before view() is called: if that call loads the view, viewDidLoad already reads the
    // new colour.
    m_backgroundColor = color;
    // A text that is no colour keeps the overlay readable: it falls back to black.
    auto parsed = UIColorExpanded::colorWithHexString(color).value_or(ui::Color::black());
    view()->setBackgroundColor(parsed.withAlpha(backgroundAlpha));
    // Names the overlay in UI tests and screen reports; its call-outs are not read out.
    view()->setAccessibilityIdentifier("HelpScreen");
}

void HelpScreen::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Covers a view that loads without a setter call, using the "#000000" default or the last
    // colour stored.
    auto parsed = UIColorExpanded::colorWithHexString(m_backgroundColor).value_or(ui::Color::black());
    view()->setBackgroundColor(parsed.withAlpha(backgroundAlpha));
}

void HelpScreen::viewWillAppear(bool)
{
    auto overlayView = view();
    // A repeated appearance must not end the overlay twice per tap.
    if (!m_buttonActionInstalled) {
        m_button->addTarget(ui::ControlEvent::TouchUpInside, [this, alive = aliveToken()](ui::Control&) {
            if (alive.lock())
                removeMyself();
        });
        m_buttonActionInstalled = true;
    }
    overlayView->addSubview(m_button);
    // The corner radius is 20 on iPad and 15 elsewhere.
    UIButtonExpanded::setRoundedCornerWithRadius(*m_button, isIpad() ? 20 : 15);
    m_button->setFont(readerFont(isIpad() ? 16 : 12, ui::FontWeight::Bold));

    setUpViews();
    // The descriptors are laid over the screen; the button that ends the overlay stays on top
    // of them, where a finger reaches it.
    overlayView->bringSubviewToFront(m_button.get());

    if (m_showSecondScreen) {
        auto left = ui::SwipeGestureRecognizer::create(
            [this, alive = aliveToken()](ui::GestureRecognizer& recognizer) {
                if (alive.lock())
                    swipeLeft(recognizer);
            });
        left->setDirection(ui::SwipeDirection::Left);
        overlayView->addGestureRecognizer(left);
        auto right = ui::SwipeGestureRecognizer::create(
            [this, alive = aliveToken()](ui::GestureRecognizer& recognizer) {
                if (alive.lock())
                    swipeRight(recognizer);
            });
        right->setDirection(ui::SwipeDirection::Right);
        overlayView->addGestureRecognizer(right);
        overlayView->setNeedsDisplay();
        // A two-screen overlay opens on page 0, its first screen, which offers "Skip".
        setUpSkipButton();
    } else
        setUpGotItButton();
}

void HelpScreen::styleButton(const std::string& key, const std::string& fallback,
    const std::string& textColor, const std::string& fallbackTextColor, const std::string& backgroundColor)
{
    // Picks the title colour in order: the configured text, then the fallback text, then white.
    // For example, an unparsable skip colour falls back to "#000000", which is black.
    auto color = UIColorExpanded::colorWithHexString(textColor);
    if (!color)
        color = UIColorExpanded::colorWithHexString(fallbackTextColor);
    const ui::Color titleColor = color.value_or(ui::Color::white());
    m_button->setAttributedTitle(coloredTitle(localizedText(key, fallback), titleColor));
    // The title label's own colour follows the attributed one, so the label reads as it is
    // drawn (it kept the white of the construction's "Got It" on the white "Skip" pill).
    m_button->setTitleColor(titleColor);
    m_button->setBackgroundColor(UIColorExpanded::colorWithHexString(backgroundColor));
}

void HelpScreen::setUpSkipButton()
{
    styleButton("HELP_SKIP_BUTTON", "Skip", m_skipButtonTextColor, "#000000", m_skipButtonBackgroundColor);
}

void HelpScreen::setUpGotItButton()
{
    styleButton(
        "HELP_GOT_IT_BUTTON", "Got It", m_gotItButtonTextColor, "#FFFFFF", m_gotItButtonBackgroundColor);
}

void HelpScreen::swipeLeft(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureState::Recognized)
        return;
    // The forward swipe leaves page 0 in a left-to-right layout and page 1 in a right-to-left one.
    // A swipe from the other page is ignored.
    int from = isRTL() ? 1 : 0;
    if (m_pageControl->currentPage() == from)
        swipeToLeft();
}

void HelpScreen::swipeRight(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureState::Recognized)
        return;
    int from = isRTL() ? 0 : 1;
    if (m_pageControl->currentPage() == from)
        swipeToRight();
}

void HelpScreen::swipeToLeft()
{
    // The old call-outs are removed before the page changes, so setUpViews draws only the new
    // page's descriptors. The delegate learns the new page before that redraw.
    removeViews();
    bool rightToLeft = isRTL();
    m_pageControl->setCurrentPage(rightToLeft ? 0 : 1);
    if (auto owner = delegate())
        owner->swipeAtIndex(*this, m_pageControl->currentPage());
    setUpViews();
    // In a right-to-left layout, a left swipe returns to page 0, the first screen, so the button
    // reads "Skip". In a left-to-right layout it reaches page 1 and reads "Got It".
    if (rightToLeft)
        setUpSkipButton();
    else
        setUpGotItButton();
}

void HelpScreen::swipeToRight()
{
    removeViews();
    bool rightToLeft = isRTL();
    m_pageControl->setCurrentPage(rightToLeft ? 1 : 0);
    if (auto owner = delegate())
        owner->swipeAtIndex(*this, m_pageControl->currentPage());
    setUpViews();
    if (rightToLeft)
        setUpGotItButton();
    else
        setUpSkipButton();
}

void HelpScreen::changePageWithSender(ui::PageControl& sender)
{
    bool rightToLeft = isRTL();
    // Page 1 is the second screen, so it maps to the forward move for the layout direction, and
    // page 0 maps to the backward move.
    if (sender.currentPage() == 1) {
        if (rightToLeft)
            swipeToRight();
        else
            swipeToLeft();
    } else {
        if (rightToLeft)
            swipeToLeft();
        else
            swipeToRight();
    }
}

void HelpScreen::removeViews()
{
    for (auto& label : m_labels)
        label->removeFromSuperview();
    for (auto& layer : m_layers)
        layer->removeFromSuperlayer();
    for (auto& image : m_images)
        image->removeFromSuperview();
    // The vectors are cleared after each view is detached. The button and page indicator are not
    // touched.
    m_labels.clear();
    m_layers.clear();
    m_images.clear();
}

void HelpScreen::removeMyself()
{
    // The delegate may drop its last reference to the overlay while being told.
    auto protectedSelf = std::static_pointer_cast<HelpScreen>(shared_from_this());
    // viewIfLoaded avoids loading a view only to remove it.
    if (auto overlayView = viewIfLoaded())
        overlayView->removeFromSuperview();
    removeFromParentViewController();
    if (auto owner = delegate())
        owner->didRemovedHelpScreen(*this);
}

void HelpScreen::willRotateToInterfaceOrientation()
{
    // While this flag is set, viewDidLayoutSubviews does not redraw, so the overlay stays empty
    // during the turn.
    m_turning = true;
    removeViews();
}

void HelpScreen::didRotateFromInterfaceOrientation()
{
    m_turning = false;
    setUpViews();
}

void HelpScreen::viewWillTransitionToSize(const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    willRotateToInterfaceOrientation();
    // The block captures only a weak pointer, so a coordinator that keeps it does not keep the
    // overlay alive, and it does nothing once the overlay is gone.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    coordinator.animateAlongside({}, [weakSelf](const ui::TransitionCoordinatorContext&) {
        if (auto self = std::static_pointer_cast<HelpScreen>(weakSelf.lock()))
            self->didRotateFromInterfaceOrientation();
    });
}

} // namespace lectoro
