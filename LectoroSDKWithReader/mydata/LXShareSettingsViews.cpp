// The share-settings dialog's views: how they are built and held by their constraints, their
// fonts and colours, and the set-up by kind. Rows above the list keep a height constraint each
// (0 for a row the kind does not show), so the list always starts under the last row shown.

#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "LectoroSDKWithReader/mydata/ShareSettingsStyle.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace lectoro {

namespace {

// The bar is 60 high: each button sits 12 below its top and is 36 high, so 12 + 36 leaves 12 free
// at the bottom.
constexpr double shareBarHeight = 60;
// Side inset for the text rows, the notice, the "Share" label's leading edge and the receive box's
// trailing edge.
constexpr double shareRowInset = 16;
// The class row's height when shown. updateViewForNoteShare sets the row's constraint to 0 for the
// note kind and back to this for the class kind.
constexpr double shareClassRowHeight = 40;
// The arrow's width while it shows. updateView sets it to 0 for a single class, so the name button
// then reaches the row's trailing end.
constexpr double shareDropDownWidth = 40;
// The all-selection row's height. The boxes are centred in it, so a 30-high box leaves (44 - 30) /
// 2 = 7 above and below.
constexpr double shareAllRowHeight = 44;
constexpr double shareAllBoxSize = 30;
// The card's size when it stands centred on a tablet. These constraints yield to the screen's
// limits because their priority is set to 999.
constexpr double shareCardWidth = 540;
constexpr double shareCardHeight = 620;
// The back arrow's width beside the title. On a tablet card it shrinks to the tablet width below
// and the arrow is hidden.
constexpr double shareBackWidth = 32;
// The title keeps clear of the back arrow's room at both ends, so it stays centred.
constexpr double shareTitleInset = 44;
constexpr double shareTabletBackWidth = 16;
// The note's height is capped here; taller text scrolls inside the view.
constexpr double shareNoteMaxHeight = 50;
// Limits for a passage with text: a fitted height of 30 becomes 45, and one of 100 becomes 68.
constexpr double sharePassageMinHeight = 45;
constexpr double sharePassageMaxHeight = 68;

// Adds the children to the parent in list order.
void addSubviews(
    const std::shared_ptr<ui::View>& parent, std::initializer_list<std::shared_ptr<ui::View>> children)
{
    for (const auto& child : children)
        parent->addSubview(child);
}

// Skips a missing constraint and writes only a new value, so repeated fitting passes leave
// unchanged constraints alone.
void setConstantIfChanged(const ui::ConstraintPtr& constraint, double value)
{
    if (constraint && constraint->constant() != value)
        constraint->setConstant(value);
}

} // namespace

// MARK: - Building

void LXShareSettingsController::buildViews()
{
    // The card holds every other view. It is placed against this root view, centred on a tablet
    // dialog and edge to edge otherwise.
    auto root = view();
    m_containerView = ui::View::create();
    root->addSubview(m_containerView);

    // The header's first subview must be the strip. placeViewsByConstraints and
    // updateViewForNoteShare find it as subviews().front(), so it is added before the arrow and
    // the title.
    m_headerView = ui::View::create();
    // The strip's plain background over the note's colour.
    m_headerView->addSubview(ui::View::create());
    m_backBtn = ui::Button::create();
    m_backBtn->setTitle(std::string(ICON_BACK));
    m_headerTitleBtn = ui::Button::create();
    addSubviews(m_headerView, { m_backBtn, m_headerTitleBtn });

    // The passage's text view sits inside its own holder. The note is placed under the holder, and
    // the holder takes its height from the text view's height constraint.
    m_selectedTextContainerView = ui::View::create();
    m_selectedTextTextView = ui::TextView::create();
    // The passage and the note are shown for reading only.
    m_selectedTextTextView->setEditable(false);
    m_selectedTextContainerView->addSubview(m_selectedTextTextView);
    m_noteTextView = ui::TextView::create();
    m_noteTextView->setEditable(false);
    // The label stays hidden, and placeViewsByConstraints gives it a height of 0, so it never
    // takes room in the column.
    m_settingsLabel = ui::Label::create();
    m_settingsLabel->setHidden(true);

    m_classListHolderView = ui::View::create();
    m_classContainerView = ui::View::create();
    m_classNameButton = ui::Button::create();
    // Both picker buttons call classListButtonTapped with the tapped button itself, and the tag is
    // what tells the two apart.
    m_classNameButton->setTag(classTitleTag);
    m_dropDownButton = ui::Button::create();
    m_dropDownButton->setTag(classIconTag);
    m_dropDownButton->setTitle(std::string(ICON_DOWNARROW));
    // The outline around the class row only draws a border; the name and the arrow take
    // the taps.
    m_pickerOutline = ui::View::create();
    m_pickerOutline->setTag(pickerOutlineTag);
    m_pickerOutline->setUserInteractionEnabled(false);
    addSubviews(m_classContainerView, { m_pickerOutline, m_classNameButton, m_dropDownButton });
    m_classListHolderView->addSubview(m_classContainerView);

    m_allSelectionHolderView = ui::View::create();
    m_topShareLabel = ui::Label::create();
    m_shareAllButton = ui::Button::create();
    // "Receive" fills the room between the two boxes, smaller where it needs more.
    m_receiveLabel = ui::Label::create();
    m_receiveLabel->setTextAlignment(ui::TextAlignment::Center);
    m_receiveLabel->setAdjustsFontSizeToFitWidth(true);
    // With a scale factor of 0.5, a 16-point label may shrink to 8 points before its text is cut.
    m_receiveLabel->setMinimumScaleFactor(0.5);
    m_receiveAllButton = ui::Button::create();
    addSubviews(
        m_allSelectionHolderView, { m_topShareLabel, m_shareAllButton, m_receiveLabel, m_receiveAllButton });

    m_table = ui::TableView::create();
    // List rows use the same height as the header.
    m_table->setRowHeight(shareHeaderHeight);
    m_noDataLabel = ui::Label::create();
    // The notice may wrap over several lines. It stays hidden until updateView finds no class.
    m_noDataLabel->setNumberOfLines(0);
    m_noDataLabel->setHidden(true);

    m_bottomBarView = ui::View::create();
    m_cancelButton = ui::Button::create();
    m_doneButton = ui::Button::create();
    addSubviews(m_bottomBarView, { m_cancelButton, m_doneButton });
    // The column's views are added before any constraint is made, since constraints tie each of
    // them to the card or to a neighbour.
    addSubviews(m_containerView,
        { m_headerView, m_selectedTextContainerView, m_noteTextView, m_settingsLabel, m_classListHolderView,
            m_allSelectionHolderView, m_table, m_noDataLabel, m_bottomBarView });
    // Called only after every view exists and is in place, since it constrains all of them and
    // reads the strip from the header's subviews.
    placeViewsByConstraints();

    // The buttons' closures hold the dialog weakly. The dialog owns the buttons, so a strong
    // capture would keep both alive, and a tap after the dialog is gone does nothing.
    std::weak_ptr<LXShareSettingsController> weak = self();
    // Registers a member action for a button's TouchUpInside and calls it through the locked
    // pointer.
    auto on = [weak](const std::shared_ptr<ui::Button>& button, void (LXShareSettingsController::*action)()) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto dialog = weak.lock())
                (dialog.get()->*action)();
        });
    };
    on(m_doneButton, &LXShareSettingsController::doneButtonTapped);
    on(m_cancelButton, &LXShareSettingsController::cancelButtonTapped);
    // The back arrow cancels, just as the Cancel button does.
    on(m_backBtn, &LXShareSettingsController::cancelButtonTapped);
    on(m_shareAllButton, &LXShareSettingsController::shareAllButtonTapped);
    on(m_receiveAllButton, &LXShareSettingsController::receiveAllButtonTapped);
    // Both picker buttons lead to the same handler. The cast to ui::Button holds because only
    // these two buttons are registered here.
    for (const auto& picker : { m_classNameButton, m_dropDownButton }) {
        picker->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
            if (auto dialog = weak.lock())
                dialog->classListButtonTapped(static_cast<ui::Button&>(control));
        });
    }
}

// The card: a tablet dialog of its own (class settings, or a note's from My Data) stands
// centred at its own size, never larger than the screen; otherwise it fills the dialog's view
// (the phone's panel, or the note editor's card that holds it). Inside, top to bottom: the
// header, the passage, the note, the class row, the all-selection row, the list (the notice
// in its place) and the button bar.
void LXShareSettingsController::placeViewsByConstraints()
{
    // Every view placed below is listed here, the strip included. A view left out would keep its
    // autoresizing constraints next to these and could conflict with them.
    auto root = view();
    const auto& card = m_containerView;
    const auto& strip = m_headerView->subviews().front();
    for (const auto& each :
        std::initializer_list<std::shared_ptr<ui::View>> { m_containerView, m_headerView, strip, m_backBtn,
            m_headerTitleBtn, m_selectedTextContainerView, m_selectedTextTextView, m_noteTextView,
            m_settingsLabel, m_classListHolderView, m_classContainerView, m_pickerOutline, m_classNameButton,
            m_dropDownButton, m_allSelectionHolderView, m_topShareLabel, m_shareAllButton, m_receiveLabel,
            m_receiveAllButton, m_table, m_noDataLabel, m_bottomBarView, m_cancelButton, m_doneButton })
        each->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Both size constraints are kept as members, but only the tablet branch activates them.
    m_widthConstraintOfContainer = card->widthAnchor().constraintEqualToConstant(shareCardWidth);
    m_heightConstraintOfContainer = card->heightAnchor().constraintEqualToConstant(shareCardHeight);
    std::vector<ui::ConstraintPtr> constraints;
    // The same test as in updateViewForNoteShare, which rounds this card and hides its back arrow.
    if (isIpad() && (m_isFromMydataController || m_settingsType == classSettings)) {
        // A screen smaller than the card gets a card as large as the screen.
        for (const auto& size : { m_widthConstraintOfContainer, m_heightConstraintOfContainer })
            size->setPriority(999);
        constraints = { m_widthConstraintOfContainer, m_heightConstraintOfContainer,
            card->widthAnchor().constraintLessThanOrEqualTo(root->widthAnchor()),
            card->heightAnchor().constraintLessThanOrEqualTo(root->heightAnchor()),
            card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
            card->centerYAnchor().constraintEqualTo(root->centerYAnchor()) };
    } else {
        // Otherwise the card fills the root view on all four sides.
        constraints = { card->topAnchor().constraintEqualTo(root->topAnchor()),
            card->leftAnchor().constraintEqualTo(root->leftAnchor()),
            card->rightAnchor().constraintEqualTo(root->rightAnchor()),
            card->bottomAnchor().constraintEqualTo(root->bottomAnchor()) };
    }
    // The right constraint takes the negative inset, so an inset of 16 puts both edges 16 inside
    // the parent.
    auto pinSides = [&constraints](const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& to,
                        double inset) {
        constraints.push_back(view->leftAnchor().constraintEqualTo(to->leftAnchor(), inset));
        constraints.push_back(view->rightAnchor().constraintEqualTo(to->rightAnchor(), -inset));
    };
    auto pinTopAndBottom
        = [&constraints](const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& to) {
              constraints.push_back(view->topAnchor().constraintEqualTo(to->topAnchor()));
              constraints.push_back(view->bottomAnchor().constraintEqualTo(to->bottomAnchor()));
          };

    // The header: the back arrow at its leading end, the title centred clear of it.
    m_headerViewLeadingConstraint = m_headerView->leftAnchor().constraintEqualTo(card->leftAnchor());
    // Kept as a member so updateViewForNoteShare can narrow the arrow on a tablet card.
    m_backBtnWidthConstraint = m_backBtn->widthAnchor().constraintEqualToConstant(shareBackWidth);
    constraints.insert(constraints.end(),
        { m_headerViewLeadingConstraint, m_headerView->rightAnchor().constraintEqualTo(card->rightAnchor()),
            m_headerView->topAnchor().constraintEqualTo(card->topAnchor()),
            m_headerView->heightAnchor().constraintEqualToConstant(shareHeaderHeight),
            m_backBtnWidthConstraint,
            m_backBtn->leftAnchor().constraintEqualTo(m_headerView->leftAnchor(), 8) });
    pinSides(strip, m_headerView, 0);
    pinSides(m_headerTitleBtn, m_headerView, shareTitleInset);
    // The strip, the arrow and the title all fill the header's height.
    for (const auto& each :
        std::initializer_list<std::shared_ptr<ui::View>> { strip, m_backBtn, m_headerTitleBtn })
        pinTopAndBottom(each, m_headerView);

    // The passage and the note, as high as their text lets them (0 without).
    m_bottomConstraintOfHeaderView
        = m_selectedTextContainerView->topAnchor().constraintEqualTo(m_headerView->bottomAnchor());
    // Both text heights start at 0 and are set only by fitTextHeights.
    m_heightConstraintOfSelectedTextView
        = m_selectedTextTextView->heightAnchor().constraintEqualToConstant(0);
    m_heightConstraintOfNoteText = m_noteTextView->heightAnchor().constraintEqualToConstant(0);
    // The settings label sits at the header's bottom and is 0 high, so it overlaps the passage
    // without moving anything.
    constraints.insert(constraints.end(),
        { m_bottomConstraintOfHeaderView, m_heightConstraintOfSelectedTextView, m_heightConstraintOfNoteText,
            m_noteTextView->topAnchor().constraintEqualTo(m_selectedTextContainerView->bottomAnchor()),
            m_settingsLabel->topAnchor().constraintEqualTo(m_headerView->bottomAnchor()),
            m_settingsLabel->heightAnchor().constraintEqualToConstant(0) });
    pinSides(m_selectedTextContainerView, card, 0);
    // The passage's text view has the same 16 inset as the note, so both wrap at the same width.
    pinSides(m_selectedTextTextView, m_selectedTextContainerView, shareRowInset);
    pinTopAndBottom(m_selectedTextTextView, m_selectedTextContainerView);
    pinSides(m_noteTextView, card, shareRowInset);
    pinSides(m_settingsLabel, card, shareRowInset);

    // The class row: the class's name, then the picker's arrow at the trailing end.
    m_classListHolderViewHeightConstraint
        = m_classListHolderView->heightAnchor().constraintEqualToConstant(shareClassRowHeight);
    m_classListViewLeadingConstraint
        = m_classContainerView->leftAnchor().constraintEqualTo(m_classListHolderView->leftAnchor(), 8);
    // Once the arrow's width is 0, the name button's right edge meets the container's right edge.
    m_widthConstraintOfDropDownButton
        = m_dropDownButton->widthAnchor().constraintEqualToConstant(shareDropDownWidth);
    // The class container sits 8 in from each side of its row, and the name runs from its leading
    // edge to the arrow.
    constraints.insert(constraints.end(),
        { m_classListHolderView->topAnchor().constraintEqualTo(m_noteTextView->bottomAnchor()),
            m_classListHolderViewHeightConstraint, m_classListViewLeadingConstraint,
            m_classContainerView->rightAnchor().constraintEqualTo(m_classListHolderView->rightAnchor(), -8),
            m_widthConstraintOfDropDownButton,
            m_dropDownButton->rightAnchor().constraintEqualTo(m_classContainerView->rightAnchor()),
            m_classNameButton->leftAnchor().constraintEqualTo(m_classContainerView->leftAnchor()),
            m_classNameButton->rightAnchor().constraintEqualTo(m_dropDownButton->leftAnchor()) });
    pinSides(m_classListHolderView, card, 0);
    pinSides(m_pickerOutline, m_classContainerView, 0);
    pinTopAndBottom(m_classContainerView, m_classListHolderView);
    for (const auto& each : std::initializer_list<std::shared_ptr<ui::View>> {
             m_pickerOutline, m_classNameButton, m_dropDownButton })
        pinTopAndBottom(each, m_classContainerView);

    // The all-selection row: "Share", its box, "Receive" between the boxes, the receive box;
    // the boxes stand over the rows' boxes.
    const auto& row = m_allSelectionHolderView;
    m_allSelectionHeightConstraint = row->heightAnchor().constraintEqualToConstant(shareAllRowHeight);
    // Measured from the row's right edge, the receive box spans 46 to 16 and the share box spans
    // 124 to 94. "Receive" therefore runs from 92 to 48, so it is 44 wide.
    constraints.insert(constraints.end(),
        { row->topAnchor().constraintEqualTo(m_classListHolderView->bottomAnchor()),
            m_allSelectionHeightConstraint,
            m_topShareLabel->leftAnchor().constraintEqualTo(row->leftAnchor(), shareRowInset),
            m_topShareLabel->rightAnchor().constraintEqualTo(m_shareAllButton->leftAnchor()),
            m_shareAllButton->rightAnchor().constraintEqualTo(row->rightAnchor(), -94),
            m_receiveLabel->leftAnchor().constraintEqualTo(m_shareAllButton->rightAnchor(), 2),
            m_receiveLabel->rightAnchor().constraintEqualTo(m_receiveAllButton->leftAnchor(), -2),
            m_receiveAllButton->rightAnchor().constraintEqualTo(row->rightAnchor(), -shareRowInset) });
    pinSides(row, card, 0);
    // Each box is 30 by 30 and centred on the row.
    for (const auto& box : { m_shareAllButton, m_receiveAllButton }) {
        constraints.insert(constraints.end(),
            { box->widthAnchor().constraintEqualToConstant(shareAllBoxSize),
                box->heightAnchor().constraintEqualToConstant(shareAllBoxSize),
                box->centerYAnchor().constraintEqualTo(row->centerYAnchor()) });
    }
    pinTopAndBottom(m_topShareLabel, row);
    pinTopAndBottom(m_receiveLabel, row);

    // The list takes the height left above the bar; the notice stands at its top.
    constraints.insert(constraints.end(),
        { m_table->topAnchor().constraintEqualTo(row->bottomAnchor()),
            m_table->bottomAnchor().constraintEqualTo(m_bottomBarView->topAnchor()),
            m_noDataLabel->topAnchor().constraintEqualTo(m_table->topAnchor()),
            m_noDataLabel->heightAnchor().constraintEqualToConstant(shareAllRowHeight) });
    pinSides(m_table, card, 0);
    pinSides(m_noDataLabel, card, shareRowInset);

    // Cancel and Done side by side about the bar's middle, whatever its width.
    constraints.insert(constraints.end(),
        { m_bottomBarView->bottomAnchor().constraintEqualTo(card->bottomAnchor()),
            m_bottomBarView->heightAnchor().constraintEqualToConstant(shareBarHeight),
            m_cancelButton->centerXAnchor().constraintEqualTo(m_bottomBarView->centerXAnchor(), -70),
            m_doneButton->centerXAnchor().constraintEqualTo(m_bottomBarView->centerXAnchor(), 70) });
    pinSides(m_bottomBarView, card, 0);
    for (const auto& button : { m_cancelButton, m_doneButton }) {
        constraints.insert(constraints.end(),
            { button->topAnchor().constraintEqualTo(m_bottomBarView->topAnchor(), 12),
                button->widthAnchor().constraintEqualToConstant(120),
                button->heightAnchor().constraintEqualToConstant(36) });
    }
    // Every constraint is activated in one call after all have been gathered.
    ui::Constraint::activate(constraints);
}

// The row is hidden and its height is zeroed together, so the list moves up by 44 instead of
// leaving an empty band.
void LXShareSettingsController::setAllSelectionShown(bool shown)
{
    m_allSelectionHolderView->setHidden(!shown);
    setConstantIfChanged(m_allSelectionHeightConstraint, shown ? shareAllRowHeight : 0);
}

// Only the note kind gets text heights; any other kind gets 0 for both. Both heights use the note
// view's width, which is the same width the passage wraps at. An empty text gives 0, and a note
// fitting 80 high is capped at 50.
void LXShareSettingsController::fitTextHeights()
{
    double noteHeight = 0;
    double passageHeight = 0;
    if (m_settingsType == noteSettings) {
        // Before the first layout this width may still be 0. viewDidLayoutSubviews fits the
        // heights again once the width is known.
        const double width = m_noteTextView->bounds().size.width;
        if (!m_noteTextView->text().empty())
            noteHeight = std::min(shareNoteMaxHeight, m_noteTextView->sizeThatFits({ width, 0 }).height);
        if (!m_selectedTextTextView->text().empty())
            passageHeight = std::clamp(m_selectedTextTextView->sizeThatFits({ width, 0 }).height,
                sharePassageMinHeight, sharePassageMaxHeight);
    }
    setConstantIfChanged(m_heightConstraintOfNoteText, noteHeight);
    setConstantIfChanged(m_heightConstraintOfSelectedTextView, passageHeight);
}

// Runs on every layout pass; the null check covers a pass before buildViews has made the views.
void LXShareSettingsController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // A new width (a turn, the card given its place) wraps the note and the passage anew.
    if (m_noteTextView)
        fitTextHeights();
}

// During a size change, the dialog is reached weakly and only once its view is loaded.
void LXShareSettingsController::viewWillTransitionToSize(
    const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<LXShareSettingsController> weak = self();
    coordinator.animateAlongside({}, [weak](const ui::TransitionCoordinatorContext&) {
        auto dialog = weak.lock();
        if (!dialog || !dialog->isViewLoaded())
            return;
        // The class kind keeps the header flush with the card's leading edge.
        if (dialog->m_settingsType == classSettings && dialog->m_headerViewLeadingConstraint)
            dialog->m_headerViewLeadingConstraint->setConstant(0);
        dialog->placeOpenPicker();
    });
}

// MARK: - Set-up

void LXShareSettingsController::updateFont()
{
    // Text controls use the light font: 16 for these, 20 for the title and 17 for the note.
    for (const auto& button : { m_cancelButton, m_doneButton, m_classNameButton })
        button->setFont(shareLightFont(16));
    for (const auto& label : { m_noDataLabel, m_receiveLabel, m_topShareLabel })
        label->setFont(shareLightFont(16));
    m_headerTitleBtn->setFont(shareLightFont(20));
    m_noteTextView->setFont(shareLightFont(17));
    // The arrows and the boxes are icon-font glyphs, so they are sized through the icon font.
    m_backBtn->setFont(mydata::iconFont(26));
    m_dropDownButton->setFont(mydata::iconFont(16));
    m_shareAllButton->setFont(mydata::iconFont(shareBoxFontSize()));
    m_receiveAllButton->setFont(mydata::iconFont(shareBoxFontSize()));
}

// The unchecked and checked glyphs are tied to the normal and selected states, so setSelected
// alone switches which one shows.
void LXShareSettingsController::styleBox(ui::Button& box, bool ticked) const
{
    box.setTitle(std::string(ICON_UNCHECKEDBOX), ui::ControlState::Normal);
    box.setTitle(std::string(ICON_CHECKEDBOX), ui::ControlState::Selected);
    box.setSelected(ticked);
}

// Theme colours come through the lambda below; without a theme each one is clear.
void LXShareSettingsController::updateView()
{
    auto colour = [this](ThemeColourGetter getter) {
        return m_theme ? mydata::colour((m_theme.get()->*getter)()) : ui::Color::clear();
    };
    // Done starts untappable and half faded.
    m_doneButton->setUserInteractionEnabled(false);
    m_doneButton->setAlpha(0.5);
    m_table->setBackgroundColor(colour(&LXMVThemeVO::settings_background));
    m_containerView->setBackgroundColor(colour(&LXMVThemeVO::settings_background));
    m_classContainerView->layer()->setBorderWidth(1);
    // Passing the box's own current state only sets the glyphs and keeps the tick as it is.
    styleBox(*m_shareAllButton, m_shareAllButton->isSelected());
    styleBox(*m_receiveAllButton, m_receiveAllButton->isSelected());
    m_dropDownButton->setTitleColor(colour(&LXMVThemeVO::settings_icon_color));
    m_classNameButton->setBackgroundColor(colour(&LXMVThemeVO::settings_background));
    m_classNameButton->setTitleColor(colour(&LXMVThemeVO::settings_text_color));
    m_classNameButton->setTitleColor(colour(&LXMVThemeVO::settings_text_color), ui::ControlState::Selected);
    // In a right-to-left layout the class name and the title align to the right.
    if (ui::Environment::current().isRightToLeft()) {
        m_classNameButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
        m_headerTitleBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    }
    // The set-up depends on the number of classes. Two or more get an outlined picker, and the
    // list and the notice are hidden. One gets a fixed name with no arrow. None gets the notice
    // alone.
    if (m_classes.size() >= 2) {
        for (const auto& outlined : std::initializer_list<std::shared_ptr<ui::View>> {
                 m_dropDownButton, m_classNameButton, m_pickerOutline }) {
            outlined->layer()->setBorderWidth(1);
            // Drawn in the class row's own border colour, not the layer's black.
            outlined->layer()->setBorderColor(colour(&LXMVThemeVO::settings_box_border_color));
        }
        m_noDataLabel->setHidden(true);
        m_table->setHidden(true);
    } else if (m_classes.size() == 1) {
        m_dropDownButton->setUserInteractionEnabled(false);
        m_classNameButton->setUserInteractionEnabled(false);
        m_dropDownButton->setHidden(true);
        // The arrow's width drops to 0, so the name fills the class row.
        m_widthConstraintOfDropDownButton->setConstant(0);
    } else {
        // Without a class there is no one to share with: say so rather than leave the card blank.
        m_noDataLabel->setText(mydata::text("ANNOTATIONS_SHARING_NOT_ALLOWED"));
        m_noDataLabel->setHidden(false);
        // With no class, the all-selection row and the list both go, leaving the notice under the
        // class row.
        setAllSelectionShown(false);
        m_table->setHidden(true);
    }
    // Both buttons get 4-point rounded corners, and only Cancel gets an outline.
    m_cancelButton->layer()->setCornerRadius(4);
    m_doneButton->layer()->setCornerRadius(4);
    m_cancelButton->layer()->setBorderWidth(1);
    auto bar = m_bottomBarView->layer();
    // The bar's shadow falls outside its bounds, so it must not clip them. The offset of -2 casts
    // the shadow upward onto the list.
    bar->setMasksToBounds(false);
    bar->setShadowColor(ui::Color::lightGray());
    bar->setBorderColor(ui::Color::lightGray());
    bar->setShadowOffset({ 0, -2 });
    bar->setShadowOpacity(0.4);
    bar->setBorderWidth(0.4);
    bar->setShadowRadius(1);
}

// Parts shared by both kinds are coloured first, then each kind sets its own texts, rows and
// heights, and the text heights are fitted last.
void LXShareSettingsController::updateViewForNoteShare()
{
    auto colour = [this](ThemeColourGetter getter) {
        return m_theme ? mydata::colour((m_theme.get()->*getter)()) : ui::Color::clear();
    };
    m_headerTitleBtn->setTitleColor(colour(&LXMVThemeVO::settings_header_title_color));
    m_headerTitleBtn->setTitle(mydata::text("SHARE_NOTE"));
    // The strip is reached as the header's first subview, guarded in case the header has none.
    if (!m_headerView->subviews().empty())
        m_headerView->subviews().front()->setBackgroundColor(colour(&LXMVThemeVO::settings_background));
    m_allSelectionHolderView->setBackgroundColor(colour(&LXMVThemeVO::settings_background));
    m_backBtn->setTitleColor(colour(&LXMVThemeVO::settings_header_title_color));
    m_bottomBarView->setBackgroundColor(colour(&LXMVThemeVO::share_shareSettings_bottom_background));
    m_cancelButton->setTitle(mydata::text("CANCEL"));
    m_cancelButton->setTitleColor(colour(&LXMVThemeVO::settings_cancel_button_text_color));
    m_cancelButton->layer()->setBorderColor(colour(&LXMVThemeVO::settings_cancel_button_border_color));
    m_doneButton->setTitle(mydata::text("DONE"));
    m_doneButton->setTitleColor(colour(&LXMVThemeVO::settings_done_button_text_color));
    m_doneButton->setBackgroundColor(colour(&LXMVThemeVO::settings_done_button_background));
    m_selectedTextTextView->setTextColor(colour(&LXMVThemeVO::note_contextualtext_color));
    m_noteTextView->setTextColor(colour(&LXMVThemeVO::note_description_color));
    // Only the boxes' selected-state colour is set here. The class kind also sets their
    // normal-state colour below.
    for (const auto& box : { m_shareAllButton, m_receiveAllButton })
        box->setTitleColor(
            colour(&LXMVThemeVO::share_shareSettings_all_box_border_color), ui::ControlState::Selected);

    if (m_settingsType == noteSettings) {
        m_settingsLabel->setText(mydata::text("SHARE_NOTE"));
        m_topShareLabel->setText(std::string());
        m_topShareLabel->setTextColor(colour(&LXMVThemeVO::share_shareSettings_text_color));
        m_receiveLabel->setTextColor(colour(&LXMVThemeVO::share_shareSettings_text_color));
        // The note comes from m_noteText if set, otherwise from the highlight's note, otherwise it
        // is empty.
        std::string note
            = !m_noteText.empty() ? m_noteText : (m_highlightVO ? m_highlightVO->noteText.str() : "");
        m_noteTextView->setText(note);
        m_noteTextView->setContentInset({});
        m_selectedTextContainerView->setHidden(false);
        m_selectedTextTextView->setContentOffset({ 0, 0 });
        m_selectedTextTextView->setContentInset({});
        std::string passage = m_highlightVO ? m_highlightVO->text.str() : std::string();
        m_selectedTextTextView->setText(passage);
        if (!passage.empty())
            m_selectedTextTextView->setScrollsToTop(true);
        // The header's tint comes from the chosen colour, otherwise from the highlight's
        // background. It changes only when the hex string parses to a colour.
        std::string hex = !m_selectedColor.empty()
            ? m_selectedColor
            : (m_highlightVO ? m_highlightVO->backgroundColor.str() : "");
        if (auto tint = UIColorExpanded::colorWithHexString(hex))
            m_headerView->setBackgroundColor(*tint);
        m_classContainerView->layer()->setBorderColor(
            colour(&LXMVThemeVO::share_shareSettings_box_border_color));
        // The class row is hidden and given a height of 0, and the all-selection row goes too, so
        // the list sits right under the note.
        m_classContainerView->setHidden(true);
        m_classListHolderViewHeightConstraint->setConstant(0);
        setAllSelectionShown(false);
        // A tablet card opened from My Data keeps the header flush with the card.
        if (isIpad() && m_isFromMydataController)
            m_headerViewLeadingConstraint->setConstant(0);
    } else if (m_settingsType == classSettings) {
        m_settingsLabel->setText(mydata::text("SETTINGS"));
        m_headerTitleBtn->setTitle(mydata::text("SETTINGS"));
        m_topShareLabel->setText(mydata::text("SHARE"));
        m_topShareLabel->setTextColor(colour(&LXMVThemeVO::settings_text_color));
        m_receiveLabel->setText(mydata::text("MY_DATA_RECEIVE"));
        m_receiveLabel->setTextColor(colour(&LXMVThemeVO::settings_text_color));
        m_selectedTextContainerView->setHidden(true);
        // Restores the class row's height and inset, which the note kind sets to 0 or leaves
        // alone.
        m_classListHolderViewHeightConstraint->setConstant(shareClassRowHeight);
        m_classListViewLeadingConstraint->setConstant(8);
        m_headerViewLeadingConstraint->setConstant(0);
        m_bottomConstraintOfHeaderView->setConstant(0.4);
        // The boxes' normal-state glyphs take the check colour.
        for (const auto& box : { m_shareAllButton, m_receiveAllButton })
            box->setTitleColor(colour(&LXMVThemeVO::settings_check_color));
        m_classContainerView->layer()->setBorderColor(colour(&LXMVThemeVO::settings_box_border_color));
    }
    // A tablet card standing alone gets rounded, clipped corners and a thin border. Its back arrow
    // narrows to 16 and is hidden.
    if (isIpad() && (m_isFromMydataController || m_settingsType == classSettings)) {
        auto card = m_containerView->layer();
        card->setCornerRadius(18);
        card->setMasksToBounds(true);
        card->setBorderWidth(0.6);
        card->setBorderColor(colour(&LXMVThemeVO::settings_header_title_color));
        m_backBtnWidthConstraint->setConstant(shareTabletBackWidth);
        m_backBtn->setHidden(true);
    }
    // The text heights are fitted after the texts are set, and layout is applied at once so the
    // new heights show.
    fitTextHeights();
    view()->layoutIfNeeded();
}

} // namespace lectoro
