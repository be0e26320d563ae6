/*
 * Runs the filter pop-over for My Data: a card with a heading, a collection of rows kept by
 * FilterRules, and an Apply button, over a dimmed backdrop on a phone. setColorsForFilter must
 * come first: it builds the rules and loads the view, and most methods do nothing without the
 * rules. A tap on a row goes from the cell to checkBoxTapped or drowpDownBtnAction, then into the
 * rules; afterwards the controller rewrites the card's height and the Apply state and reloads the
 * rows on the next run-loop turn. Each appearance snapshots the rules: a tap beside the card
 * restores that snapshot and dismisses, while Apply passes the chosen colours and flags to
 * filterHighlightsAction or filterNotesAction.
 */
#include "LectoroSDKWithReader/mydata/FilterViewController.h"

#include "LectoroSDKWithReader/foundation/AccessibilityIdentifiers.h"
#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/FilterCollectionCell.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

namespace lectoro {

namespace {

// `inner` on the four edges of `outer`.
std::vector<ui::ConstraintPtr> edgesOn(ui::View& inner, ui::View& outer)
{
    return { inner.topAnchor().constraintEqualTo(outer.topAnchor()),
        inner.leadingAnchor().constraintEqualTo(outer.leadingAnchor()),
        outer.trailingAnchor().constraintEqualTo(inner.trailingAnchor()),
        outer.bottomAnchor().constraintEqualTo(inner.bottomAnchor()) };
}

// A row's title colour as the rows keep it: "#" and six upper-case hex digits.
std::string hexOf(const std::optional<ui::Color>& colour)
{
    // Without a colour the row gets "#000000".
    return "#" + (colour ? UIColorExpanded::hexStringFromColor(*colour) : std::string("000000"));
}

// The accessibility entry of a row's title button, by the glyph its title carries.
struct FilterTitleAccessibility {
    const char* elementID;
    std::string argument;
};

// Glyphs are tested in a fixed order, and the highlighter only in the highlights list. The
// argument is offset by the row's place: the item index for a highlight, one less for sticky
// notes, two less for contextual notes; for example a sticky-notes row at item 3 passes "2". A
// title with none of these glyphs passes itself.
FilterTitleAccessibility filterTitleAccessibility(const std::string& title, bool highlightList, long item)
{
    auto has = [&](const char* glyph) { return title.find(glyph) != std::string::npos; };
    if (highlightList && has(ICON_HIGHLIGHTER_K12))
        return { "MyDataFilterHighLightButton", base::format("%ld", item) };
    if (has(ICON_TAPPABLE_STICKY_NOTE))
        return { "MyDataFilterNotesButton", base::format("%ld", item - 1) };
    if (has(NOTE_TEXT_ICON))
        return { "MyDataFilterContextualNotesButton", base::format("%ld", item - 2) };
    if (has(ICON_SHARE))
        return { "MyDataFilterShareButton", std::string() };
    return { "MyDataFilterOtherTextButton", title };
}

} // namespace

std::shared_ptr<FilterViewController> FilterViewController::create()
{
    // The controller is always held by a shared pointer, since self() relies on shared_from_this
    // for the weak captures and the collection's data source and delegate.
    return std::shared_ptr<FilterViewController>(new FilterViewController());
}

FilterViewController::FilterViewController() = default;
FilterViewController::~FilterViewController() = default;

std::shared_ptr<FilterViewController> FilterViewController::self()
{
    return std::static_pointer_cast<FilterViewController>(shared_from_this());
}

bool FilterViewController::landscape() const
{
    // Orientation is judged from the screen's size, so a square screen counts as portrait.
    auto size = ui::Environment::current().screenSize();
    return size.width > size.height;
}

void FilterViewController::setColorsForFilter(const std::vector<std::string>& colors)
{
    FilterRules::Config config;
    // Sharing is on only when both the controller's flag and the user's setting are on; without a
    // settings model, sharing and both note kinds are off.
    bool settingsSharing = userSettingsModel && userSettingsModel->isSharingEnabled();
    config.sharingOn = isSharingEnabled && settingsSharing;
    config.stickyNotesMode = isStickyNotesEnabled;
    config.stickyNotesEnabled = userSettingsModel && userSettingsModel->isStickyNotesEnabled();
    config.contextualNotesEnabled = userSettingsModel && userSettingsModel->isContextualNoteEnabled();
    config.allTitle = LocalizationHelper::localizedStringWithKey("Filter_All");
    config.notesTitle = LocalizationHelper::localizedStringWithKey("NOTES_KEY");
    config.contextualTitle = LocalizationHelper::localizedStringWithKey("Contextual_notes");
    // Without a theme the text and share colours keep the config's defaults.
    if (themeVO) {
        config.textColor = hexOf(themeVO->filterPopUp_text_color());
        config.shareColor = hexOf(themeVO->filterPopUp_check_color());
    }
    // Any earlier rules are replaced. Their arrays are prepared in viewDidLoad, so only when
    // loadViewIfNeeded loads the view here for the first time.
    m_rules = std::make_unique<FilterRules>(std::move(config));
    m_rules->setColorsForFilter(colors);
    loadViewIfNeeded();
    view()->layoutIfNeeded();
}

void FilterViewController::viewDidLoad()
{
    auto root = view();
    m_transaparentBackgroundView = ui::View::create();
    root->addSubview(m_transaparentBackgroundView);
    m_cardGround = ui::View::create();
    m_viewContainer = ui::View::create();
    // A tablet puts the card straight on the root view. A phone puts it on a ground view, which
    // placeCardByConstraints recognises by its having a superview.
    if (isIpad()) {
        root->addSubview(m_viewContainer);
    } else {
        root->addSubview(m_cardGround);
        m_cardGround->addSubview(m_viewContainer);
    }
    m_filterByLabel = ui::Label::create();
    m_viewContainer->addSubview(m_filterByLabel);
    m_collectionContainerView = ui::View::create();
    m_viewContainer->addSubview(m_collectionContainerView);
    // Rows a third of the width wide sit three to a line: no space between them.
    auto grid = ui::CollectionViewFlowLayout::create();
    grid->setMinimumInteritemSpacing(0);
    grid->setMinimumLineSpacing(0);
    m_collectionView = ui::CollectionView::create({}, grid);
    m_collectionContainerView->addSubview(m_collectionView);
    m_collectionView->registerCellClass(FilterCollectionCell::reuseIdentifier,
        [](const std::string& id) { return FilterCollectionCell::create(id); });
    // Data source and delegate are held weakly, so the collection view does not keep the
    // controller alive.
    m_collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self()));
    m_collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self()));
    m_applyButton = ui::Button::create();
    m_viewContainer->addSubview(m_applyButton);
    // All the parts are in the hierarchy by now, which the constraints between them require.
    placeCardByConstraints();
    std::weak_ptr<FilterViewController> weak = self();
    m_applyButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto filter = weak.lock())
            filter->applyButtonAction();
    });
    updateView();
    if (m_rules)
        m_rules->initiliseArrays();
    reloadCollectionView();
    // The tap lands on the whole root view; shouldReceiveTouch lets it through only beside the
    // card.
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto filter = weak.lock())
            filter->singleTapOnFilter();
    });
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    root->addGestureRecognizer(tap);
    m_filterByLabel->setAccessibilityIdentifier(FILTER_TITLE_LABEL);
    m_applyButton->setAccessibilityIdentifier(FILTER_APPLY_BUTTON);
}

void FilterViewController::updateView()
{
    bool pad = isIpad();
    // With no theme, a default LXMVThemeVO supplies every colour.
    auto theme = themeVO ? themeVO : std::make_shared<LXMVThemeVO>();
    auto border = mydata::colour(theme->filterPopUp_border_color());
    auto background = theme->filterPopUp_background();
    auto action = mydata::colour(theme->filterPopUp_action_text_color());
    if (pad) {
        m_viewContainer->layer()->setCornerRadius(12);
        m_viewContainer->setBackgroundColor(background);
        m_viewContainer->layer()->setShadowOffset({ 3, 3 });
        m_viewContainer->layer()->setShadowOpacity(0.7);
        m_viewContainer->layer()->setBorderWidth(1);
        m_viewContainer->layer()->setBorderColor(border);
        m_collectionContainerView->setBackgroundColor(ui::Color::clear());
        // On a tablet Apply is a filled button in the action colour with its title in the
        // background colour, whether enabled or not; enableApplyButton fades its fill instead.
        m_applyButton->layer()->setCornerRadius(2);
        m_applyButton->setBackgroundColor(action);
        m_applyButton->setTitleColor(mydata::colour(background), ui::ControlState::Normal);
        m_applyButton->setTitleColor(mydata::colour(background), ui::ControlState::Disabled);
    } else {
        m_viewContainer->setBackgroundColor(ui::Color::clear());
        // A phone's card has no panel of its own: its heading and Apply stand on a ground of
        // the card's colour, whole, so none of My Data's rows runs faintly under them. Around
        // it My Data stays in sight, dimmed, which tells that a tap beside the card leaves it.
        m_cardGround->setBackgroundColor(mydata::colour(background));
        m_cardGround->layer()->setCornerRadius(12);
        m_transaparentBackgroundView->setBackgroundColor(ui::Color::black().withAlpha(0.4));
        m_collectionContainerView->layer()->setBorderWidth(1);
        m_collectionContainerView->layer()->setBorderColor(border);
        m_collectionContainerView->layer()->setCornerRadius(10);
        m_collectionContainerView->setClipsToBounds(true);
        m_collectionContainerView->setBackgroundColor(background);
        m_applyButton->layer()->setBorderWidth(1);
        m_applyButton->layer()->setBorderColor(border);
        m_applyButton->setClipsToBounds(true);
        m_applyButton->layer()->setCornerRadius(10);
        m_applyButton->setBackgroundColor(background);
        m_applyButton->setTitleColor(action, ui::ControlState::Normal);
        // On a phone Apply keeps the card's background, and a disabled title fades by the theme's
        // disabled opacity.
        m_applyButton->setTitleColor(
            action.withAlpha(theme->mydata_disabled_icon_opacity()), ui::ControlState::Disabled);
    }
    m_applyButton->setTitle(LocalizationHelper::localizedStringWithKey("APPLY"));
    m_applyButton->setFont(getCustomFont(17).value_or(ui::Font::systemFont(17)));
    // The heading has room for two lines, 50 high, and may shrink to half its font size before it
    // is cut.
    m_filterByLabel->setFont(getCustomFont(pad ? 22 : 18).value_or(ui::Font::systemFont(pad ? 22 : 18)));
    m_filterByLabel->setAdjustsFontSizeToFitWidth(true);
    m_filterByLabel->setMinimumScaleFactor(0.5);
    m_filterByLabel->setNumberOfLines(2);
    m_filterByLabel->setTextColor(action);
}

void FilterViewController::setHeading(const std::string& key)
{
    // Does nothing until viewDidLoad has made the label.
    if (m_filterByLabel)
        m_filterByLabel->setText(LocalizationHelper::localizedStringWithKey(key));
}

double FilterViewController::popoverHeight() const
{
    // Zero without rules; otherwise filterPopoverHeight works the height out from the device, the
    // orientation and the rules' current rows and sections.
    if (!m_rules)
        return 0;
    FilterHeightInput input;
    input.pad = isIpad();
    input.landscape = landscape();
    input.stickyNotesMode = m_rules->config().stickyNotesMode;
    input.highlightList = m_rules->isHighlightFilter();
    input.bothNoteKinds = m_rules->config().stickyNotesEnabled && m_rules->config().contextualNotesEnabled;
    input.rowCount = m_rules->shownRows().size();
    input.notesSectionCount = m_rules->subSectionNotesArray().size();
    input.sectionOpen = m_rules->openSection() != nullptr;
    return filterPopoverHeight(input);
}

void FilterViewController::writeHeight()
{
    // The constraint exists only once placeCardByConstraints has run.
    if (!m_heightConstraintOfView)
        return;
    m_heightConstraintOfView->setConstant(popoverHeight());
}

void FilterViewController::setIsHighlightFilter(bool highlights)
{
    if (!m_rules)
        return;
    m_rules->setIsHighlightFilter(highlights);
    // The heading follows the list: the highlights key, or the key the rules choose for notes.
    setHeading(highlights ? "Highlights_filter_by" : m_rules->notesHeadingKey());
    writeHeight();
    // In sticky-notes mode the new height is laid out at once, once the view has loaded.
    if (m_rules->config().stickyNotesMode && m_viewContainer)
        view()->layoutIfNeeded();
    reloadCollectionView();
}

void FilterViewController::viewWillAppear(bool)
{
    if (!m_rules)
        return;
    reloadCollectionView();
    // The snapshot is taken each time the card appears, so a tap beside it undoes only the changes
    // made while it has been up.
    m_rules->takeSnapshot();
    setHeading(m_rules->isHighlightFilter() ? "Highlights_filter_by" : m_rules->notesHeadingKey());
    writeHeight();
}

void FilterViewController::viewDidAppear(bool)
{
    view()->layoutIfNeeded();
    // Apply starts disabled each time; only a tap on a check box can enable it, through
    // updateApplyButtonStatus.
    enableApplyButton(false);
}

void FilterViewController::placeCardByConstraints()
{
    auto root = view();
    for (const std::shared_ptr<ui::View>& part : std::vector<std::shared_ptr<ui::View>> { m_transaparentBackgroundView,
             m_cardGround, m_viewContainer, m_filterByLabel, m_collectionContainerView, m_collectionView, m_applyButton })
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The height starts at zero and is set by writeHeight from popoverHeight.
    m_heightConstraintOfView = m_viewContainer->heightAnchor().constraintEqualToConstant(0);
    // The card stands in the middle of the screen, its ground 15 points clear of the screen's
    // sides at least; a tablet's card is 540 wide where the screen has room, a phone's as wide
    // as the screen lets it. A phone's ground reaches 10 points round the card, a tablet's
    // card is its own panel.
    const double ground = isIpad() ? 0 : 10;
    // Room kept at the sides: 30 points on a tablet, 2 × (15 + 10) = 50 on a phone. On a 390-point
    // phone the card is 340 wide and its ground 360; on a 500-point tablet window the card shrinks
    // from 540 to 470.
    const double clear = 2 * (15 + ground);
    auto width = isIpad() ? m_viewContainer->widthAnchor().constraintEqualToConstant(540)
                          : m_viewContainer->widthAnchor().constraintEqualTo(root->widthAnchor(), -clear);
    // A lower priority lets the required limit below, width less clear, win when the screen is
    // narrow.
    width->setPriority(ui::LayoutPriority::defaultHigh);
    ui::Constraint::activate(edgesOn(*m_transaparentBackgroundView, *root));
    ui::Constraint::activate(edgesOn(*m_collectionView, *m_collectionContainerView));
    // The ground exists only on a phone: the negative constants place it 10 points outside the
    // card on every side.
    if (m_cardGround->superview()) {
        ui::Constraint::activate({
            m_cardGround->topAnchor().constraintEqualTo(m_viewContainer->topAnchor(), -ground),
            m_cardGround->leadingAnchor().constraintEqualTo(m_viewContainer->leadingAnchor(), -ground),
            m_viewContainer->trailingAnchor().constraintEqualTo(m_cardGround->trailingAnchor(), -ground),
            m_viewContainer->bottomAnchor().constraintEqualTo(m_cardGround->bottomAnchor(), -ground),
        });
    }
    // Vertically: 10 + 50 heading + 10 + rows + 17 + 44 Apply + 16, so the rows get the card's
    // height less 147; a 400-point card leaves them 253.
    ui::Constraint::activate({
        m_heightConstraintOfView,
        width,
        m_viewContainer->widthAnchor().constraintLessThanOrEqualTo(root->widthAnchor(), -clear),
        m_viewContainer->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        m_viewContainer->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        // The heading's two lines, the rows below it and Apply at the bottom; the rows take
        // what the height leaves.
        m_filterByLabel->topAnchor().constraintEqualTo(m_viewContainer->topAnchor(), 10),
        m_filterByLabel->leadingAnchor().constraintEqualTo(m_viewContainer->leadingAnchor(), 15),
        m_viewContainer->trailingAnchor().constraintEqualTo(m_filterByLabel->trailingAnchor(), 15),
        m_filterByLabel->heightAnchor().constraintEqualToConstant(50),
        m_collectionContainerView->topAnchor().constraintEqualTo(m_filterByLabel->bottomAnchor(), 10),
        m_collectionContainerView->leadingAnchor().constraintEqualTo(m_viewContainer->leadingAnchor()),
        m_viewContainer->trailingAnchor().constraintEqualTo(m_collectionContainerView->trailingAnchor()),
        m_applyButton->topAnchor().constraintEqualTo(m_collectionContainerView->bottomAnchor(), 17),
        m_applyButton->leadingAnchor().constraintEqualTo(m_viewContainer->leadingAnchor(), 15),
        m_viewContainer->trailingAnchor().constraintEqualTo(m_applyButton->trailingAnchor(), 15),
        m_applyButton->heightAnchor().constraintEqualToConstant(44),
        m_viewContainer->bottomAnchor().constraintEqualTo(m_applyButton->bottomAnchor(), 16),
    });
}

void FilterViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // Acts only for the notes list in sticky-notes mode with no section open, and only once both
    // the rules and the height constraint exist.
    if (!m_rules || !m_heightConstraintOfView || !m_rules->config().stickyNotesMode || m_rules->isHighlightFilter()
        || m_rules->openSection())
        return;
    // The notes list with every section closed: the closed height again (a turn of a phone
    // changes it); with both kinds a phone also names both in its heading.
    const auto& config = m_rules->config();
    bool bothKinds = config.stickyNotesEnabled && config.contextualNotesEnabled;
    // A tablet with both note kinds keeps its height and heading as they are.
    if (bothKinds && isIpad())
        return;
    writeHeight();
    // The heading is rewritten on every layout pass that gets this far.
    if (bothKinds)
        setHeading("FILTER_BY");
    // A changed height is laid out by the next round of this pass.
}

void FilterViewController::viewWillTransitionToSize(
    const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    // A tablet's card does not follow the screen's turn; a phone's height and row sizes depend on
    // landscape(), so both are worked out again.
    if (isIpad())
        return;
    writeHeight();
    reloadCollectionView();
}

ui::InterfaceOrientationMask FilterViewController::supportedInterfaceOrientations() const
{
    return mydata::orientationMaskForBookOrientationMode(bookOrientationMode);
}

void FilterViewController::reloadCollectionView()
{
    std::weak_ptr<FilterViewController> weak = self();
    // The reload runs on a later turn of the main run loop, after the current call has returned;
    // for a tap, that is after the cell's handler has finished. A controller released by then is
    // skipped.
    base::RunLoop::main().post([weak] {
        if (auto filter = weak.lock(); filter && filter->m_collectionView)
            filter->m_collectionView->reloadData();
    });
}

void FilterViewController::updateApplyButtonStatus()
{
    if (m_rules)
        enableApplyButton(m_rules->isApplyEnabled());
}

void FilterViewController::enableApplyButton(bool enabled)
{
    // Does nothing before the view loads.
    if (!m_applyButton)
        return;
    m_applyButton->setEnabled(enabled);
    auto theme = themeVO ? themeVO : std::make_shared<LXMVThemeVO>();
    // A tablet's fill fades with the disabled opacity; a phone's fill stays the card's background,
    // and only its title fades, through the Disabled state set in updateView.
    if (isIpad()) {
        auto action = mydata::colour(theme->filterPopUp_action_text_color());
        m_applyButton->setBackgroundColor(
            enabled ? action : action.withAlpha(theme->mydata_disabled_icon_opacity()));
    } else {
        m_applyButton->setBackgroundColor(theme->filterPopUp_background());
    }
}

void FilterViewController::checkBoxTapped(const std::shared_ptr<FilterDataObject>& row)
{
    if (!m_rules || !row)
        return;
    // The rules apply the tap to the rows, whose selection then decides whether Apply is enabled.
    m_rules->checkBoxTapped(*row);
    updateApplyButtonStatus();
    reloadCollectionView();
}

void FilterViewController::drowpDownBtnAction(const std::shared_ptr<FilterDataObject>& row)
{
    if (!m_rules || !row)
        return;
    // Opening or closing a section may give a new heading; the new height is then animated over
    // 0.4 seconds.
    if (auto heading = m_rules->drowpDownBtnAction(*row))
        setHeading(*heading);
    writeHeight();
    auto root = view();
    ui::View::animate(0.4, [root] {
        root->setNeedsLayout();
        root->layoutIfNeeded();
    });
    reloadCollectionView();
}

void FilterViewController::applyButtonAction()
{
    // The choice is passed on only while Apply is enabled and the rules exist; the pop-over is
    // dismissed either way.
    if (m_rules && m_applyButton && m_applyButton->isEnabled()) {
        if (m_rules->isHighlightFilter()) {
            auto choice = m_rules->highlightsChoice();
            if (filterHighlightsAction)
                filterHighlightsAction(choice.colors, choice.all, choice.shared);
        } else {
            auto choice = m_rules->notesChoice();
            if (filterNotesAction)
                filterNotesAction(choice.stickyColors, choice.contextualColors, choice.all,
                    choice.stickyShared, choice.contextualShared);
        }
    }
    dismissViewControllerAnimated(true);
}

void FilterViewController::singleTapOnFilter()
{
    // Undoes every tick made since the card appeared, then tells the owner before dismissing.
    if (m_rules)
        m_rules->restoreSnapshot();
    if (dissmisFilterController)
        dissmisFilterController();
    dismissViewControllerAnimated(true);
}

bool FilterViewController::shouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::View* touchedView)
{
    // Only tap recognisers are filtered; other gestures always get the touch.
    if (!dynamic_cast<ui::TapGestureRecognizer*>(&recognizer))
        return true;
    // The touch must land on the root view itself or on the dimmed backdrop, so taps on the card
    // and its rows do not close it.
    return touchedView && (touchedView == viewIfLoaded().get() || touchedView == m_transaparentBackgroundView.get());
}

int FilterViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    return m_rules ? static_cast<int>(m_rules->shownRows().size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> FilterViewController::cellForItemAtIndexPath(
    ui::CollectionView& collection, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<FilterCollectionCell>(
        collection.dequeueReusableCellWithReuseIdentifier(FilterCollectionCell::reuseIdentifier, indexPath));
    // A cell of another class from the queue is replaced with a fresh FilterCollectionCell.
    if (!cell)
        cell = FilterCollectionCell::create();
    const auto& rows = m_rules->shownRows();
    int item = indexPath.item();
    // An index past the rows returns the cell unfilled.
    if (item < 0 || static_cast<size_t>(item) >= rows.size())
        return cell;
    const auto& row = rows[static_cast<size_t>(item)];
    auto theme = themeVO ? themeVO : std::make_shared<LXMVThemeVO>();
    double width = m_collectionView->bounds().width();
    bool colourRow = row->filterType == FilterTypeColor;
    bool rtl = isRTL();
    // Column 0 aligns left and column 2 right (swapped in a right-to-left interface); column 1 is
    // centred. Item 5 is column 2, so it aligns right in a left-to-right interface.
    auto alignmentFor = [rtl](size_t column) {
        if (column == 1)
            return ui::ContentHorizontalAlignment::Center;
        bool left = (column == 0) != rtl;
        return left ? ui::ContentHorizontalAlignment::Left : ui::ContentHorizontalAlignment::Right;
    };
    cell->contentView()->setBackgroundColor(theme->filterPopUp_background());
    // The box colours are set before setDataForCell, which draws the title from them.
    cell->checkBoxIconColor = theme->filterPopUp_all_box_border_color();
    // The default title width is a third of the row less 30: 90 points in a 360-point collection.
    cell->widthConstraintOfTitleBtn()->setConstant(width / 3 - 30);
    // Each row's parts are named by its index; the title button and the arrow are named
    // again once their accessibility entries are set, which name them after the entry.
    auto nameParts = [&cell, item] {
        const long index = static_cast<long>(item);
        cell->setAccessibilityIdentifier(base::format("filterCell%ld", index));
        cell->titleButton()->setAccessibilityIdentifier(base::format("filterCellTitleButton%ld", index));
        cell->checkBoxLbl()->setAccessibilityIdentifier(base::format("filterCellCheckBox%ld", index));
        cell->dropDownButton()->setAccessibilityIdentifier(base::format("filterCellDropDown%ld", index));
    };
    nameParts();
    std::weak_ptr<FilterViewController> weak = self();
    // The highlights list is a grid of three columns with no separators, aligned by column.
    if (m_rules->isHighlightFilter()) {
        cell->seperatorView()->setBackgroundColor(ui::Color::clear());
        if (colourRow)
            cell->checkBoxIconColor = theme->filterPopUp_color_box_border_color();
        cell->titleButton()->setContentHorizontalAlignment(alignmentFor(static_cast<size_t>(item) % 3));
    } else {
        // The All row and the colour rows have no separator; text rows show the divider colour.
        bool plain = row->filterType == FilterTypeAll || colourRow;
        cell->seperatorView()->setBackgroundColor(
            plain ? ui::Color::clear() : mydata::colour(theme->toc_divider_color()));
        cell->dropDownButton()->setTitleColor(
            mydata::colour(theme->filterPopUp_arrow_color()), ui::ControlState::Normal);
        cell->dropDownButton()->setTitleColor(
            mydata::colour(theme->filterPopUp_arrow_color()), ui::ControlState::Selected);
        cell->titleButton()->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Leading);
        if (!colourRow) {
            // A text row's title spans the whole width less 50 points.
            cell->widthConstraintOfTitleBtn()->setConstant(width - 50);
        } else {
            cell->checkBoxIconColor = theme->filterPopUp_color_box_border_color();
            const auto& notes = m_rules->subSectionNotesArray();
            const auto& contextual = m_rules->subSectionContextualArray();
            // A colour row's column comes from its place in its own list: noteDataArray outside
            // sticky-notes mode, else the sticky-notes section if the row is in it, else the
            // contextual one. A row found in none takes column 0.
            const FilterRows& positions = !m_rules->config().stickyNotesMode ? m_rules->noteDataArray()
                : std::find(notes.begin(), notes.end(), row) != notes.end()  ? notes
                                                                             : contextual;
            auto found = std::find(positions.begin(), positions.end(), row);
            size_t position = found == positions.end() ? 0 : static_cast<size_t>(found - positions.begin());
            cell->titleButton()->setContentHorizontalAlignment(alignmentFor(position % 3));
        }
        // The arrow's handler is set only for the notes list.
        cell->dropDownAction = [weak](const std::shared_ptr<FilterDataObject>& tapped) {
            if (auto filter = weak.lock())
                filter->drowpDownBtnAction(tapped);
        };
    }
    // The row is filled after the widths and colours it draws with are set.
    cell->setDataForCell(row);
    addAccessibilityForTitleButton(*cell->titleButton(), indexPath);
    nameParts();
    // Captured weakly, so the cell does not keep the controller alive.
    cell->checkBoxAction = [weak](const std::shared_ptr<FilterDataObject>& tapped) {
        if (auto filter = weak.lock())
            filter->checkBoxTapped(tapped);
    };
    cell->setNeedsLayout();
    return cell;
}

void FilterViewController::addAccessibilityForTitleButton(ui::Button& button, const ui::IndexPath& indexPath)
{
    const auto& rows = m_rules->shownRows();
    auto item = static_cast<size_t>(indexPath.item());
    // An index past the rows leaves the button as it is.
    if (item >= rows.size())
        return;
    auto entry = filterTitleAccessibility(
        rows[item]->titleTextStr, m_rules->isHighlightFilter(), static_cast<long>(indexPath.item()));
    AccessibilityHelper::setAccessibilityForElementID(button, entry.elementID, "ReaderLectoroAccessibility", entry.argument);
}

std::optional<ui::Size> FilterViewController::sizeForItemAtIndexPath(
    ui::CollectionView& collection, ui::CollectionViewLayout&, const ui::IndexPath& indexPath)
{
    double width = collection.bounds().width();
    // Without sticky-notes mode, and in the highlights list, every row is a third of the width and
    // 52 high.
    if (!m_rules || m_rules->isHighlightFilter() || !m_rules->config().stickyNotesMode)
        return ui::Size { width / 3, 52 };
    bool pad = isIpad();
    // In sticky-notes mode a text row fills the line: 60 high on a tablet, 37 in phone landscape,
    // 50 in phone portrait.
    double lineHeight = pad ? 60 : (landscape() ? 37 : 50);
    const auto& rows = m_rules->shownRows();
    auto item = static_cast<size_t>(indexPath.item());
    if (item >= rows.size() || rows[item]->filterType != FilterTypeColor)
        return ui::Size { width, lineHeight };
    double colourHeight = pad ? 58 : (landscape() ? 37 : 50);
    auto open = m_rules->openSection();
    // A colour row's place is looked up in the open section if it is the notes section, else in
    // the contextual one.
    const auto& section = open && open->filterType == FilterTypeNotes ? m_rules->subSectionNotesArray()
                                                                      : m_rules->subSectionContextualArray();
    auto found = std::find(section.begin(), section.end(), rows[item]);
    if (found != section.end()) {
        // With 5 colours, lines hold 3 and 2: in a 360-point collection the fifth is 240 wide
        // beside the fourth's 120; with 2 colours the second takes 240.
        auto position = static_cast<size_t>(found - section.begin());
        // The last row of a line left with one row fills the rest of its line.
        if ((position == 4 && section.size() == 5) || (position == 1 && section.size() == 2))
            return ui::Size { width - width / 3, colourHeight };
    }
    return ui::Size { width / 3, colourHeight };
}

std::optional<ui::EdgeInsets> FilterViewController::insetForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int)
{
    bool highlights = !m_rules || m_rules->isHighlightFilter();
    // 6 points below the rows in the highlights list, or when there are no rules; 4 below the
    // notes list.
    return ui::EdgeInsets { 0, 0, highlights ? 6.0 : 4.0, 0 };
}

} // namespace lectoro
