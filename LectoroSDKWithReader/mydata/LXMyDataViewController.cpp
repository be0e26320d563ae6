/*
 * Builds, styles and fills the My Data panel's screen. viewDidLoad builds the views, makes the
 * panel its own table data source and delegate, then applies fonts, tab choice, theme colours and
 * accessibility before the tablet or phone setup. viewWillAppear and setData refresh the
 * notification mark, the notes count and the list through showRecords, which ends in filterData;
 * viewDidAppear raises the sheet to half the screen. State is shared through m_ugcArray (every
 * record), m_dataArray (the rows listed) and m_answeredIDs. Views are null until buildViews runs,
 * so methods reachable before load check m_tableView or m_noDataLabel first.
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

// Uses new rather than std::make_shared because the constructor is protected; panels built here
// are owned by a shared_ptr, which self() and the table's weak wiring need.
std::shared_ptr<LXMyDataViewController> LXMyDataViewController::create()
{
    return std::shared_ptr<LXMyDataViewController>(new LXMyDataViewController());
}

LXMyDataViewController::LXMyDataViewController() = default;
LXMyDataViewController::~LXMyDataViewController() = default;

// Casts the base's shared_from_this() down to the panel type; this fails unless the panel is
// already owned by a shared_ptr, as create() makes it.
std::shared_ptr<LXMyDataViewController> LXMyDataViewController::self()
{
    return std::static_pointer_cast<LXMyDataViewController>(shared_from_this());
}

// With no settings model the highlights tab counts as disabled; notesEnabled and sharingEnabled
// treat a missing model the same way.
bool LXMyDataViewController::highlightsEnabled() const
{
    return m_userSettingsModel && m_userSettingsModel->isHighLightEnabled();
}

// Notes count as enabled when either contextual or sticky notes are on.
bool LXMyDataViewController::notesEnabled() const
{
    return m_userSettingsModel
        && (m_userSettingsModel->isContextualNoteEnabled() || m_userSettingsModel->isStickyNotesEnabled());
}

bool LXMyDataViewController::sharingEnabled() const
{
    return m_userSettingsModel && m_userSettingsModel->isSharingEnabled();
}

// The colour is kept so viewDidLoad can apply it when the labels do not exist yet. Once they
// exist, a colour goes to both the text and the icon of the empty-list view. Passing nullopt
// clears the kept colour but leaves the labels' current colour.
void LXMyDataViewController::setNoDataLabelTextColor(std::optional<ui::Color> colour)
{
    m_noDataTextColor = colour;
    if (m_noDataLabel && colour) {
        m_noDataLabel->setTextColor(*colour);
        m_noDataIconLbl->setTextColor(*colour);
    }
}

void LXMyDataViewController::setData(MyDataRecords records)
{
    m_ugcArray = std::move(records);
    // Refreshed records carry the answers the service confirmed.
    m_answeredIDs.clear();
    // The order of the cases matters: a tablet showing received notes rebuilds that view before
    // the instance is checked; the phone's pushed received-notes instance only recomputes its
    // waiting notes; any other loaded panel refreshes its tab.
    if (m_selectedSegment == MyDataSegmentReceived && isIpad()) {
        updateViewForMyNotification();
        return;
    }
    if (m_isMyDataNotificationController) {
        m_dataArray = dataWithAllRequest();
        return;
    }
    // Records refreshed while the panel shows (a received note the service confirmed as
    // accepted) reach the tab on screen and the counts at once, not at the next tab tap.
    if (m_tableView && m_selectedSegment != MyDataSegmentReceived)
        showRecords();
}

// Posts the reload to the main run loop instead of reloading at once. The weak pointer lets a
// panel destroyed before then skip the reload, and each reload resets the content inset to zero.
void LXMyDataViewController::reloadMyDataTableView()
{
    std::weak_ptr<LXMyDataViewController> weak = self();
    base::RunLoop::main().post([weak] {
        auto panel = weak.lock();
        if (!panel || !panel->m_tableView)
            return;
        panel->m_tableView->reloadData();
        panel->m_tableView->setContentInset({});
    });
}

void LXMyDataViewController::viewDidLoad()
{
    // Every later step touches views that buildViews creates, so it must come first.
    buildViews();
    // The table receives weak pointers to the panel, so it does not keep the panel alive.
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    // Rows size themselves to their record (a note's text, its buttons).
    m_tableView->setRowHeight(ui::TableViewAutomaticDimension);
    // The 20-point estimate is used only until each row's real height is measured.
    m_tableView->setEstimatedRowHeight(20);
    m_tableView->setTableFooterView(ui::View::create());
    // A colour given before the view loaded was only stored; it is applied now that the labels
    // exist.
    if (m_noDataTextColor)
        setNoDataLabelTextColor(m_noDataTextColor);
    // The filter is seeded with texts built from the theme's highlight colours, or from nullopt
    // when no theme is set.
    m_filter.reset(mydata::colourTexts(m_themeVO ? m_themeVO->highlight_Color_Array() : std::nullopt));
    m_highlightButton->setTitle(mydata::text("HIGHLIGHTS_KEY"));
    m_notesButton->setTitle(mydata::text("NOTES_KEY"));
    // updateView chooses the tab and runs filterData, so the count labels have their text before
    // setAccessibilityForMyData reads it.
    updateView();
    updateSelectedSegmentView();
    unableNotificationSetup(false);
    inilializeFilterViewController();
    setupUIWithThemeColor();
    setAccessibilityForMyData();
    addBackgroundview();
    if (isIpad())
        setupForIpad();
    else
        setupForPhone();
}

// Can run more than once: constraints it needs are created on the first call and only adjusted on
// later calls.
void LXMyDataViewController::updateView()
{
    const bool rtl = isRTL();
    const double countGap = segmentCountGap;
    // The count pills' leading constraints are made on the first call only. Each call then resets
    // their constant to segmentCountGap, which places the pill 5 points after its tab title.
    if (!m_highlightCountLeading) {
        m_highlightCountLeading = m_highlightCountLbl->leadingAnchor().constraintEqualTo(
            m_highlightButton->titleLabel()->trailingAnchor(), countGap);
        m_noteCountLeading = m_noteCountLbl->leadingAnchor().constraintEqualTo(
            m_notesButton->titleLabel()->trailingAnchor(), countGap);
        m_highlightButton->addConstraint(m_highlightCountLeading);
        m_notesButton->addConstraint(m_noteCountLeading);
    }
    m_highlightCountLeading->setConstant(countGap);
    m_noteCountLeading->setConstant(countGap);
    bool pad = isIpad();
    m_backButtonText->setFont(mydata::customFont(pad ? 22 : 20));
    // Tablets use 20-point regular tab titles and phones 16-point light ones; when the custom font
    // is unavailable, the system font of the same size is used.
    auto segmentFont
        = getCustomFontForWeight(pad ? 20 : 16, pad ? ui::FontWeight::Regular : ui::FontWeight::Light)
              .value_or(ui::Font::systemFont(pad ? 20 : 16));
    m_highlightButton->setFont(segmentFont);
    m_notesButton->setFont(segmentFont);
    for (const auto& button : { m_highlightButton, m_notesButton }) {
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        // A title too long for its tab shrinks to no less than half its font size.
        button->titleLabel()->setMinimumScaleFactor(0.5);
    }
    m_highlightCountLbl->setFont(mydata::customFont(14));
    m_noteCountLbl->setFont(mydata::customFont(14));
    m_notificationIcon->setFont(mydata::customFont(17));
    m_noDataLabel->setFont(mydata::customFont(17));
    m_acceptButton->setFont(mydata::customFont(pad ? 19 : 15));
    m_declineButton->setFont(mydata::customFont(pad ? 19 : 15));
    updateSelectedSegmentView();
    if (highlightsEnabled())
        m_selectedSegment = MyDataSegmentHighlights;
    // Either flag hides the share settings button and sets its width constraint to 0, so the
    // header leaves no gap where the button was.
    for (bool disabled : { m_isShareSettingsDisabled, m_isShareWithMeDisabled }) {
        if (disabled) {
            m_shareSettingsButton->setHidden(true);
            m_shareSettingWidthConstraint->setConstant(0);
        }
    }
    m_tableView->setBackgroundColor(ui::Color::clear());
    m_noDataLabel->setText(mydata::text("NO_DATA"));
    if (m_themeVO) {
        auto colour = mydata::colour(m_themeVO->mydata_selected_text_color());
        m_backButtonIcon->setTitleColor(colour);
        m_backButtonText->setTitleColor(colour);
    }
    m_backButtonIcon->setFont(mydata::iconFont(22));
    // The notification and print tools show icon glyphs too.
    m_notificationButton->setFont(mydata::iconFont(22));
    m_printButton->setFont(mydata::iconFont(22));
    // Notes are filtered first and highlights second. With both enabled, filterData runs twice and
    // the panel ends on highlights; with only notes, it stays on notes; with neither, the segment
    // keeps its earlier value.
    if (!m_isMyDataNotificationController) {
        if (notesEnabled()) {
            m_selectedSegment = MyDataSegmentNotes;
            filterData();
        }
        if (highlightsEnabled()) {
            m_selectedSegment = MyDataSegmentHighlights;
            filterData();
        }
    }
    // In RTL the titles align right and the left-to-right underline constraint is switched off. A
    // constraint pinning the underline's leading edge to the segment view's leading edge is made
    // once, on the first RTL pass.
    if (rtl) {
        for (const auto& button : { m_highlightButton, m_notesButton })
            button->titleLabel()->setTextAlignment(ui::TextAlignment::Right);
        m_backButtonText->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Leading);
        m_selectedBtnLeadingConstraint->setActive(false);
        if (!m_selectedBtnLeadingConstraintForRTL) {
            m_selectedBtnLeadingConstraintForRTL
                = m_selectedButonBorderView->leadingAnchor().constraintEqualTo(
                    m_segmentView->leadingAnchor());
            m_segmentView->addConstraint(m_selectedBtnLeadingConstraintForRTL);
        }
    }
}

void LXMyDataViewController::updateSelectedSegmentView()
{
    // Corners of radius 6 with clipping make the count pills round, because the background is cut
    // to the corners.
    for (const auto& count : { m_highlightCountLbl, m_noteCountLbl }) {
        count->layer()->setCornerRadius(6);
        count->setClipsToBounds(true);
    }
    // Only the highlight count pill and the share settings icon take theme colours here.
    if (m_themeVO) {
        m_highlightCountLbl->setBackgroundColor(m_themeVO->mydata_selected_button_background());
        m_highlightCountLbl->setTextColor(mydata::colour(m_themeVO->mydata_selected_button_text_color()));
        m_shareSettingsButton->setTitleColor(mydata::colour(m_themeVO->mydata_tabs_icon_color()));
    }
    updateHeaderTitle();
    m_shareSettingsButton->setFont(mydata::iconFont(22));
    m_filterButton->setFont(mydata::iconFont(22));
}

void LXMyDataViewController::setupUIWithThemeColor()
{
    // Without a theme, every view keeps the colours it was built with.
    if (!m_themeVO)
        return;
    const auto& theme = *m_themeVO;
    m_myDataContainerView->setBackgroundColor(theme.mydata_popup_background());
    m_myDataContainerView->layer()->setBorderColor(mydata::colour(theme.mydata_popup_border()));
    m_segmentView->setBackgroundColor(theme.mydata_tab_bg());
    m_borderViewOfBtnContainer->setBackgroundColor(theme.mydata_tab_border());
    m_selectedButonBorderView->setBackgroundColor(theme.mydata_selected_tab_border());
    for (const auto& segment : { m_highlightButton, m_notesButton }) {
        segment->setTitleColor(mydata::colour(theme.mydata_tab_text_color()), ui::ControlState::Normal);
        segment->setTitleColor(
            mydata::colour(theme.mydata_selected_text_color()), ui::ControlState::Selected);
    }
    // The disabled look is the theme's disabled icon colour at the theme's opacity. It goes only
    // to filter and notification, the tools whose enabled state changes; for example, showRecords
    // disables notification when nothing waits.
    auto disabled = mydata::colour(theme.mydata_disabled_tabs_icon_color())
                        .withAlpha(theme.mydata_disabled_icon_opacity());
    for (const auto& button : { m_filterButton, m_notificationButton })
        button->setTitleColor(disabled, ui::ControlState::Disabled);
    // The normal colour is set for all three tools; print gets no disabled colour.
    for (const auto& button : { m_filterButton, m_notificationButton, m_printButton })
        button->setTitleColor(mydata::colour(theme.mydata_tabs_icon_color()));
    m_notificationIcon->setBackgroundColor(theme.mydata_notification_circle_color());
    // Both marks are round dots on their tools: the circle says received notes wait, the
    // filter mark that the list on screen is narrowed by a filter.
    m_filterIcon->setBackgroundColor(mydata::colour(theme.mydata_selected_text_color()));
    // Corners of radius 5 with clipping make both marks round dots.
    for (const auto& dot : { m_filterIcon, m_notificationIcon }) {
        dot->layer()->setCornerRadius(5);
        dot->setClipsToBounds(true);
    }
    // The received notes' header answers every waiting note at once ("Accept all",
    // "Decline all"), in the colours of the rows' own answers so the two read as a pair.
    m_acceptButton->setTitleColor(mydata::colour(theme.settings_done_button_background()));
    m_declineButton->setTitleColor(mydata::colour(theme.settings_cancel_button_text_color()));
}

void LXMyDataViewController::setAccessibilityForMyData()
{
    // Fixed identifiers come first; localised accessibility labels from the accessibilityTable
    // strings follow.
    m_backButtonIcon->setAccessibilityIdentifier(MYDATA_BACK_BUTTON);
    m_backButtonText->setAccessibilityIdentifier(MYDATA_BACK_BUTTON_TEXT);
    m_highlightButton->setAccessibilityIdentifier(MYDATA_HIGHLIGHT_BUTTON);
    m_highlightCountLbl->setAccessibilityIdentifier(MYDATA_HIGHLIGHT_COUNT_LABEL);
    m_notesButton->setAccessibilityIdentifier(MYDATA_NOTES_BUTTON);
    m_noteCountLbl->setAccessibilityIdentifier(MYDATA_NOTES_COUNT_LABEL);
    m_filterButton->setAccessibilityIdentifier(MYDATA_FILTER_BUTTON);
    m_shareSettingsButton->setAccessibilityIdentifier(MYDATA_SHARE_SETTINGS_BUTTON);
    m_notificationButton->setAccessibilityIdentifier(MYDATA_NOTIFICATION_BUTTON);
    m_printButton->setAccessibilityIdentifier("myDataPrintBtn");
    auto element = [](ui::View& view, const char* id, const std::string& argument) {
        AccessibilityHelper::setAccessibilityForElementID(view, id, accessibilityTable, argument);
    };
    element(*m_backButtonIcon, "BackButton", "");
    element(*m_highlightButton, "MyDataHighlightsButton", "");
    // The count labels pass their current text, so the spoken label uses the count shown at the
    // moment of this call.
    element(*m_highlightCountLbl, "MyDataHighlightsCount", m_highlightCountLbl->text());
    element(*m_notesButton, "MyDataNotesButton", "");
    element(*m_noteCountLbl, "MyDataNotesCount", m_noteCountLbl->text());
    element(*m_filterButton, "MyDataFilterButton", "");
    element(*m_shareSettingsButton, "MyDataShareSettingButton", "");
    element(*m_notificationButton, "MyDataNotificationButton", "");
    // The drag handle is a label; the Button trait makes assistive technology announce it as
    // something to act on.
    m_upIcon->setAccessibilityTraits(ui::AccessibilityTraits::Button);
    element(*m_upIcon, "MyDataDragUpButton", "");
}

void LXMyDataViewController::viewWillAppear(bool)
{
    // The received-notes instance hides the tab border and the empty-list view, switches to the
    // received segment and lists only waiting notes. Any other panel refreshes itself from its
    // records.
    m_borderViewOfBtnContainer->setHidden(m_isMyDataNotificationController);
    m_noDataContainerView->setHidden(m_isMyDataNotificationController);
    if (m_isMyDataNotificationController) {
        m_selectedSegment = MyDataSegmentReceived;
        m_dataArray = dataWithAllRequest();
        unableNotificationSetup(true);
        reloadMyDataTableView();
        return;
    }
    showRecords();
}

void LXMyDataViewController::showRecords()
{
    // Recomputed from every record on each call. For example, with 2 notes waiting and 3 notes of
    // the user's own, the mark shows, the notification button is enabled and the notes pill shows
    // 3.
    bool pending = !dataWithAllRequest().empty();
    m_notificationIcon->setHidden(!pending);
    m_notificationButton->setEnabled(pending);
    auto notes = notesSegmantWithMyNotes();
    m_noteCount = notes.size();
    // With no notes the pill is hidden rather than showing 0.
    if (!notes.empty())
        setCountLabel(m_noteCountLbl, notes.size());
    else
        m_noteCountLbl->setHidden(true);
    // filterData runs last, so the list follows the current tab and filter.
    filterData();
}

void LXMyDataViewController::viewDidAppear(bool)
{
    // The sheet's top offset becomes half the screen height less the handle height. For example,
    // an 800-point screen with a 30-point handle gives 370; the change then animates over 0.4 s.
    m_topConstraint->setConstant(screenHeight() * 0.5 - handleHeight());
    layoutRootAnimated(0.4);
}

ui::InterfaceOrientationMask LXMyDataViewController::supportedInterfaceOrientations() const
{
    // Allowed orientations follow the book's orientation mode, mapped by the mydata helper.
    return mydata::orientationMaskForBookOrientationMode(m_bookOrientationMode);
}

bool LXMyDataViewController::shouldAutorotate() const
{
    // Only tablets autorotate; phones keep their orientation.
    return isIpad();
}

} // namespace lectoro
