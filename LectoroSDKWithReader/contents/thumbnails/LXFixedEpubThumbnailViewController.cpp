/*
 * Runs a page navigator bar for fixed-layout pages: a slider across the top, and under it two
 * history buttons around a go-to field and a "/last page" label. The page list in m_dataArray is
 * read only through the thumbnails helpers, which turn slider positions and typed text into
 * display numbers and pages. When a page is found, its SRC goes to the delegate's
 * navigateToPageNo. The bar is built once, in viewWillAppear (buildBar, then constrainBar), and
 * the floating page bubble is built in viewDidAppear. Keyboard observers set up in viewDidLoad
 * lift the bar and the bubble above the keyboard, and a tap on the navigator's own background asks
 * the delegate to close it.
 */
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailPanels.h"
#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TransitionCoordinator.h"

namespace lectoro {

namespace {

// The bubble's size, how far above the bar it is lifted, and the gap it keeps from the screen's
// edges when its x is clamped in sliderValueChanged.
constexpr double navBubbleWidth = 90;
constexpr double navBubbleHeight = 33;
constexpr double navBubbleLift = 40;
constexpr double navBubbleEdge = 3;
// Widths and heights that constrainBar gives the history buttons, the slider, the go-to field (at
// most) and the page label (at least).
constexpr double navButtonWidth = 40;
constexpr double navSliderHeight = 30;
constexpr double navFieldMaxWidth = 41;
constexpr double navLabelMinWidth = 40;

// Font size shared by the go-to field and the "/last page" label.
double navFieldFontSize()
{
    return ui::Environment::current().isPad() ? 15 : 12;
}

} // namespace

// The bar's height fixes the root view's frame in viewDidLoad, the bar's height constraint and the
// bubble's y.
double LXFixedEpubThumbnailViewController::barHeight()
{
    return ui::Environment::current().isPad() ? 100 : 90;
}

std::shared_ptr<LXFixedEpubThumbnailViewController> LXFixedEpubThumbnailViewController::create(
    base::Value data, std::shared_ptr<LXMVThemeVO> theme)
{
    // The navigator is owned by a shared_ptr from the start, so the shared_from_this in self()
    // works in viewDidLoad and later.
    return std::shared_ptr<LXFixedEpubThumbnailViewController>(
        new LXFixedEpubThumbnailViewController(std::move(data), std::move(theme)));
}

LXFixedEpubThumbnailViewController::LXFixedEpubThumbnailViewController(
    base::Value data, std::shared_ptr<LXMVThemeVO> theme)
    : m_dataArray(std::move(data))
    , m_themeVO(theme ? std::move(theme) : std::make_shared<LXMVThemeVO>())
{
}

LXFixedEpubThumbnailViewController::~LXFixedEpubThumbnailViewController() = default;

std::shared_ptr<LXFixedEpubThumbnailViewController> LXFixedEpubThumbnailViewController::self()
{
    // Valid only on a navigator made by create, since shared_from_this needs an owning shared_ptr.
    return std::static_pointer_cast<LXFixedEpubThumbnailViewController>(shared_from_this());
}

// MARK: - Pages

std::string LXFixedEpubThumbnailViewController::getDisplayNumfromPageNo(const std::string& position) const
{
    // The position text is read as an integer. An empty result means no page is at that position,
    // and callers take empty as "nothing to show or open".
    const auto* page = thumbnails::pageAtPosition(m_dataArray, base::integerValue(position));
    return page ? thumbnails::displayNumberText(*page) : std::string();
}

bool LXFixedEpubThumbnailViewController::isPageNumberAvailble(const std::string& text)
{
    // Besides testing, this navigates: on a match the delegate gets the page's SRC (empty if the
    // entry has none). True is still returned when no delegate is set.
    const auto* page = thumbnails::findPageByTypedNumber(m_dataArray, text);
    if (!page)
        return false;
    if (auto delegate = m_delegate.lock())
        delegate->navigateToPageNo((*page)["SRC"].asString().value_or(""));
    return true;
}

void LXFixedEpubThumbnailViewController::searchPage(const std::string& text)
{
    // Empty text and unknown text get different alerts; a match raises none.
    if (text.empty()) {
        thumbnails::presentGoToAlert(*this, "PLEASE_ENTER_PAGE_NUMBER_ALERT");
        return;
    }
    if (!isPageNumberAvailble(text))
        thumbnails::presentGoToAlert(*this, "PLEASE_ENTER_VALID_PAGE_NUMBER_ALERT");
}

bool LXFixedEpubThumbnailViewController::shouldReturn(ui::TextField& field)
{
    // The field is cleared after every return, whether or not a page was found.
    searchPage(field.text());
    field.resignFirstResponder();
    field.setText({});
    return true;
}

// Only taps on the navigator's own background (the band and the bar) close it.
bool LXFixedEpubThumbnailViewController::shouldReceiveTouch(ui::GestureRecognizer&, ui::View* touched)
{
    // The close tap is refused before the view loads and for touches on the slider, buttons or
    // field, because only the root view, the bar and the row count.
    if (!touched || !isViewLoaded())
        return false;
    return touched == view().get() || touched == m_thumbnailMainView.get() || touched == m_navigationRow.get();
}

// MARK: - Slider

void LXFixedEpubThumbnailViewController::sliderValueChanged()
{
    // The bubble exists only after viewDidAppear, so slider moves before then change nothing.
    if (!m_slider || !m_sliderLabel)
        return;
    m_sliderLabel->setHidden(false);
    const auto& environment = ui::Environment::current();
    const ui::Rect bounds = m_slider->bounds();
    const ui::Rect thumb = m_slider->thumbRect(bounds, m_slider->trackRect(bounds), m_slider->value());
    ui::Rect frame = m_sliderLabel->frame();
    const double screenWidth = environment.screenSize().width;
    // The bubble starts 22 points left of the thumb and is clamped into the screen. Example:
    // screen width 375, thumb x 350, no inset gives 328; 328 + 90 > 375, so x becomes 375 − 90 − 3
    // = 282. Any negative x becomes 3.
    double x = thumb.origin.x - 22 + (isViewLoaded() ? view()->safeAreaInsets().left : 0);
    if (x < 0)
        x = navBubbleEdge;
    else if (x + navBubbleWidth > screenWidth)
        x = screenWidth - navBubbleWidth - navBubbleEdge;
    frame.origin.x = x;
    // With the keyboard up, the bubble is raised by the keyboard's height; otherwise it keeps the
    // y that placeBubble gave it.
    if (m_isKeyboardOpen)
        frame.origin.y = environment.screenSize().height - barHeight() - navBubbleLift - m_keyboardHeight;
    m_sliderLabel->setFrame(frame);
    // The bubble shows "Page" and the display number of the slider's position, or nothing after it
    // when no page is there.
    const int64_t position = thumbnails::sliderPosition(m_slider->value(), m_totalNumberOfPages);
    m_sliderLabel->setText(base::format("Page %@", getDisplayNumfromPageNo(base::format("%ld", position))));
}

// Releasing where no page is does nothing (no alert either).
void LXFixedEpubThumbnailViewController::sliderReleased()
{
    if (!m_slider)
        return;
    // The position's display number goes through the same lookup as typed text, so the slider and
    // the go-to field open pages the same way.
    const int64_t position = thumbnails::sliderPosition(m_slider->value(), m_totalNumberOfPages);
    const std::string displayNumber = getDisplayNumfromPageNo(base::format("%ld", position));
    if (!displayNumber.empty())
        isPageNumberAvailble(displayNumber);
}

// MARK: - Views

void LXFixedEpubThumbnailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Every closure captures the navigator weakly, so the observers and the tap never keep it
    // alive; the observer tokens stay in m_keyboardObservers.
    std::weak_ptr<LXFixedEpubThumbnailViewController> weak = self();
    auto& center = base::NotificationCenter::defaultCenter();
    m_keyboardObservers.push_back(
        center.addObserver(ui::KeyboardWillShowNotification, nullptr, [weak](const base::Notification& note) {
            auto navigator = weak.lock();
            if (!navigator)
                return;
            navigator->m_isKeyboardOpen = true;
            // The bar's bottom is tied to the safe area's bottom, so the constant is the bottom
            // inset minus the keyboard height. Example: inset 34 and keyboard 300 give −266, which
            // puts the bar's bottom 300 points above the screen's bottom, right on the keyboard.
            navigator->m_keyboardHeight = thumbnails::keyboardEndHeight(note);
            if (navigator->m_thumbnailViewBottomConstraint)
                navigator->m_thumbnailViewBottomConstraint->setConstant(
                    navigator->view()->safeAreaInsets().bottom - navigator->m_keyboardHeight);
        }));
    m_keyboardObservers.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const base::Notification&) {
            auto navigator = weak.lock();
            if (!navigator)
                return;
            navigator->m_isKeyboardOpen = false;
            // Back to resting on the safe area's bottom.
            if (navigator->m_thumbnailViewBottomConstraint)
                navigator->m_thumbnailViewBottomConstraint->setConstant(0);
        }));
    const ui::Size screen = ui::Environment::current().screenSize();
    // The root view is a strip of barHeight at the bottom of the screen.
    view()->setFrame({ 0, screen.height - barHeight(), screen.width, barHeight() });
    m_closeTap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        auto navigator = weak.lock();
        if (auto delegate = navigator ? navigator->m_delegate.lock() : nullptr)
            delegate->didPerformActionToCloseThumbnail();
    });
    // The navigator is the tap's delegate, so shouldReceiveTouch decides which touches close it.
    m_closeTap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    view()->addGestureRecognizer(m_closeTap);
}

void LXFixedEpubThumbnailViewController::applyEnabled(ui::Button& button, bool enabled)
{
    // A disabled button is dimmed to half opacity and takes no touches.
    button.setAlpha(enabled ? 1.0 : 0.5);
    button.setUserInteractionEnabled(enabled);
}

std::shared_ptr<ui::Button> LXFixedEpubThumbnailViewController::makeHistoryButton(bool previous)
{
    auto button = ui::Button::create(ui::Rect {});
    // Each title is a glyph of the icon font set just below.
    button->setTitle(std::string(previous ? "I" : "J"), ui::ControlState::Normal);
    button->setFont(ui::Font(MVIconFontConstants::getFontName(), ui::Environment::current().isPad() ? 24 : 19));
    button->setTitleColor(tocColour(m_themeVO->thumbnail_botton_bar_text_color()), ui::ControlState::Normal);
    // The enabled state is read once, when the button is made, from m_prevEnable or m_nextEnable.
    applyEnabled(*button, previous ? m_prevEnable : m_nextEnable);
    std::weak_ptr<LXFixedEpubThumbnailViewController> weak = self();
    // A tap only forwards to the delegate's previous or next history call; nothing happens without
    // a delegate.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, previous](ui::Control&) {
        auto navigator = weak.lock();
        auto delegate = navigator ? navigator->m_delegate.lock() : nullptr;
        if (!delegate)
            return;
        if (previous)
            delegate->didClickHistoryPreviousForFixedEpub();
        else
            delegate->didClickHistoryNextForFixedEpub();
    });
    return button;
}

void LXFixedEpubThumbnailViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Recomputed on every appearance, but the "/last page" label takes this text only when
    // buildBar runs, once.
    m_displayNumberOfLastPage = thumbnails::lastDisplayNumber(m_dataArray);
    // A non-null bar marks the views as built, so reappearing never builds them twice. The slider
    // must exist before the setValue below.
    if (!m_thumbnailMainView)
        buildBar();
    // The slider is moved to the active page on each appearance.
    m_slider->setValue(thumbnails::initialSliderValue(m_activePageNumber, m_totalNumberOfPages));
}

void LXFixedEpubThumbnailViewController::buildBar()
{
    const auto& theme = *m_themeVO;
    auto root = view();
    const auto textColour = tocColour(theme.thumbnail_botton_bar_text_color());
    const auto font = TOCConstants::customFont(navFieldFontSize());
    m_thumbnailMainView = ui::View::create();
    m_thumbnailMainView->setBackgroundColor(tocColour(theme.thumbnail_slider_popup_background()));
    m_thumbnailMainView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_thumbnailMainView);
    auto safe = root->safeAreaLayoutGuide();
    // Kept so the keyboard observers can move the bar by changing its constant.
    m_thumbnailViewBottomConstraint = m_thumbnailMainView->bottomAnchor().constraintEqualTo(safe->bottomAnchor(), 0);
    ui::Constraint::activate({ m_thumbnailViewBottomConstraint,
        m_thumbnailMainView->leadingAnchor().constraintEqualTo(safe->leadingAnchor()),
        m_thumbnailMainView->trailingAnchor().constraintEqualTo(safe->trailingAnchor()),
        m_thumbnailMainView->heightAnchor().constraintEqualToConstant(barHeight()) });

    m_slider = ui::Slider::create();
    m_slider->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_slider->setThumbTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMinimumTrackTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMaximumTrackTintColor(tocColour(theme.thumbnail_slider_slider_color()));
    m_slider->setMinimumValue(0);
    m_slider->setMaximumValue(1);
    m_slider->setContinuous(true);
    std::weak_ptr<LXFixedEpubThumbnailViewController> weak = self();
    // The slider is continuous, so the bubble follows the thumb during the drag.
    m_slider->addTarget(ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
        if (auto navigator = weak.lock())
            navigator->sliderValueChanged();
    });
    // Opening a page happens on release, and also when the finger is dragged out of the slider
    // (TouchDragExit), not on each value change.
    m_slider->addTarget(ui::ControlEvent::TouchDragExit | ui::ControlEvent::TouchUpInside
            | ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel,
        [weak](ui::Control&) {
            if (auto navigator = weak.lock())
                navigator->sliderReleased();
        });
    m_thumbnailMainView->addSubview(m_slider);

    m_navigationRow = ui::View::create();
    m_navigationRow->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_navigationRow->setBackgroundColor(ui::Color::clear());
    m_thumbnailMainView->addSubview(m_navigationRow);
    m_prevButton = makeHistoryButton(true);
    m_nextButton = makeHistoryButton(false);
    m_gotoTextField = ui::TextField::create();
    base::AttributedString placeholder(TOCConstants::localized("GO_TO"));
    placeholder.addForegroundColor(base::Range { 0, placeholder.length() }, ui::colorAttr(textColour));
    m_gotoTextField->setAttributedPlaceholder(placeholder);
    m_gotoTextField->setTextAlignment(ui::TextAlignment::Right);
    m_gotoTextField->setBackgroundColor(ui::Color::clear());
    m_gotoTextField->setTextColor(textColour);
    // The field starts with the active page's display number, with the placeholder shown when that
    // is empty.
    m_gotoTextField->setText(m_activeDisplayNumber);
    m_gotoTextField->setFont(font);
    m_gotoTextField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    m_totalPageNumberLabel = ui::Label::create();
    m_totalPageNumberLabel->setText("/" + m_displayNumberOfLastPage);
    m_totalPageNumberLabel->setTextAlignment(ui::TextAlignment::Left);
    m_totalPageNumberLabel->setTextColor(textColour);
    m_totalPageNumberLabel->setFont(font);
    // All four controls sit in the row and are placed only by constrainBar's constraints.
    for (const auto& control : std::initializer_list<std::shared_ptr<ui::View>> {
             m_prevButton, m_gotoTextField, m_totalPageNumberLabel, m_nextButton }) {
        control->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_navigationRow->addSubview(control);
    }
    constrainBar();
    // Layout is forced now so the slider has real bounds before its value is set and its thumb
    // rect is read.
    root->setNeedsLayout();
    root->layoutIfNeeded();
}

// The slider spans the bar under its top edge; the row under it is centred and as wide as
// the go-to field and 120 points for the history buttons and the page label, so the
// buttons stay beside the numbers at any width of the bar.
void LXFixedEpubThumbnailViewController::constrainBar()
{
    const auto& bar = m_thumbnailMainView;
    const auto& row = m_navigationRow;
    const auto& field = m_gotoTextField;
    const auto& label = m_totalPageNumberLabel;
    // The field and the page label between the history buttons; it reaches 1 past the
    // forward button's leading edge, where the label ends.
    m_centreGroup = ui::LayoutGuide::create("navigatorCentreGroup");
    row->addLayoutGuide(m_centreGroup);
    // With the field's higher hugging, the field keeps its content width (at most 41) and the
    // label takes the rest of the group (at least 40).
    field->setContentHuggingPriority(ui::LayoutPriority::defaultHigh, ui::LayoutConstraintAxis::Horizontal);
    // Row width is the field's width plus 120 (two 40-point buttons and the label's 40). Example:
    // a 35-point field gives a 155-point row; the group runs from 41 to 116, so the label gets 40.
    ui::Constraint::activate({
        m_slider->leadingAnchor().constraintEqualTo(bar->leadingAnchor(), 10),
        m_slider->trailingAnchor().constraintEqualTo(bar->trailingAnchor(), -10),
        m_slider->topAnchor().constraintEqualTo(bar->topAnchor(), 10),
        m_slider->heightAnchor().constraintEqualToConstant(navSliderHeight),
        row->centerXAnchor().constraintEqualTo(bar->centerXAnchor()),
        row->topAnchor().constraintEqualTo(m_slider->bottomAnchor()),
        row->bottomAnchor().constraintEqualTo(bar->bottomAnchor(), -5),
        row->widthAnchor().constraintEqualTo(field->widthAnchor(), 1, 120),
        m_prevButton->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
        m_prevButton->topAnchor().constraintEqualTo(row->topAnchor()),
        m_prevButton->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        m_prevButton->widthAnchor().constraintEqualToConstant(navButtonWidth),
        m_nextButton->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        m_nextButton->topAnchor().constraintEqualTo(row->topAnchor()),
        m_nextButton->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        m_nextButton->widthAnchor().constraintEqualToConstant(navButtonWidth),
        m_centreGroup->leadingAnchor().constraintEqualTo(m_prevButton->trailingAnchor(), 1),
        m_centreGroup->trailingAnchor().constraintEqualTo(m_nextButton->leadingAnchor(), 1),
        m_centreGroup->topAnchor().constraintEqualTo(row->topAnchor()),
        m_centreGroup->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        field->leadingAnchor().constraintEqualTo(m_centreGroup->leadingAnchor()),
        field->topAnchor().constraintEqualTo(m_centreGroup->topAnchor()),
        field->bottomAnchor().constraintEqualTo(m_centreGroup->bottomAnchor()),
        field->widthAnchor().constraintLessThanOrEqualToConstant(navFieldMaxWidth),
        label->leadingAnchor().constraintEqualTo(field->trailingAnchor()),
        label->trailingAnchor().constraintEqualTo(m_centreGroup->trailingAnchor()),
        label->topAnchor().constraintEqualTo(m_centreGroup->topAnchor()),
        label->bottomAnchor().constraintEqualTo(m_centreGroup->bottomAnchor(), -1),
        label->widthAnchor().constraintGreaterThanOrEqualToConstant(navLabelMinWidth),
    });
}

void LXFixedEpubThumbnailViewController::placeBubble()
{
    // Called before the bubble exists when a size change comes early.
    if (!m_sliderLabel)
        return;
    const ui::Size screen = ui::Environment::current().screenSize();
    const double bottomInset = isViewLoaded() ? view()->safeAreaInsets().bottom : 0;
    // The bubble is reset to x = 100, lifted navBubbleLift above the bar and above the bottom safe
    // inset; sliderValueChanged moves it later.
    m_sliderLabel->setFrame(
        { 100, screen.height - barHeight() - navBubbleLift - bottomInset, navBubbleWidth, navBubbleHeight });
}

void LXFixedEpubThumbnailViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    const auto& theme = *m_themeVO;
    // The bubble is created once, hidden until the slider first moves, and added to the root view
    // rather than the bar so it can sit above the bar.
    if (!m_sliderLabel) {
        m_sliderLabel = ui::Label::create();
        m_sliderLabel->setFont(ui::Font::systemFont(15));
        m_sliderLabel->setTextAlignment(ui::TextAlignment::Center);
        m_sliderLabel->setTextColor(tocColour(theme.thumbnail_botton_bar_text_color()));
        m_sliderLabel->setBackgroundColor(tocColour(theme.thumbnail_slider_popup_background()));
        auto& layer = *m_sliderLabel->layer();
        layer.setCornerRadius(6);
        layer.setBorderWidth(1);
        layer.setBorderColor(tocColour(theme.thumbnail_botton_bar_text_color()));
        m_sliderLabel->setClipsToBounds(true);
        m_sliderLabel->setHidden(true);
        view()->addSubview(m_sliderLabel);
    }
    placeBubble();
    // Accessibility is set only on controls that exist; the page label uses its own text as its
    // accessibility text.
    if (m_prevButton)
        addReaderAccessibilityOn(*m_prevButton, "ReaderThumbnailPrevNextPageButton",
            TOCConstants::localized("ACCESSIBILITY_THUMBNAIL_PREV_PAGE"));
    if (m_nextButton)
        addReaderAccessibilityOn(*m_nextButton, "ReaderThumbnailPrevNextPageButton",
            TOCConstants::localized("ACCESSIBILITY_THUMBNAIL_NEXT_PAGE"));
    if (m_gotoTextField)
        addReaderAccessibilityOn(*m_gotoTextField, "ReaderThumbnailSearchTF", "");
    if (m_slider)
        addReaderAccessibilityOn(*m_slider, "ReaderThumbnailSlider", "");
    if (m_totalPageNumberLabel)
        addReaderAccessibilityOn(*m_totalPageNumberLabel, "ReaderThumbnailTotalPage", m_totalPageNumberLabel->text());
}

void LXFixedEpubThumbnailViewController::viewWillTransitionToSize(
    const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<LXFixedEpubThumbnailViewController> weak = self();
    // The bubble is placed again with the new screen size as the rotation animates, which also
    // resets its x.
    coordinator.animateAlongside({}, [weak](const ui::TransitionCoordinatorContext&) {
        if (auto navigator = weak.lock())
            navigator->placeBubble();
    });
}

} // namespace lectoro
