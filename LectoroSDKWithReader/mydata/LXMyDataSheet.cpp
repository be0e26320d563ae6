/*
 * Builds, lays out and moves the My Data panel for LXMyDataViewController. buildViews makes the
 * view tree and the constraints kept as members, then placeViewsByConstraints activates the fixed
 * layout. On every layout, viewDidLayoutSubviews places the segment underline, sets title insets
 * around the count pills and reruns updateConstraints, which hides or folds segments and tools by
 * the enabled features. On a tablet the panel is a sheet: handlePan moves the top constraint
 * between full height, a half-open position and dismissal, and updateHeaderHeight swaps the header
 * in step. Every button, tap and pan callback holds the controller weakly.
 */
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"


#include "LectoroSDKWithReader/foundation/AccessibilityIdentifiers.h"
#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/mydata/FilterViewController.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace lectoro {

namespace {

// A segment's count drawn as a pill: the numeral keeps clear of the pill's rounded ends,
// and so of the segment title the pill starts at.
class CountBadgeLabel final : public ui::Label {
public:
    // The constructor is private, so the pill is built with new here; the text is centred so the
    // numeral stays in the middle of the padded pill.
    static std::shared_ptr<ui::Label> create()
    {
        auto badge = std::shared_ptr<CountBadgeLabel>(new CountBadgeLabel());
        badge->setTextAlignment(ui::TextAlignment::Center);
        return badge;
    }

    // Pads the text by sidePadding on each side and verticalPadding above and below, but never
    // lets the pill be narrower than it is tall. A 7×16 numeral gives height 20 and width max(19,
    // 20) = 20, a round dot, while a 30-wide count gives 42×20.
    ui::Size intrinsicContentSize() const override
    {
        ui::Size text = ui::Label::intrinsicContentSize();
        double height = text.height + 2 * verticalPadding;
        return { std::max(text.width + 2 * sidePadding, height), height };
    }

private:
    static constexpr double sidePadding = 6;
    static constexpr double verticalPadding = 2;

    CountBadgeLabel()
        : ui::Label({})
    {
    }
};

// Width and height of the grip; its corner radius is half the height, 2.5, so both ends are round.
constexpr ui::Size gripSize { 36, 5 };

} // namespace

// MARK: - Views

void LXMyDataViewController::buildViews()
{
    // Every subview is made and added to its parent before any constraint is built. The
    // constraints kept as members come next, so updateConstraints and the pan handler can change
    // them later. placeViewsByConstraints adds the rest, and the button targets are wired last.
    auto root = view();
    m_myDataContainerView = ui::View::create();
    root->addSubview(m_myDataContainerView);
    m_upIcon = ui::Label::create();
    m_upIcon->setTextAlignment(ui::TextAlignment::Center);
    // The handle's frame is seeded with handleBarHeight, so handleHeight reads a real height
    // before the first layout; its constraint keeps the same value.
    m_upIcon->setFrame({ 0, 0, 0, handleBarHeight });
    m_myDataContainerView->addSubview(m_upIcon);
    // The handle's band shows a grip, so the half-open sheet reads as one to pull up.
    auto grip = ui::View::create();
    grip->setBackgroundColor(ui::Color::fromRGB255(0x8E, 0x8E, 0x93));
    grip->layer()->setCornerRadius(gripSize.height / 2);
    grip->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The grip ignores touches, so a drag that starts on it still reaches the pan gesture on the
    // handle's parent.
    grip->setUserInteractionEnabled(false);
    m_upIcon->addSubview(grip);
    ui::Constraint::activate({ grip->centerXAnchor().constraintEqualTo(m_upIcon->centerXAnchor()),
        grip->centerYAnchor().constraintEqualTo(m_upIcon->centerYAnchor()),
        grip->widthAnchor().constraintEqualToConstant(gripSize.width),
        grip->heightAnchor().constraintEqualToConstant(gripSize.height) });

    m_headerView = ui::View::create();
    m_myDataContainerView->addSubview(m_headerView);
    m_backButtonIcon = ui::Button::create();
    m_backButtonText = ui::Button::create();
    m_headerView->addSubview(m_backButtonIcon);
    m_headerView->addSubview(m_backButtonText);

    m_segmentView = ui::View::create();
    m_myDataContainerView->addSubview(m_segmentView);
    m_highlightButton = ui::Button::create();
    // The tags let updateHeaderTitle find the current segment's button again through viewWithTag.
    m_highlightButton->setTag(MyDataSegmentHighlights);
    m_notesButton = ui::Button::create();
    m_notesButton->setTag(MyDataSegmentNotes);
    // The counts use the padded pill label rather than a plain one.
    m_highlightCountLbl = CountBadgeLabel::create();
    m_noteCountLbl = CountBadgeLabel::create();
    m_selectedButonBorderView = ui::Label::create();
    m_borderViewOfBtnContainer = ui::View::create();
    m_filterButton = ui::Button::create();
    m_filterButton->setTitle(ICON_MULTI_SELECT);
    m_filterIcon = ui::Label::create();
    m_notificationButton = ui::Button::create();
    m_notificationButton->setTitle(ICON_SHARE_NOTE);
    m_notificationIcon = ui::Label::create();
    m_shareSettingsButton = ui::Button::create();
    m_shareSettingsButton->setTitle(ICON_SELECT_CLASS);
    m_printButton = ui::Button::create();
    m_printButton->setTitle(ICON_PRINT);
    // A count belongs to its segment: it rides on the segment's button, after the title, so
    // it never lies over the button as a sibling and a tap on it is the segment's.
    m_highlightButton->addSubview(m_highlightCountLbl);
    m_notesButton->addSubview(m_noteCountLbl);
    for (const std::shared_ptr<ui::View>& each :
        std::vector<std::shared_ptr<ui::View>> { m_highlightButton, m_notesButton, m_selectedButonBorderView, m_borderViewOfBtnContainer, m_filterButton,
            m_filterIcon, m_notificationButton, m_notificationIcon, m_shareSettingsButton, m_printButton })
        m_segmentView->addSubview(each);

    m_notificationTopView = ui::View::create();
    m_myDataContainerView->addSubview(m_notificationTopView);
    m_acceptButton = ui::Button::create();
    m_declineButton = ui::Button::create();
    m_acceptButton->setTitle(mydata::text("MY_DATA_ACCEPT_ALL"));
    m_declineButton->setTitle(mydata::text("MY_DATA_DECLINE_ALL"));
    // One loop wires both buttons; each closure captures its own accepted flag (true for Accept,
    // false for Decline) and holds the controller weakly.
    for (bool accepted : { true, false }) {
        (accepted ? m_acceptButton : m_declineButton)
            ->addTarget(ui::ControlEvent::TouchUpInside,
                [weak = std::weak_ptr<LXMyDataViewController>(self()), accepted](ui::Control&) {
                    if (auto panel = weak.lock())
                        panel->answerAllReceived(accepted);
                });
    }
    m_notificationTopView->addSubview(m_acceptButton);
    m_notificationTopView->addSubview(m_declineButton);

    m_tableView = ui::TableView::create();
    m_myDataContainerView->addSubview(m_tableView);
    m_noDataContainerView = ui::View::create();
    m_noDataLabel = ui::Label::create();
    m_noDataLabel->setNumberOfLines(0);
    m_noDataLabel->setTextAlignment(ui::TextAlignment::Center);
    m_noDataIconLbl = ui::Label::create();
    // The empty list's glyph is one of the icon font's, as big as the row glyphs it stands for.
    m_noDataIconLbl->setFont(mydata::iconFont(isIpad() ? 32 : 26));
    m_noDataContainerView->addSubview(m_noDataIconLbl);
    m_noDataContainerView->addSubview(m_noDataLabel);
    m_myDataContainerView->addSubview(m_noDataContainerView);

    // These are kept as members: the top constant is what the pan and dismissal move, and the two
    // side constants are the sheet's insets.
    m_topConstraint = m_myDataContainerView->topAnchor().constraintEqualTo(root->topAnchor());
    m_leftConstraint = m_myDataContainerView->leftAnchor().constraintEqualTo(root->leftAnchor());
    // This one runs from the root to the body, so a positive constant insets the body from the
    // right just as the left constant does from the left.
    m_rightConstraint = root->rightAnchor().constraintEqualTo(m_myDataContainerView->rightAnchor());
    m_headerHeightConstraint = m_headerView->heightAnchor().constraintEqualToConstant(fullHeightHeader);
    m_segmentHeightConstraint = m_segmentView->heightAnchor().constraintEqualToConstant(60);
    // The received-notes header starts with no height; updateViewForMyNotification opens it to 54.
    m_notificationTopHeightConstraint = m_notificationTopView->heightAnchor().constraintEqualToConstant(0);
    m_printTrailingConstraint
        = m_segmentView->trailingAnchor().constraintEqualTo(m_printButton->trailingAnchor(), 10);
    m_notesBtnLeadingConstraint
        = m_notesButton->leadingAnchor().constraintEqualTo(m_highlightButton->trailingAnchor());
    m_selectedBtnLeadingConstraint
        = m_selectedButonBorderView->leadingAnchor().constraintEqualTo(m_segmentView->leadingAnchor());
    m_filterBtnLeadingConstraint
        = m_filterButton->leadingAnchor().constraintEqualTo(m_notesButton->trailingAnchor());
    // These are 44-wide tools; updateConstraints sets their constants to 0 to fold a tool away
    // without removing it.
    m_shareSettingWidthConstraint = m_shareSettingsButton->widthAnchor().constraintEqualToConstant(44);
    m_filterButtonWidthConstraint = m_filterButton->widthAnchor().constraintEqualToConstant(44);
    m_highlightCountLabelCenterXConstraint
        = m_highlightCountLbl->centerXAnchor().constraintEqualTo(m_highlightButton->centerXAnchor());
    m_notesCountLabelCenterXConstraint
        = m_noteCountLbl->centerXAnchor().constraintEqualTo(m_notesButton->centerXAnchor());
    root->addConstraints({ m_topConstraint, m_leftConstraint, m_rightConstraint });
    m_myDataContainerView->addConstraints(
        { m_headerHeightConstraint, m_segmentHeightConstraint, m_notificationTopHeightConstraint });
    // A count label sits after its segment's title; centring it on the segment only wins
    // where the title leaves it room.
    m_highlightCountLabelCenterXConstraint->setPriority(250);
    m_notesCountLabelCenterXConstraint->setPriority(250);
    m_segmentView->addConstraints(
        { m_printTrailingConstraint, m_notesBtnLeadingConstraint, m_selectedBtnLeadingConstraint,
            m_filterBtnLeadingConstraint, m_shareSettingWidthConstraint, m_filterButtonWidthConstraint });
    // The centring constraints go on the segment buttons, which are now their counts' parents.
    m_highlightButton->addConstraint(m_highlightCountLabelCenterXConstraint);
    m_notesButton->addConstraint(m_notesCountLabelCenterXConstraint);
    placeViewsByConstraints();

    // Every target closure below holds the controller weakly, so a tap after it has gone does
    // nothing; the on helper binds a member function to a button in this way.
    auto weak = std::weak_ptr<LXMyDataViewController>(self());
    auto on = [weak](const std::shared_ptr<ui::Button>& button, void (LXMyDataViewController::*action)()) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto panel = weak.lock())
                (panel.get()->*action)();
        });
    };
    // The two segments share one handler, which receives the tapped button itself.
    for (const auto& segment : { m_highlightButton, m_notesButton }) {
        segment->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto panel = weak.lock())
                panel->segmentbuttonAction(static_cast<ui::Button&>(sender));
        });
    }
    on(m_filterButton, &LXMyDataViewController::filterButtonAction);
    on(m_notificationButton, &LXMyDataViewController::notificationButtonAction);
    on(m_printButton, &LXMyDataViewController::printButtonTapped);
    on(m_shareSettingsButton, &LXMyDataViewController::shareSettingsButtonTapped);
    // The back icon and its text both close the panel through backButtonTapped.
    on(m_backButtonIcon, &LXMyDataViewController::backButtonTapped);
    on(m_backButtonText, &LXMyDataViewController::backButtonTapped);
}

// The panel body hangs from the root view by its top and side constraints down to the
// bottom; inside it, top to bottom: the drag handle, the header, the segment bar, the
// received-notes header and the list (the empty-list view in the list's place).
void LXMyDataViewController::placeViewsByConstraints()
{
    // Every placed view is switched to constraint layout first; otherwise its autoresizing mask
    // would add constraints that clash with these.
    auto root = view();
    const std::vector<std::shared_ptr<ui::View>> placed { m_myDataContainerView, m_upIcon, m_headerView,
        m_backButtonIcon, m_backButtonText, m_segmentView, m_highlightButton, m_notesButton, m_highlightCountLbl,
        m_noteCountLbl, m_selectedButonBorderView, m_borderViewOfBtnContainer, m_filterButton, m_filterIcon,
        m_notificationButton, m_notificationIcon, m_shareSettingsButton, m_printButton, m_notificationTopView,
        m_acceptButton, m_declineButton, m_tableView, m_noDataContainerView };
    for (const auto& each : placed)
        each->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto& body = m_myDataContainerView;
    // fillWidth pins a view's leading and trailing edges to the body's.
    auto fillWidth = [&](const std::shared_ptr<ui::View>& view) {
        return std::vector<ui::ConstraintPtr> { view->leadingAnchor().constraintEqualTo(body->leadingAnchor()),
            view->trailingAnchor().constraintEqualTo(body->trailingAnchor()) };
    };
    // Parked below the screen the body keeps its bars whole and stands past the bottom edge
    // rather than squeezing the list to a negative height.
    auto bottom = body->bottomAnchor().constraintEqualTo(root->bottomAnchor());
    bottom->setPriority(999);
    std::vector<ui::ConstraintPtr> constraints {
        bottom,
        m_tableView->heightAnchor().constraintGreaterThanOrEqualToConstant(0),
        m_upIcon->topAnchor().constraintEqualTo(body->topAnchor()),
        m_upIcon->heightAnchor().constraintEqualToConstant(handleBarHeight),
        m_headerView->topAnchor().constraintEqualTo(m_upIcon->bottomAnchor()),
        m_backButtonIcon->leadingAnchor().constraintEqualTo(m_headerView->leadingAnchor()),
        m_backButtonIcon->topAnchor().constraintEqualTo(m_headerView->topAnchor()),
        m_backButtonIcon->bottomAnchor().constraintEqualTo(m_headerView->bottomAnchor()),
        m_backButtonIcon->widthAnchor().constraintEqualToConstant(44),
        m_backButtonText->leadingAnchor().constraintEqualTo(m_backButtonIcon->trailingAnchor()),
        m_backButtonText->trailingAnchor().constraintEqualTo(m_headerView->trailingAnchor()),
        m_backButtonText->topAnchor().constraintEqualTo(m_headerView->topAnchor()),
        m_backButtonText->bottomAnchor().constraintEqualTo(m_headerView->bottomAnchor()),
        m_segmentView->topAnchor().constraintEqualTo(m_headerView->bottomAnchor()),
        m_notificationTopView->topAnchor().constraintEqualTo(m_segmentView->bottomAnchor()),
        m_tableView->topAnchor().constraintEqualTo(m_notificationTopView->bottomAnchor()),
        m_tableView->bottomAnchor().constraintEqualTo(body->bottomAnchor()),
        m_noDataContainerView->topAnchor().constraintEqualTo(m_notificationTopView->bottomAnchor()),
        m_noDataContainerView->bottomAnchor().constraintEqualTo(body->bottomAnchor()),
    };
    // The empty list: its glyph above its message, both centred in the list's place.
    for (const auto& each : { m_noDataIconLbl, m_noDataLabel })
        each->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The label is centred and stays at least 20 from its leading side, and so, being centred,
    // from both sides; the glyph sits 10 above it.
    constraints.insert(constraints.end(),
        { m_noDataLabel->centerXAnchor().constraintEqualTo(m_noDataContainerView->centerXAnchor()),
            m_noDataLabel->centerYAnchor().constraintEqualTo(m_noDataContainerView->centerYAnchor()),
            m_noDataLabel->leadingAnchor().constraintGreaterThanOrEqualTo(m_noDataContainerView->leadingAnchor(), 20),
            m_noDataIconLbl->centerXAnchor().constraintEqualTo(m_noDataContainerView->centerXAnchor()),
            m_noDataIconLbl->bottomAnchor().constraintEqualTo(m_noDataLabel->topAnchor(), -10) });
    // The handle, header, segment bar, received-notes header, list and empty view all span the
    // body's full width.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>> { m_upIcon, m_headerView, m_segmentView, m_notificationTopView, m_tableView,
             m_noDataContainerView }) {
        auto sides = fillWidth(view);
        constraints.insert(constraints.end(), sides.begin(), sides.end());
    }
    // The segment bar: the two segments a quarter of the bar each (at most 160), then the
    // filter, share-settings and notification tools; print at the trailing end.
    auto highlightWidth = m_highlightButton->widthAnchor().constraintEqualTo(m_segmentView->widthAnchor(), 0.25, 0);
    highlightWidth->setPriority(750);
    constraints.insert(constraints.end(),
        { m_highlightButton->leadingAnchor().constraintEqualTo(m_segmentView->leadingAnchor()), highlightWidth,
            m_highlightButton->widthAnchor().constraintLessThanOrEqualToConstant(160),
            m_notesButton->widthAnchor().constraintEqualTo(m_highlightButton->widthAnchor()),
            m_shareSettingsButton->leadingAnchor().constraintEqualTo(m_filterButton->trailingAnchor()),
            m_notificationButton->leadingAnchor().constraintEqualTo(m_shareSettingsButton->trailingAnchor()),
            m_notificationButton->widthAnchor().constraintEqualToConstant(44),
            m_printButton->widthAnchor().constraintEqualToConstant(printButtonWidth) });
    // All six buttons span the bar's full height.
    for (const auto& each : std::vector<std::shared_ptr<ui::View>> { m_highlightButton, m_notesButton,
             m_filterButton, m_shareSettingsButton, m_notificationButton, m_printButton }) {
        constraints.push_back(each->topAnchor().constraintEqualTo(m_segmentView->topAnchor()));
        constraints.push_back(each->bottomAnchor().constraintEqualTo(m_segmentView->bottomAnchor()));
    }
    // Counts are centred vertically on their segments; horizontally they rely on the low-priority
    // centring and the title insets set in viewDidLayoutSubviews.
    for (const auto& [count, segment] : { std::pair { m_highlightCountLbl, m_highlightButton },
             std::pair { m_noteCountLbl, m_notesButton } })
        constraints.push_back(count->centerYAnchor().constraintEqualTo(segment->centerYAnchor()));
    // The underline under the current segment and the line under the whole bar.
    constraints.insert(constraints.end(),
        { m_selectedButonBorderView->widthAnchor().constraintEqualTo(m_highlightButton->widthAnchor()),
            m_selectedButonBorderView->heightAnchor().constraintEqualToConstant(2),
            m_selectedButonBorderView->bottomAnchor().constraintEqualTo(m_segmentView->bottomAnchor()),
            m_borderViewOfBtnContainer->leadingAnchor().constraintEqualTo(m_segmentView->leadingAnchor()),
            m_borderViewOfBtnContainer->trailingAnchor().constraintEqualTo(m_segmentView->trailingAnchor()),
            m_borderViewOfBtnContainer->heightAnchor().constraintEqualToConstant(1),
            m_borderViewOfBtnContainer->bottomAnchor().constraintEqualTo(m_segmentView->bottomAnchor()) });
    // The filter mark and the notification circle: small dots at their tools' top corner.
    for (const auto& [dot, tool] : { std::pair { m_filterIcon, m_filterButton },
             std::pair { m_notificationIcon, m_notificationButton } }) {
        // Each dot is 10×10, placed 12 below its tool's top and 6 in from the tool's trailing
        // edge.
        constraints.insert(constraints.end(),
            { dot->widthAnchor().constraintEqualToConstant(10), dot->heightAnchor().constraintEqualToConstant(10),
                dot->topAnchor().constraintEqualTo(tool->topAnchor(), 12),
                dot->trailingAnchor().constraintEqualTo(tool->trailingAnchor(), -6) });
    }
    // Received notes: decline and accept at the header's trailing end.
    constraints.insert(constraints.end(),
        // In the rows' own order: Accept, then Decline.
        { m_declineButton->trailingAnchor().constraintEqualTo(m_notificationTopView->trailingAnchor(), -15),
            m_declineButton->centerYAnchor().constraintEqualTo(m_notificationTopView->centerYAnchor()),
            m_acceptButton->trailingAnchor().constraintEqualTo(m_declineButton->leadingAnchor(), -15),
            m_acceptButton->centerYAnchor().constraintEqualTo(m_notificationTopView->centerYAnchor()) });
    // Clipping keeps Accept and Decline from showing while the header's height is 0.
    m_notificationTopView->setClipsToBounds(true);
    // These are all activated at once; the member constraints were already added in buildViews.
    ui::Constraint::activate(constraints);
}

void LXMyDataViewController::addBackgroundview()
{
    // Puts a clear full-screen view at index 0, beneath the panel, so a tap outside the panel
    // lands on it and closes the panel; for accessibility it reads as a button.
    auto root = view();
    m_backgroundView = ui::View::create();
    m_backgroundView->setBackgroundColor(ui::Color::clear());
    m_backgroundView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->insertSubview(m_backgroundView, 0);
    root->addConstraints({ m_backgroundView->topAnchor().constraintEqualTo(root->topAnchor()),
        m_backgroundView->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        m_backgroundView->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        m_backgroundView->leadingAnchor().constraintEqualTo(root->leadingAnchor()) });
    m_backgroundView->setAccessibilityTraits(ui::AccessibilityTraits::Button);
    AccessibilityHelper::setAccessibilityForElementID(
        *m_backgroundView, "DismissReaderFontSetting", accessibilityTable, "");
    std::weak_ptr<LXMyDataViewController> weak = self();
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto panel = weak.lock())
            panel->dismissMyDataController();
    });
    m_backgroundView->addGestureRecognizer(tap);
}

void LXMyDataViewController::setupForIpad()
{
    // The tablet panel becomes a draggable sheet, and the root takes the overlay colour at the
    // theme's opacity; with no theme, the root's colour is left as it is.
    addPanGestureToView();
    if (m_themeVO) {
        view()->setBackgroundColor(mydata::colour(m_themeVO->mydata_overlay_panel_background())
                                       .withAlpha(m_themeVO->mydata_overlay_panel_opacity()));
    }
}

// A phone's panel fills the screen at full height from the start: its header shows the
// down-arrow that closes it and the title, the drag handle (nothing drags on a phone) is
// away, and the screen behind the panel is the panel's own colour.
void LXMyDataViewController::setupForPhone()
{
    updateHeaderHeight(fullHeightHeader);
    // With no theme, the root's colour is left unchanged.
    if (m_themeVO)
        view()->setBackgroundColor(mydata::colour(m_themeVO->mydata_popup_background()));
}

void LXMyDataViewController::addPanGestureToView()
{
    std::weak_ptr<LXMyDataViewController> weak = self();
    m_panGesture = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto panel = weak.lock())
            panel->handlePan(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    // Touches still reach the list and the buttons while the pan is being recognised.
    m_panGesture->setCancelsTouchesInView(false);
    // The gesture goes on the handle's parent, the panel body, so a drag anywhere on the panel
    // moves it; if the handle has no parent, the gesture is not attached.
    if (auto holder = m_upIcon->superview())
        holder->addGestureRecognizer(m_panGesture);
    // Parks the body below the screen, with its top at the screen height plus the handle,
    // sideSheet insets and no header; the layout is forced straight away so the parked frame
    // applies at once.
    m_topConstraint->setConstant(screenHeight() + handleHeight());
    m_leftConstraint->setConstant(sheetInset);
    m_rightConstraint->setConstant(sheetInset);
    updateHeaderHeight(0);
    updateBorderShadowColor();
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void LXMyDataViewController::updateBorderShadowColor()
{
    // Shadows need masksToBounds turned off; the offset of -1 casts them upward, above the body
    // and its handle.
    const auto& layer = m_myDataContainerView->layer();
    layer->setBorderWidth(0.6);
    layer->setMasksToBounds(false);
    layer->setShadowOffset({ 0, -1 });
    layer->setShadowRadius(4);
    layer->setShadowOpacity(0.6);
    const auto& handle = m_upIcon->layer();
    handle->setMasksToBounds(false);
    handle->setShadowOffset({ 0, -1 });
    handle->setShadowRadius(4);
    handle->setShadowOpacity(0.8);
}

void LXMyDataViewController::setBackButtonTitle(const std::string& title)
{
    m_backButtonText->setTitle(title);
}

// Only the full-height sheet has a header: its title and the down arrow that closes it. The
// half-open sheet, and one dragged while still below the top, shows its drag handle over a
// header of no height with empty titles; it closes by a drag or a tap on the dimmed page.
void LXMyDataViewController::updateHeaderHeight(double height)
{
    // Only the exact fullHeightHeader value counts as full height; any other value, 0 included,
    // takes the sheet branch.
    m_headerHeightConstraint->setConstant(height);
    if (height == fullHeightHeader) {
        // The 0.6 border belongs to the sheet; at full height it is dropped and the handle is
        // hidden.
        m_myDataContainerView->layer()->setBorderWidth(0);
        m_upIcon->setHidden(true);
        updateHeaderTitle();
        m_backButtonIcon->setTitle(ICON_DOWNARROW);
    } else {
        m_myDataContainerView->layer()->setBorderWidth(0.6);
        m_upIcon->setHidden(false);
        m_backButtonIcon->setTitle(std::string());
        m_backButtonText->setTitle(std::string());
    }
}

void LXMyDataViewController::updateHeaderTitle()
{
    // Returns early until buildViews has made the constraints.
    if (!m_headerHeightConstraint)
        return;
    bool highlights = m_selectedSegment == MyDataSegmentHighlights;
    // Joins the panel title and the current segment's name with a colon; the back-button text
    // shows this only at full height, because the sheet keeps an empty header.
    m_backButtonTextTitle = base::format("%@: %@", mydata::text("HELP_MY_DATA_BUTTON_TITLE"),
        mydata::text(highlights ? "HIGHLIGHTS_KEY" : "NOTES_KEY"));
    if (m_headerHeightConstraint->constant() == fullHeightHeader)
        setBackButtonTitle(m_backButtonTextTitle);
    // The current segment's count pill takes the selected colours and the other pill the
    // deselected ones.
    if (m_themeVO) {
        const auto& current = highlights ? m_highlightCountLbl : m_noteCountLbl;
        const auto& other = highlights ? m_noteCountLbl : m_highlightCountLbl;
        current->setBackgroundColor(m_themeVO->mydata_selected_button_background());
        current->setTextColor(mydata::colour(m_themeVO->mydata_selected_button_text_color()));
        other->setBackgroundColor(m_themeVO->mydata_deselected_button_background());
        other->setTextColor(mydata::colour(m_themeVO->mydata_deselected_button_text_color()));
    }
    // Finds the current segment's button by its tag and sets its selected state to false.
    auto segment = m_segmentView->viewWithTag(highlights ? MyDataSegmentHighlights : MyDataSegmentNotes);
    if (auto button = std::dynamic_pointer_cast<ui::Button>(segment))
        button->setSelected(false);
}

void LXMyDataViewController::updateConstraints()
{
    // Does nothing before the segment bar exists. Because this runs on every layout, each
    // constraint it adds is made once, kept in a member and checked for null first.
    if (!m_segmentView)
        return;
    bool pad = isIpad();
    // With highlights off, notes and the underline move to the bar's leading edge, and the current
    // segment becomes notes, or received notes in the notification panel.
    if (!highlightsEnabled()) {
        m_highlightButton->setHidden(true);
        m_highlightCountLbl->setHidden(true);
        m_notesBtnLeadingConstraint->setActive(false);
        if (!m_notesToSegmentLeading) {
            m_notesToSegmentLeading
                = m_notesButton->leadingAnchor().constraintEqualTo(m_segmentView->leadingAnchor());
            m_segmentView->addConstraint(m_notesToSegmentLeading);
        }
        m_selectedBtnLeadingConstraint->setActive(false);
        if (!m_underlineToSegmentLeading) {
            m_underlineToSegmentLeading = m_selectedButonBorderView->leadingAnchor().constraintEqualTo(
                m_segmentView->leadingAnchor());
            m_segmentView->addConstraint(m_underlineToSegmentLeading);
        }
        m_selectedSegment = m_isMyDataNotificationController ? MyDataSegmentReceived : MyDataSegmentNotes;
    } else if (!notesEnabled()) {
        for (const std::shared_ptr<ui::View>& each : std::vector<std::shared_ptr<ui::View>> {
                 m_notificationButton, m_notificationIcon, m_notesButton, m_noteCountLbl })
            each->setHidden(true);
        m_filterBtnLeadingConstraint->setActive(false);
        if (!m_highlightToFilter) {
            m_highlightToFilter
                = m_highlightButton->trailingAnchor().constraintEqualTo(m_filterButton->leadingAnchor());
            m_segmentView->addConstraint(m_highlightToFilter);
        }
        if (pad && !m_shareToContainerTrailing) {
            m_shareToContainerTrailing = m_shareSettingsButton->trailingAnchor().constraintEqualTo(
                m_myDataContainerView->trailingAnchor());
            m_myDataContainerView->addConstraint(m_shareToContainerTrailing);
        }
        m_selectedSegment = MyDataSegmentHighlights;
    }
    // If sharing is off, or either sharing setting is disabled, share settings folds to no width
    // and the notification tool is hidden.
    if (!sharingEnabled() || m_isShareSettingsDisabled || m_isShareWithMeDisabled) {
        m_shareSettingWidthConstraint->setConstant(0);
        m_notificationButton->setHidden(true);
        m_notificationIcon->setHidden(true);
    }
    if (m_isShareSettingsIconDisable)
        m_shareSettingWidthConstraint->setConstant(0);
    if (m_isNoteNotificationDisable) {
        m_notificationButton->setHidden(true);
        m_notificationIcon->setHidden(true);
        // On a tablet with notifications off and the share-settings icon kept, the filter folds
        // away.
        if (pad && !m_isShareSettingsIconDisable)
            m_filterButtonWidthConstraint->setConstant(0);
    }
    // In right-to-left layout the counts drop their centring and rest on the title insets alone.
    if (isRTL()) {
        m_highlightCountLabelCenterXConstraint->setActive(false);
        m_notesCountLabelCenterXConstraint->setActive(false);
    }
    // Print shows only when a settings model exists and enables it; otherwise the button is hidden
    // and pushed 50 past the bar's end.
    bool print = m_userSettingsModel && m_userSettingsModel->isMyDataPrintEnabled();
    m_printTrailingConstraint->setConstant(print ? 10 : -50);
    if (!print)
        m_printButton->setHidden(true);
}

double LXMyDataViewController::handleHeight() const
{
    // Returns the handle's laid-out frame height, or 0 before the handle exists.
    return m_upIcon ? m_upIcon->frame().height() : 0;
}

double LXMyDataViewController::screenHeight()
{
    // This is the whole screen's height, not the root view's.
    return ui::Environment::current().screenBounds().height();
}

void LXMyDataViewController::viewDidLayoutSubviews()
{
    if (!m_myDataContainerView)
        return;
    placeUnderline();
    // On a phone the body's top sits at minus the handle height, lifting the handle off screen so
    // the header starts at the very top.
    if (!isIpad())
        m_topConstraint->setConstant(-handleHeight());
    // A segment's title and its count pill are centred together, so the pill stays on the
    // segment's button however narrow the segment is.
    for (const auto& [segment, count] : { std::pair { m_highlightButton, m_highlightCountLbl },
             std::pair { m_notesButton, m_noteCountLbl } }) {
        // room is the pill's width plus segmentCountGap, reserved on the title's trailing side, or
        // 0 when the count is hidden. For example, a 20-wide pill reserves 20 plus the gap.
        const double room = count->isHidden() ? 0 : count->intrinsicContentSize().width + segmentCountGap;
        // The title keeps the gap from the segment's leading edge too: on a phone the
        // highlights segment starts at the screen's edge.
        ui::EdgeInsets insets;
        (isRTL() ? insets.left : insets.right) = room;
        (isRTL() ? insets.right : insets.left) = segmentCountGap;
        // The insets are set only when they change, rather than being set again on every layout.
        if (segment->titleEdgeInsets().left != insets.left || segment->titleEdgeInsets().right != insets.right)
            segment->setTitleEdgeInsets(insets);
    }
    // The feature rules are reapplied on every layout.
    updateConstraints();
}

void LXMyDataViewController::placeUnderline()
{
    if (isRTL())
        updateBottomLabelForSelectedButtonForRTL();
    else
        updateBottomLabelForSelectedButton();
}

void LXMyDataViewController::layoutRootAnimated(double duration, std::function<void()> completion)
{
    // Animates the root's pending constraint changes over the given duration; the completion, if
    // any, runs when the animation ends, whatever its finished flag says.
    auto root = view();
    ui::View::animate(
        duration,
        [root] {
            root->setNeedsLayout();
            root->layoutIfNeeded();
        },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void LXMyDataViewController::updateBottomLabelForSelectedButton()
{
    // Received notes count as the notes segment. The underline's leading is set to that button's x
    // from the last layout, which is why this runs after layout.
    bool notes = m_selectedSegment == MyDataSegmentNotes || m_selectedSegment == MyDataSegmentReceived;
    const auto& button = notes ? m_notesButton : m_highlightButton;
    m_selectedBtnLeadingConstraint->setConstant(button ? button->frame().origin.x : 0);
}

void LXMyDataViewController::updateBottomLabelForSelectedButtonForRTL()
{
    // In right-to-left layout the left-to-right constraint is swapped, once, for its own; the
    // underline sits at 0 for highlights and one highlights width in for notes.
    m_selectedBtnLeadingConstraint->setActive(false);
    if (!m_selectedBtnLeadingConstraintForRTL) {
        m_selectedBtnLeadingConstraintForRTL
            = m_selectedButonBorderView->leadingAnchor().constraintEqualTo(m_segmentView->leadingAnchor());
        m_segmentView->addConstraint(m_selectedBtnLeadingConstraintForRTL);
    }
    bool notes = m_selectedSegment == MyDataSegmentNotes || m_selectedSegment == MyDataSegmentReceived;
    m_selectedBtnLeadingConstraintForRTL->setConstant(notes ? m_highlightButton->frame().width() : 0);
}

void LXMyDataViewController::handlePan(ui::PanGestureRecognizer& recognizer)
{
    // H is the screen height and h the handle height; ty and vy are the drag's distance and speed,
    // both positive downward.
    double H = screenHeight();
    double h = handleHeight();
    double ty = recognizer.translationInView(view().get()).y;
    double vy = recognizer.velocityInView(view().get()).y;
    auto setInsets = [this](double inset) {
        m_leftConstraint->setConstant(inset);
        m_rightConstraint->setConstant(inset);
    };
    switch (recognizer.state()) {
    case ui::GestureState::Began:
        // Remembers where the top started, so each Changed step places it at that start plus the
        // total translation.
        m_previousStateYPosition = m_topConstraint->constant();
        // The top never goes above -h, where the handle is just off screen and the header meets
        // the screen top.
        m_topConstraint->setConstant(std::max(ty + m_previousStateYPosition, -h));
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
        break;
    case ui::GestureState::Changed: {
        double c = std::max(ty + m_previousStateYPosition, -h);
        m_topConstraint->setConstant(c);
        // Below the screen top the panel is a sheet, with insets and no header; at or above it,
        // the panel is full width with the full header.
        bool sheet = c > 0;
        setInsets(sheet ? sheetInset : 0);
        updateHeaderHeight(sheet ? 0 : fullHeightHeader);
        layoutRootAnimated(0.3);
        break;
    }
    case ui::GestureState::Ended: {
        if (auto pannedView = recognizer.view())
            pannedView->setAlpha(1);
        double c = m_topConstraint->constant();
        // On release, an upward move in the upper half snaps to full height, and a downward move
        // above the half-open spot snaps to H/2 - h. Any lower downward move closes the panel,
        // while a still release or an upward one in the lower half just animates the current
        // layout. With H 1000 and h 20, a downward release at 300 rests at 480, and one at 600
        // closes.
        if (vy < 0 && c < H * 0.5) {
            m_topConstraint->setConstant(-h);
            setInsets(0);
            updateHeaderHeight(fullHeightHeader);
            layoutRootAnimated(0.3);
        } else if (vy > 0 && c < H * 0.5 - h) {
            m_topConstraint->setConstant(H * 0.5 - h);
            setInsets(sheetInset);
            updateHeaderHeight(0);
            layoutRootAnimated(0.3);
        } else if (vy > 0) {
            dismissMyDataController();
        } else {
            layoutRootAnimated(0.3);
        }
        break;
    }
    default:
        break;
    }
}

void LXMyDataViewController::dismissMyDataController()
{
    // The delegate hears of the close first, before any animation starts.
    if (auto delegate = m_delegate.lock())
        delegate->didSelectActionToCloseMyData();
    // The navigation controller is held weakly across the animation.
    std::weak_ptr<ui::ViewController> holder = navigationController();
    if (isIpad()) {
        // On a tablet the body slides down to the screen height over 0.4 seconds before an
        // unanimated dismissal; on a phone the animated dismissal runs straight away.
        m_topConstraint->setConstant(screenHeight());
        layoutRootAnimated(0.4, [holder] {
            if (auto navigation = holder.lock())
                navigation->dismissViewControllerAnimated(false);
        });
        return;
    }
    if (auto navigation = holder.lock())
        navigation->dismissViewControllerAnimated(true);
}

void LXMyDataViewController::updateViewForMyNotification()
{
    // The segment and data change even before the views exist; the view work below waits until
    // buildViews has run.
    m_selectedSegment = MyDataSegmentReceived;
    m_dataArray = dataWithAllRequest();
    if (!m_notificationTopHeightConstraint)
        return;
    // Opens the received-notes header to 54, shows Accept, Decline and the list in place of the
    // empty view, and marks the notes segment selected.
    m_notificationTopHeightConstraint->setConstant(54);
    m_declineButton->setHidden(false);
    m_acceptButton->setHidden(false);
    m_noDataContainerView->setHidden(true);
    m_tableView->setHidden(false);
    placeUnderline();
    updateHeaderTitle();
    m_highlightButton->setSelected(false);
    m_notesButton->setSelected(true);
    reloadMyDataTableView();
}

void LXMyDataViewController::presentMyDataForNotification()
{
    // Pushes a fresh panel for received notes, given this panel's delegate, theme, book
    // orientation and m_ugcArray; its notification flag makes updateConstraints choose the
    // received segment when highlights are off.
    auto received = create();
    received->m_delegate = m_delegate;
    received->m_isMyDataNotificationController = true;
    received->setData(m_ugcArray);
    received->m_themeVO = m_themeVO;
    received->m_bookOrientationMode = m_bookOrientationMode;
    if (auto navigation = navigationController())
        navigation->pushViewController(received, true);
}

} // namespace lectoro
