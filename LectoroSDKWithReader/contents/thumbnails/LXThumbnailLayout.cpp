// The browser's views on both idioms, placed by their constraints, with the slider, the
// keyboard and rotation.

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailPanels.h"
#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/RTLorLTRFlowLayoutForReader.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TransitionCoordinator.h"

#include <cmath>
#include <numbers>

namespace lectoro {

namespace {

// The iPad panel is 290 points high and its bottom bar, the next constant, takes 80 of them. The
// horizontal strip above the bar therefore gets the remaining 210, which holds the 194-point items
// below their top inset.
constexpr double thumbIpadPanelHeight = 290;
constexpr double thumbIpadBarHeight = 80;
// On iPhone the title row is 44 high and the go-to bar 60. The list fills the main view's height
// between them, less the 8-point gap kept above the bar.
constexpr double thumbIphoneTitleHeight = 44;
constexpr double thumbIphoneBarHeight = 60;
// Fixed width of the iPhone go-to group. The field and the page label inside it are held to equal
// widths and span it edge to edge, so each gets 37 points.
constexpr double thumbIphoneGroupWidth = 74;

// A plain view placed by constraints, added to its parent.
std::shared_ptr<ui::View> placedView(ui::View& parent)
{
    auto view = ui::View::create();
    // Autoresizing translation is switched off before the view is added. The caller's constraints
    // are then the only thing placing it. Adding it to the parent here gives it the common
    // ancestor that constraints against the parent's anchors need.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    return view;
}

// Unlike placedView, this creates and adds nothing. It only switches off autoresizing translation,
// so each view must already be in the hierarchy before the constraints naming it are activated.
void placeByConstraints(std::initializer_list<std::shared_ptr<ui::View>> views)
{
    for (const auto& view : views)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

} // namespace

// Horizontal distance of the iPhone slider's centre from the margin guide's centre. It starts at
// half the screen width, then loses 52 in landscape at a width of exactly 812, 24 at any other
// landscape width, and 20 in every other orientation. The sign flips under right-to-left. Worked
// case: a portrait width of 375 gives 187.5 - 20 = 167.5, or -167.5 right-to-left; a landscape
// width of 812 gives 406 - 52 = 354.
double LXThumbnailViewController::sliderOffsetFor(ui::Orientation orientation, double screenWidth, bool rightToLeft)
{
    double offset = screenWidth / 2;
    if (ui::isLandscape(orientation))
        offset -= screenWidth == 812 ? 52 : 24;
    else
        offset -= 20;
    return rightToLeft ? -offset : offset;
}

void LXThumbnailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The observers and the tap hold only a weak pointer, so they never keep the browser alive. A
    // note or tap arriving after it is gone finds nothing to lock and is dropped.
    std::weak_ptr<LXThumbnailViewController> weak = self();
    auto& center = base::NotificationCenter::defaultCenter();
    // The tokens are kept so that viewWillDisappear can release them. The nullptr object means the
    // observer takes these notes from any sender.
    m_keyboardObservers.push_back(
        center.addObserver(ui::KeyboardWillShowNotification, nullptr, [weak](const base::Notification& note) {
            if (auto browser = weak.lock())
                browser->keyboardWillShow(note);
        }));
    m_keyboardObservers.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const base::Notification& note) {
            if (auto browser = weak.lock())
                browser->keyboardWillHide(note);
        }));
    // Read before either idiom is built, because makeGoToControls writes this value into the page
    // label's text.
    m_displayNumberOfLastPage = thumbnails::lastDisplayNumber(m_dataArray);
    // iPad builds its panel right away and adds the outside tap. iPhone takes the deferred path
    // further down instead.
    if (ui::Environment::current().isPad()) {
        showThumbnailViewForIpad();
        m_outsideTap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto browser = weak.lock())
                browser->closeFromOutside();
        });
        // With the browser as its delegate, the recognizer asks the browser which touches it may
        // take. That keeps taps on the panel's own controls from being read as taps outside it.
        m_outsideTap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
        view()->addGestureRecognizer(m_outsideTap);
        // Returning here keeps the iPad build from also scheduling the iPhone one.
        return;
    }
    // Built once viewDidLoad has returned, so the page is laid out first.
    base::RunLoop::main().post(weak, [weak] {
        if (auto browser = weak.lock())
            browser->thumbnailForIphone();
    });
}

void LXThumbnailViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Releases the keyboard observer tokens that viewDidLoad took.
    m_keyboardObservers.clear();
}

std::shared_ptr<ui::CollectionView> LXThumbnailViewController::makeCollection(bool horizontal)
{
    // The horizontal strip serves iPad and the vertical list serves iPhone. Both use the reader's
    // own flow layout type.
    auto layout = RTLorLTRFlowLayoutForReader::create();
    layout->setScrollDirection(
        horizontal ? ui::CollectionViewScrollDirection::Horizontal : ui::CollectionViewScrollDirection::Vertical);
    if (horizontal) {
        // Fixed 125 by 194 items with 55 points between them. The vertical branch sets no item
        // size here.
        layout->setItemSize({ 125, 194 });
        layout->setSectionInset({ 4, 15, 0, 20 });
        layout->setMinimumInteritemSpacing(55);
    } else {
        // The vertical list packs its cells 6 apart with no section inset, so it runs edge to edge
        // inside its constraints.
        layout->setMinimumLineSpacing(6);
        layout->setMinimumInteritemSpacing(1);
        layout->setSectionInset({});
    }
    auto collection = ui::CollectionView::create({}, layout);
    collection->registerCellClass(LectoroThumbnailCollectionViewCell::reuseIdentifier,
        [](const std::string& identifier) { return LectoroThumbnailCollectionViewCell::create(identifier); });
    collection->setBackgroundColor(tocColour(m_themeVo->thumbnail_slider_popup_background()));
    // One browser object serves as both data source and flow-layout delegate. It is cast to each
    // interface the collection takes.
    auto browser = self();
    collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(browser));
    collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(browser));
    return collection;
}

std::shared_ptr<ui::Button> LXThumbnailViewController::makeHistoryButton(
    bool previous, double fontSize, const std::optional<ui::Color>& colour)
{
    auto button = ui::Button::create(ui::Rect {});
    // The title is a glyph of the icon font set on the next line, not readable text.
    button->setTitle(std::string(previous ? "I" : "J"), ui::ControlState::Normal);
    button->setFont(ui::Font(MVIconFontConstants::getFontName(), fontSize));
    button->setTitleColor(tocColour(colour), ui::ControlState::Normal);
    std::weak_ptr<LXThumbnailDelegate> weakDelegate = m_delegate;
    std::weak_ptr<LXThumbnailViewController> weak = self();
    // The browser and its delegate are looked up at tap time, so a delegate set after the button
    // is built is still reached. If either one is gone, the tap does nothing.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, previous](ui::Control&) {
        auto browser = weak.lock();
        auto delegate = browser ? browser->m_delegate.lock() : nullptr;
        if (!delegate)
            return;
        if (previous)
            delegate->didClickPreviousHistoryButtonWithCurrentPageNumber();
        else
            delegate->didClickNextHistoryButtonWithCurrentPageNumber();
    });
    return button;
}

void LXThumbnailViewController::makeGoToControls(double fontSize)
{
    const auto& theme = *m_themeVo;
    const bool rtl = ui::Environment::current().isRightToLeft();
    const auto textColour = tocColour(theme.thumbnail_botton_bar_text_color());
    const auto font = TOCConstants::customFont(fontSize);
    m_pageLabel = ui::Label::create();
    // Right-to-left puts a backslash after the number, left-to-right a slash before it. A last
    // display number of "120" shows as "/120", or as "120\" right-to-left, since the literal "\\"
    // is one backslash.
    m_pageLabel->setText(rtl ? m_displayNumberOfLastPage + "\\" : "/" + m_displayNumberOfLastPage);
    m_pageLabel->setFont(font);
    m_pageLabel->setTextAlignment(ui::TextAlignment::Natural);
    m_pageLabel->setTextColor(textColour);
    m_searchTextFieldIpad = ui::TextField::create();
    m_searchTextFieldIpad->setBackgroundColor(ui::Color::clear());
    m_searchTextFieldIpad->setTextColor(textColour);
    m_searchTextFieldIpad->setText(m_activeDisplayNumber);
    m_searchTextFieldIpad->setFont(font);
    // The field is aligned toward the label it sits beside, so the typed number meets the
    // separator.
    m_searchTextFieldIpad->setTextAlignment(rtl ? ui::TextAlignment::Left : ui::TextAlignment::Right);
    // A display number such as "Cover" is wider than the narrow field: shown smaller, it is
    // read whole rather than cut to its first letters.
    m_searchTextFieldIpad->setAdjustsFontSizeToFitWidth(true);
    m_searchTextFieldIpad->setMinimumFontSize(8);
    // Return in the field goes to the browser's shouldReturn.
    m_searchTextFieldIpad->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
}

void LXThumbnailViewController::showThumbnailViewForIpad()
{
    const auto& theme = *m_themeVo;
    auto root = view();
    const auto background = tocColour(theme.thumbnail_slider_popup_background());
    m_thumbnailView = ui::View::create();
    m_thumbnailView->setBackgroundColor(background);
    m_thumbnailView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_thumbnailView);
    // The constraint reads root bottom equals panel bottom plus the constant. With the 0 set here
    // the panel sits on the root's bottom edge. keyboardWillShow sets the constant to the keyboard
    // height: a 300-point keyboard lifts the panel's bottom 300 above the root's bottom.
    m_topConstraints = root->bottomAnchor().constraintEqualTo(m_thumbnailView->bottomAnchor(), 0);
    ui::Constraint::activate({ m_topConstraints,
        m_thumbnailView->heightAnchor().constraintEqualToConstant(thumbIpadPanelHeight),
        m_thumbnailView->leftAnchor().constraintEqualTo(root->layoutMarginsGuide()->leftAnchor()),
        m_thumbnailView->rightAnchor().constraintEqualTo(root->layoutMarginsGuide()->rightAnchor()) });
    m_iPadCollectionView = makeCollection(true);
    m_iPadCollectionView->setShowsHorizontalScrollIndicator(false);
    m_iPadCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_thumbnailView->addSubview(m_iPadCollectionView);
    // Has to run before the collection's constraints, because it creates m_bottomView, which the
    // last of those constraints names. The strip ends where the 80-point bar begins.
    bottomViewBarForIpad();
    ui::Constraint::activate({
        m_iPadCollectionView->leftAnchor().constraintEqualTo(m_thumbnailView->leftAnchor()),
        m_iPadCollectionView->rightAnchor().constraintEqualTo(m_thumbnailView->rightAnchor()),
        m_iPadCollectionView->topAnchor().constraintEqualTo(m_thumbnailView->topAnchor()),
        m_iPadCollectionView->bottomAnchor().constraintEqualTo(m_bottomView->topAnchor()),
    });
    auto& layer = *m_thumbnailView->layer();
    // Masking is off so the shadow, drawn 2 points upward, shows above the panel's top edge.
    layer.setMasksToBounds(false);
    layer.setShadowColor(ui::Color::black());
    layer.setShadowOffset({ 0, -2 });
    layer.setShadowOpacity(0.4);
    layer.setShadowRadius(1.0);
    layer.setBorderWidth(0.4);
    layer.setBorderColor(background);
    setAccessibilityForThumbnailView();
    // Layout is forced before scrollToSelection so the strip already has its bounds and content
    // size when it scrolls.
    root->setNeedsLayout();
    root->layoutIfNeeded();
    scrollToSelection();
}

void LXThumbnailViewController::bottomViewBarForIpad()
{
    const auto& theme = *m_themeVo;
    m_bottomView = placedView(*m_thumbnailView);
    m_bottomView->setBackgroundColor(tocColour(theme.thumbnail_slider_popup_background()));
    m_slider = ui::Slider::create();
    m_slider->setThumbTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMinimumTrackTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMaximumTrackTintColor(tocColour(theme.thumbnail_slider_slider_color()));
    // Continuous, so value changes arrive while the thumb is dragged, not only on release.
    m_slider->setContinuous(true);
    std::weak_ptr<LXThumbnailViewController> weak = self();
    // Dragging the slider scrolls the strip through sliderValueChanged.
    m_slider->addTarget(ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
        if (auto browser = weak.lock())
            browser->sliderValueChanged();
    });
    m_bottomView->addSubview(m_slider);
    // The field must exist before its placeholder is set on the following lines.
    makeGoToControls(15);
    base::AttributedString placeholder(TOCConstants::localized("GO_TO"));
    // The placeholder's whole range takes the bar's text colour.
    placeholder.addForegroundColor(base::Range { 0, placeholder.length() },
        ui::colorAttr(tocColour(theme.thumbnail_botton_bar_text_color())));
    m_searchTextFieldIpad->setAttributedPlaceholder(placeholder);
    m_prevPageIpadButton = makeHistoryButton(true, 24, theme.thumbnail_botton_bar_text_color());
    m_nextPageIpadButton = makeHistoryButton(false, 24, theme.thumbnail_botton_bar_text_color());
    // The control row is as wide as its buttons and the centre group between them.
    auto row = placedView(*m_bottomView);
    // The field and the label go into a group that is centred in the row, so the number stays
    // centred under the slider whatever the label's width.
    auto group = placedView(*row);
    group->addSubview(m_searchTextFieldIpad);
    group->addSubview(m_pageLabel);
    row->addSubview(m_prevPageIpadButton);
    row->addSubview(m_nextPageIpadButton);
    placeByConstraints({ m_slider, m_searchTextFieldIpad, m_pageLabel, m_prevPageIpadButton, m_nextPageIpadButton });
    ui::Constraint::activate({
        m_bottomView->leftAnchor().constraintEqualTo(m_thumbnailView->leftAnchor()),
        m_bottomView->rightAnchor().constraintEqualTo(m_thumbnailView->rightAnchor()),
        m_bottomView->bottomAnchor().constraintEqualTo(m_thumbnailView->bottomAnchor()),
        m_bottomView->heightAnchor().constraintEqualToConstant(thumbIpadBarHeight),
        m_slider->leftAnchor().constraintEqualTo(m_bottomView->leftAnchor()),
        m_slider->rightAnchor().constraintEqualTo(m_bottomView->rightAnchor()),
        m_slider->topAnchor().constraintEqualTo(m_bottomView->topAnchor(), 8),
        m_slider->heightAnchor().constraintEqualToConstant(30),
        row->centerXAnchor().constraintEqualTo(m_bottomView->centerXAnchor()),
        row->topAnchor().constraintEqualTo(m_bottomView->topAnchor(), 35),
        m_bottomView->bottomAnchor().constraintEqualTo(row->bottomAnchor(), 10),
        group->centerXAnchor().constraintEqualTo(row->centerXAnchor()),
        group->topAnchor().constraintEqualTo(row->topAnchor()),
        group->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        m_searchTextFieldIpad->leadingAnchor().constraintEqualTo(group->leadingAnchor()),
        m_searchTextFieldIpad->widthAnchor().constraintEqualToConstant(30),
        m_searchTextFieldIpad->topAnchor().constraintEqualTo(group->topAnchor()),
        m_searchTextFieldIpad->bottomAnchor().constraintEqualTo(group->bottomAnchor()),
        m_pageLabel->leadingAnchor().constraintEqualTo(m_searchTextFieldIpad->trailingAnchor()),
        m_pageLabel->trailingAnchor().constraintEqualTo(group->trailingAnchor()),
        m_pageLabel->topAnchor().constraintEqualTo(group->topAnchor()),
        group->bottomAnchor().constraintEqualTo(m_pageLabel->bottomAnchor(), 1),
        m_pageLabel->widthAnchor().constraintGreaterThanOrEqualToConstant(20),
        m_pageLabel->widthAnchor().constraintLessThanOrEqualToConstant(200),
        m_prevPageIpadButton->trailingAnchor().constraintEqualTo(group->leadingAnchor()),
        m_prevPageIpadButton->widthAnchor().constraintEqualToConstant(40),
        m_prevPageIpadButton->topAnchor().constraintEqualTo(row->topAnchor()),
        m_prevPageIpadButton->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
        m_nextPageIpadButton->leadingAnchor().constraintEqualTo(group->trailingAnchor()),
        m_nextPageIpadButton->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
        m_nextPageIpadButton->widthAnchor().constraintEqualToConstant(40),
        m_nextPageIpadButton->topAnchor().constraintEqualTo(row->topAnchor()),
        m_nextPageIpadButton->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
    });
    // Runs once both history buttons exist.
    applyHistoryState();
}

void LXThumbnailViewController::thumbnailForIphone()
{
    const auto& theme = *m_themeVo;
    auto root = view();
    const auto background = tocColour(theme.thumbnail_slider_popup_background());
    const auto textColour = tocColour(theme.thumbnail_botton_bar_text_color());
    root->setBackgroundColor(background);
    m_mainView = ui::View::create();
    m_mainView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_mainView);
    // The constraint reads main view bottom equals safe-area bottom plus the constant.
    // keyboardWillShow changes the constant, so it is kept in a member.
    m_bottomConstraintForIphoneThumbnail
        = m_mainView->bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->bottomAnchor(), 0);
    ui::Constraint::activate({ m_bottomConstraintForIphoneThumbnail,
        m_mainView->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->topAnchor()),
        m_mainView->leadingAnchor().constraintEqualTo(root->layoutMarginsGuide()->leadingAnchor()),
        m_mainView->trailingAnchor().constraintEqualTo(root->layoutMarginsGuide()->trailingAnchor()) });

    m_topView = placedView(*m_mainView);
    m_topView->setBackgroundColor(background);
    m_backButton = ui::Button::create(ui::Rect { 0, 0, 44, 44 });
    m_backButton->setTitle(std::string("G"), ui::ControlState::Normal);
    m_backButton->setFont(ui::Font(MVIconFontConstants::getFontName(), 20));
    m_backButton->setTitleColor(textColour, ui::ControlState::Normal);
    // The negative inset moves the back glyph's title horizontally within its 44-point button.
    m_backButton->setTitleEdgeInsets({ 0, -10, 0, 0 });
    std::weak_ptr<LXThumbnailViewController> weak = self();
    // The back button asks the delegate to close the browser. It does nothing if the browser or
    // delegate is gone.
    m_backButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        auto browser = weak.lock();
        if (auto delegate = browser ? browser->m_delegate.lock() : nullptr)
            delegate->didSelectActionToCloseThumbnail();
    });
    m_topView->addSubview(m_backButton);
    m_titleLabel = ui::Label::create();
    m_titleLabel->setText(TOCConstants::localized("THUMBNAILS"));
    m_titleLabel->setFont(TOCConstants::customFont(20));
    m_titleLabel->setTextColor(textColour);
    m_topView->addSubview(m_titleLabel);
    placeByConstraints({ m_backButton, m_titleLabel });
    ui::Constraint::activate({
        m_topView->leadingAnchor().constraintEqualTo(m_mainView->leadingAnchor()),
        m_topView->trailingAnchor().constraintEqualTo(m_mainView->trailingAnchor()),
        m_topView->topAnchor().constraintEqualTo(m_mainView->topAnchor()),
        m_topView->heightAnchor().constraintEqualToConstant(thumbIphoneTitleHeight),
        m_backButton->leadingAnchor().constraintEqualTo(m_topView->leadingAnchor()),
        m_backButton->centerYAnchor().constraintEqualTo(m_topView->centerYAnchor()),
        m_backButton->widthAnchor().constraintEqualToConstant(44),
        m_backButton->heightAnchor().constraintEqualToConstant(44),
        m_titleLabel->leadingAnchor().constraintEqualTo(m_backButton->trailingAnchor(), 5),
        m_titleLabel->centerYAnchor().constraintEqualTo(m_topView->centerYAnchor()),
        m_titleLabel->widthAnchor().constraintEqualToConstant(200),
    });

    m_iPhoneCollectionView = makeCollection(false);
    m_iPhoneCollectionView->setShowsHorizontalScrollIndicator(false);
    m_iPhoneCollectionView->setShowsVerticalScrollIndicator(false);
    m_iPhoneCollectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_mainView->addSubview(m_iPhoneCollectionView);
    // The list stops 40 short of the main view's trailing edge, leaving room beside it for the
    // upright slider.
    m_iphoneCollectionViewConst
        = m_iPhoneCollectionView->trailingAnchor().constraintEqualTo(m_mainView->trailingAnchor(), -40);

    m_slider = ui::Slider::create();
    m_slider->setThumbTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMinimumTrackTintColor(tocColour(theme.thumbnail_slider_filled_color()));
    m_slider->setMaximumTrackTintColor(tocColour(theme.thumbnail_slider_slider_color()));
    m_slider->setContinuous(true);
    const bool rtl = ui::Environment::current().isRightToLeft();
    // A quarter turn makes the slider run upright along the list. Right-to-left turns it the other
    // way.
    m_slider->setTransform(ui::AffineTransform::rotation(rtl ? -std::numbers::pi / 2 : std::numbers::pi / 2));
    // The tinted image is used only when the named image loads. Otherwise the slider keeps its
    // default thumb.
    if (auto thumb = ui::Image::named("ThumnailSliderThumbImage")) {
        auto tinted = thumb->withTintColor(tocColour(theme.thumbnail_slider_filled_color()));
        m_slider->setThumbImage(tinted, ui::ControlState::Normal);
        m_slider->setThumbImage(tinted, ui::ControlState::Highlighted);
    }
    m_slider->addTarget(ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
        if (auto browser = weak.lock())
            browser->sliderValueChanged();
    });
    m_slider->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_mainView->addSubview(m_slider);
    const auto& environment = ui::Environment::current();
    // The slider's centre is offset from the margin guide's centre by sliderOffsetFor. Rotation
    // later updates this constant in viewWillTransitionToSize.
    m_sliderXPostionConstraint = m_slider->centerXAnchor().constraintEqualTo(m_mainView->layoutMarginsGuide()->centerXAnchor(),
        sliderOffsetFor(environment.deviceOrientation(), environment.screenSize().width, rtl));

    m_searchPageBottomView = placedView(*m_mainView);
    m_searchPageBottomView->setBackgroundColor(background);
    auto& shadow = *m_searchPageBottomView->layer();
    // Masking is off so the bar's upward shadow shows over the list above it.
    shadow.setMasksToBounds(false);
    shadow.setShadowColor(ui::Color::black());
    shadow.setShadowOffset({ 0, -2 });
    shadow.setShadowOpacity(0.4);
    shadow.setShadowRadius(1.0);
    makeGoToControls(15);
    m_prevPageButton = makeHistoryButton(true, 30, theme.thumbnail_icon_color());
    m_nextPageButton = makeHistoryButton(false, 30, theme.thumbnail_icon_color());
    auto group = placedView(*m_searchPageBottomView);
    group->addSubview(m_searchTextFieldIpad);
    group->addSubview(m_pageLabel);
    m_searchPageBottomView->addSubview(m_prevPageButton);
    m_searchPageBottomView->addSubview(m_nextPageButton);
    placeByConstraints({ m_searchTextFieldIpad, m_pageLabel, m_prevPageButton, m_nextPageButton });
    m_mainView->bringSubviewToFront(m_searchPageBottomView.get());
    // The list runs from under the title row to 8 above the bar. A 600-point main view gives it
    // 600 - 44 - 8 - 60 = 488, and the slider 488 - 24 = 464 along it.
    ui::Constraint::activate({
        m_iphoneCollectionViewConst,
        m_iPhoneCollectionView->leadingAnchor().constraintEqualTo(m_mainView->leadingAnchor(), 10),
        m_iPhoneCollectionView->topAnchor().constraintEqualTo(m_topView->bottomAnchor()),
        m_searchPageBottomView->topAnchor().constraintEqualTo(m_iPhoneCollectionView->bottomAnchor(), 8),
        // The slider runs along the strip, 24 shorter, turned upright about its centre.
        m_sliderXPostionConstraint,
        m_slider->centerYAnchor().constraintEqualTo(m_mainView->centerYAnchor(), -12),
        m_slider->widthAnchor().constraintEqualTo(m_iPhoneCollectionView->heightAnchor(), -24),
        m_slider->heightAnchor().constraintEqualToConstant(30),
        m_searchPageBottomView->leadingAnchor().constraintEqualTo(m_mainView->leadingAnchor()),
        m_searchPageBottomView->trailingAnchor().constraintEqualTo(m_mainView->trailingAnchor()),
        m_searchPageBottomView->bottomAnchor().constraintEqualTo(m_mainView->bottomAnchor()),
        m_searchPageBottomView->heightAnchor().constraintEqualToConstant(thumbIphoneBarHeight),
        group->centerXAnchor().constraintEqualTo(m_searchPageBottomView->centerXAnchor()),
        group->widthAnchor().constraintEqualToConstant(thumbIphoneGroupWidth),
        group->topAnchor().constraintEqualTo(m_searchPageBottomView->topAnchor()),
        group->bottomAnchor().constraintEqualTo(m_searchPageBottomView->bottomAnchor()),
        m_searchTextFieldIpad->leadingAnchor().constraintEqualTo(group->leadingAnchor()),
        m_searchTextFieldIpad->widthAnchor().constraintEqualTo(m_pageLabel->widthAnchor()),
        m_searchTextFieldIpad->topAnchor().constraintEqualTo(group->topAnchor()),
        m_searchTextFieldIpad->bottomAnchor().constraintEqualTo(group->bottomAnchor()),
        m_pageLabel->leadingAnchor().constraintEqualTo(m_searchTextFieldIpad->trailingAnchor()),
        m_pageLabel->trailingAnchor().constraintEqualTo(group->trailingAnchor()),
        m_pageLabel->topAnchor().constraintEqualTo(group->topAnchor()),
        m_pageLabel->bottomAnchor().constraintEqualTo(group->bottomAnchor()),
        m_prevPageButton->trailingAnchor().constraintEqualTo(group->leadingAnchor()),
        m_prevPageButton->widthAnchor().constraintEqualToConstant(50),
        m_prevPageButton->topAnchor().constraintEqualTo(m_searchPageBottomView->topAnchor()),
        m_prevPageButton->bottomAnchor().constraintEqualTo(m_searchPageBottomView->bottomAnchor()),
        m_nextPageButton->leadingAnchor().constraintEqualTo(group->trailingAnchor()),
        m_nextPageButton->widthAnchor().constraintEqualToConstant(50),
        m_nextPageButton->topAnchor().constraintEqualTo(m_searchPageBottomView->topAnchor()),
        m_nextPageButton->bottomAnchor().constraintEqualTo(m_searchPageBottomView->bottomAnchor()),
    });
    // Runs once both iPhone history buttons exist.
    applyHistoryState();

    // Called before the forced layout and the reload below, so both see what it builds.
    buildFlatList();
    setAccessibilityForThumbnailView();
    root->setNeedsLayout();
    // Layout is forced so the list has its real bounds before it reloads and scrolls to the
    // selection.
    root->layoutIfNeeded();
    m_iPhoneCollectionView->reloadData();
    scrollToSelection();
}

void LXThumbnailViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // Only one idiom's build creates either view. Until then, including the layouts that come
    // before the deferred iPhone build, layoutCheck is skipped.
    if (m_thumbnailView || m_mainView)
        layoutCheck();
}

// The element ids and labels come from the accessibility table; the exported identifiers
// are set last, so tests of the host find the controls by them.
void LXThumbnailViewController::setAccessibilityForThumbnailView()
{
    // Only the iPad build creates m_thumbnailView, so its presence tells which pair of history
    // buttons and which identifiers apply.
    const bool pad = m_thumbnailView != nullptr;
    const auto& prev = pad ? m_prevPageIpadButton : m_prevPageButton;
    const auto& next = pad ? m_nextPageIpadButton : m_nextPageButton;
    // Each control is checked first because it may not exist. The identifiers are set after
    // addReaderAccessibilityOn.
    if (prev) {
        addReaderAccessibilityOn(*prev, "ReaderThumbnailPrevNextPageButton",
            TOCConstants::localized("ACCESSIBILITY_THUMBNAIL_PREV_PAGE"));
        prev->setAccessibilityIdentifier(pad ? THUMBNAIL_IPAD_PREV_BTN : THUMBNAIL_IPHONE_PREV_BTN);
    }
    if (next) {
        addReaderAccessibilityOn(*next, "ReaderThumbnailPrevNextPageButton",
            TOCConstants::localized("ACCESSIBILITY_THUMBNAIL_NEXT_PAGE"));
        next->setAccessibilityIdentifier(pad ? THUMBNAIL_IPAD_NEXT_BTN : THUMBNAIL_IPHONE_NEXT_BTN);
    }
    if (m_searchTextFieldIpad) {
        addReaderAccessibilityOn(*m_searchTextFieldIpad, "ReaderThumbnailSearchTF", "");
        m_searchTextFieldIpad->setAccessibilityIdentifier(THUMBNAIL_SEARCH_TEXT_FIELD);
    }
    if (m_slider) {
        addReaderAccessibilityOn(*m_slider, "ReaderThumbnailSlider", "");
        m_slider->setAccessibilityIdentifier(THUMBNAIL_SLIDER);
    }
    if (m_backButton) {
        addReaderAccessibilityOn(*m_backButton, "BackButton", "");
        m_backButton->setAccessibilityIdentifier(THUMBNAIL_IPHONE_BACK_BTN);
    }
    if (m_pageLabel)
        addReaderAccessibilityOn(*m_pageLabel, "ReaderThumbnailTotalPage", m_pageLabel->text());
}

// MARK: - Slider, keyboard, rotation

void LXThumbnailViewController::sliderValueChanged()
{
    auto collection = collectionView();
    // m_updatingSlider is set while didScroll moves the slider. Returning then stops that value
    // change from scrolling the list again.
    if (!collection || !m_slider || m_updatingSlider)
        return;
    const ui::Size content = collection->contentSize();
    const ui::Size size = collection->bounds().size;
    ui::Point offset = collection->contentOffset();
    // The iPad strip scrolls horizontally and the iPhone list vertically, so only the matching
    // axis is computed.
    if (collection == m_iPadCollectionView) {
        // Content no larger than the bounds cannot scroll, so the slider leaves the offset alone.
        if (content.width - size.width <= 0)
            return;
        // The value works as a fraction of the scrollable extent. Content 2000 wide in bounds 700
        // gives 1300, and a value of 0.5 scrolls to x = 650.
        offset.x = (content.width - size.width) * m_slider->value();
    } else {
        if (content.height - size.height <= 0)
            return;
        offset.y = (content.height - size.height) * m_slider->value();
    }
    // The flag is held during the programmatic scroll, so didScroll does not write back into the
    // slider while it is being dragged.
    m_updatingSlider = true;
    collection->setContentOffset(offset);
    m_updatingSlider = false;
}

void LXThumbnailViewController::didScroll(ui::ScrollView& scroll)
{
    if (!m_slider || m_updatingSlider)
        return;
    // Only the iPad strip is horizontal, so any other scroll view is read along its vertical axis.
    const bool horizontal = &scroll == m_iPadCollectionView.get();
    const double extent = horizontal ? scroll.contentSize().width - scroll.bounds().size.width
                                     : scroll.contentSize().height - scroll.bounds().size.height;
    const double offset = horizontal ? scroll.contentOffset().x : scroll.contentOffset().y;
    m_updatingSlider = true;
    // This is the inverse of sliderValueChanged: an offset of 325 within an extent of 1300 sets
    // 0.25. When nothing can scroll, the slider goes to its maximum.
    m_slider->setValue(extent > 0 ? offset / extent : m_slider->maximumValue());
    m_updatingSlider = false;
}

void LXThumbnailViewController::keyboardWillShow(const base::Notification& note)
{
    const double height = thumbnails::keyboardEndHeight(note);
    m_keyboardHeight = height;
    // On iPad the whole panel rises by the keyboard's height.
    if (m_topConstraints)
        m_topConstraints->setConstant(height);
    if (m_bottomConstraintForIphoneThumbnail) {
        // On iPhone the main view's bottom rises by the keyboard height less 34 when the screen is
        // exactly 812 high, and by the full height otherwise. A 300-point keyboard gives -266 or
        // -300.
        bool tallPhone = ui::Environment::current().screenSize().height == 812;
        m_bottomConstraintForIphoneThumbnail->setConstant(tallPhone ? 34 - height : -height);
    }
    // Layout is marked only once the view is loaded. The constraints change either way.
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void LXThumbnailViewController::keyboardWillHide(const base::Notification&)
{
    // Both constants go back to the 0 they were built with, which returns each idiom to its
    // resting position.
    m_keyboardHeight = 0;
    if (m_topConstraints)
        m_topConstraints->setConstant(0);
    if (m_bottomConstraintForIphoneThumbnail)
        m_bottomConstraintForIphoneThumbnail->setConstant(0);
    if (isViewLoaded())
        view()->setNeedsLayout();
}

void LXThumbnailViewController::viewWillTransitionToSize(const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<LXThumbnailViewController> weak = self();
    // The update runs alongside the transition's animation, so the slider moves with the rotation.
    coordinator.animateAlongside({}, [weak](const ui::TransitionCoordinatorContext&) {
        auto browser = weak.lock();
        // Only the iPhone build sets this constraint, so on iPad the closure returns at once.
        if (!browser || !browser->m_sliderXPostionConstraint)
            return;
        const auto& environment = ui::Environment::current();
        auto orientation = environment.deviceOrientation();
        // Orientations that are neither landscape nor portrait keep the previous offset, since
        // sliderOffsetFor would treat them as portrait.
        if (ui::isLandscape(orientation) || ui::isPortrait(orientation))
            browser->m_sliderXPostionConstraint->setConstant(
                sliderOffsetFor(orientation, environment.screenSize().width, environment.isRightToLeft()));
        // The list reloads so its cells are laid out again for the new size.
        if (browser->m_iPhoneCollectionView)
            browser->m_iPhoneCollectionView->reloadData();
    });
}

} // namespace lectoro
