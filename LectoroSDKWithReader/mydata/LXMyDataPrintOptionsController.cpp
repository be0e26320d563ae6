/*
 * The print-options pop-up of My Data: the reader chooses to print both kinds, only highlights or
 * only notes, and a delegate hears the choice once the pop-up has gone. On a tablet it builds a
 * white card centred over a dimmed backdrop, with a three-row table of radio rows and Print and
 * Cancel buttons; otherwise it presents an action sheet with one action per offered kind.
 * hiddenPrintType, read while the view loads, takes one kind out: the card veils that row and the
 * both row and preselects the remaining kind, while the sheet offers only the remaining kind. Both
 * paths end in didTapOnPrintOption, which dismisses and then tells the delegate at most once.
 */
#include "LectoroSDKWithReader/mydata/LXMyDataPrintOptionsController.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/mydata/MyDataStyle.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace lectoro {

namespace {

ui::Font printOptionsFont(double size)
{
    // Uses the custom regular-weight font when one is available, or else the system font of the
    // same size.
    return getCustomFontForWeight(size, ui::FontWeight::Regular).value_or(ui::Font::systemFont(size));
}

// The card's fixed size; constrainCard pins the card to exactly these values, so the title, list
// and buttons must fit inside 280 by 260.
constexpr double printCardWidth = 280;
constexpr double printCardHeight = 260;

} // namespace

// MARK: - Radio mark and row

std::shared_ptr<RadioButton> RadioButton::create(ui::Color colour, double diameter)
{
    std::shared_ptr<RadioButton> button(new RadioButton());
    button->buttonColor = colour;
    button->diameter = diameter;
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->m_outer = ui::ShapeLayer::create();
    button->m_inner = ui::ShapeLayer::create();
    button->layer()->addSublayer(button->m_outer);
    button->layer()->addSublayer(button->m_inner);
    // The layers have no path until redraw runs, so it is called here. Every later change to
    // colour, diameter or isSelected also needs a redraw, as cellForRowAtIndexPath does.
    button->redraw();
    return button;
}

void RadioButton::redraw()
{
    // The outer ring fills the whole diameter and is stroked only, never filled.
    m_outer->setPath(ui::BezierPath::ovalIn({ 0, 0, diameter, diameter }));
    m_outer->setFillColor(ui::Color::clear());
    m_outer->setStrokeColor(buttonColor);
    m_outer->setLineWidth(1);
    // The inner dot is half the diameter and centred; for a diameter of 20 it sits at 5,5 and is
    // 10 across. It is filled with the button colour only while selected.
    m_inner->setPath(ui::BezierPath::ovalIn({ diameter / 4, diameter / 4, diameter / 2, diameter / 2 }));
    m_inner->setFillColor(isSelected ? buttonColor : ui::Color::clear());
    m_inner->setStrokeColor(ui::Color::clear());
    m_inner->setLineWidth(1);
}

std::shared_ptr<PrintTypeCell> PrintTypeCell::create(ui::TableViewCellStyle style, std::string id)
{
    std::shared_ptr<PrintTypeCell> cell(new PrintTypeCell(style, std::move(id)));
    cell->setBackgroundColor(ui::Color::clear());
    const auto& content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());
    cell->m_roundView = RadioButton::create();
    cell->m_typeLabel = ui::Label::create();
    cell->m_typeLabel->setNumberOfLines(0);
    cell->m_typeLabel->setFont(printOptionsFont(14));
    cell->m_typeLabel->setTextColor(ui::Color::black());
    // The veil is added last, so it lies over the radio and the label. It is clear here, and
    // cellForRowAtIndexPath tints it half-white to grey out a disabled row.
    cell->m_disableView = ui::View::create();
    cell->m_disableView->setBackgroundColor(ui::Color::clear());
    content->addSubview(cell->m_roundView);
    content->addSubview(cell->m_typeLabel);
    content->addSubview(cell->m_disableView);
    cell->m_typeLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    cell->m_disableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto& round = cell->m_roundView;
    const auto& label = cell->m_typeLabel;
    const auto& veil = cell->m_disableView;
    // The label is as tall as the radio and is centred on the row, so a row holds one radio-high
    // line of text.
    const double d = round->diameter;
    // The radio's margins and size make the row 48 high.
    ui::Constraint::activate({
        round->topAnchor().constraintEqualTo(content->topAnchor(), 14),
        round->bottomAnchor().constraintEqualTo(content->bottomAnchor(), -14),
        round->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 24),
        round->widthAnchor().constraintEqualToConstant(d),
        round->heightAnchor().constraintEqualToConstant(d),
        label->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        label->leadingAnchor().constraintEqualTo(round->trailingAnchor(), 31),
        label->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        label->heightAnchor().constraintEqualToConstant(d),
        veil->topAnchor().constraintEqualTo(content->topAnchor()),
        veil->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        veil->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        veil->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
    });
    return cell;
}

// MARK: - Pop-up

std::shared_ptr<LXMyDataPrintOptionsController> LXMyDataPrintOptionsController::create()
{
    // Construction goes through a shared_ptr because self() relies on shared_from_this, which
    // needs an owning shared_ptr.
    return std::shared_ptr<LXMyDataPrintOptionsController>(new LXMyDataPrintOptionsController());
}

// All titles are looked up once here. buildActionSheet later tells the kinds apart by comparing
// these strings.
LXMyDataPrintOptionsController::LXMyDataPrintOptionsController()
    : m_highLights(mydata::text("HIGHLIGHTS_KEY"))
    , m_notes(mydata::text("NOTES_KEY"))
    , m_both(mydata::text("BOTH_KEY"))
    , m_cancelButtonTitle(mydata::text("CANCEL"))
    , m_printButtonTitle(mydata::text("PRINT_KEY"))
    , m_myDataTitle(mydata::text("HELP_MY_DATA_BUTTON_TITLE"))
{
}

std::shared_ptr<LXMyDataPrintOptionsController> LXMyDataPrintOptionsController::self()
{
    // The static cast holds only because create is the single way this controller is built.
    return std::static_pointer_cast<LXMyDataPrintOptionsController>(shared_from_this());
}

void LXMyDataPrintOptionsController::viewDidLoad()
{
    // Row order matters: rowEnabled and cellForRowAtIndexPath compare a row's index with the
    // PrintType values, so both, highlights and notes must stay in this order. buildActionSheet
    // replaces this list on a phone.
    m_printTypes = { m_both, m_highLights, m_notes };
    m_popupTitle = m_printButtonTitle + ": " + m_myDataTitle;
    if (isIpad()) {
        buildCard();
        // The root view is a 25% black wash over the screen, and the card stands on top of it.
        view()->setBackgroundColor(ui::Color::black().withAlpha(0.25));
    } else {
        buildActionSheet();
    }
}

void LXMyDataPrintOptionsController::buildCard()
{
    auto root = view();
    // The handlers hold the controller weakly so that the buttons, which the controller owns
    // through its view, do not keep it alive. A tap that arrives after it is gone does nothing.
    std::weak_ptr<LXMyDataPrintOptionsController> weak = self();
    auto on = [weak](const std::shared_ptr<ui::Button>& button,
                  void (LXMyDataPrintOptionsController::*action)()) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto controller = weak.lock())
                (controller.get()->*action)();
        });
    };
    // When no theme was given, a default-constructed theme supplies the colours and fallbacks.
    auto theme = lxthemeVO ? lxthemeVO : std::make_shared<LXMVThemeVO>();
    m_backdrop = ui::Button::create();
    m_backdrop->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_backdrop);
    // The backdrop lies under the card across the whole view, so a tap anywhere outside the card
    // cancels.
    on(m_backdrop, &LXMyDataPrintOptionsController::dismissController);

    m_card = ui::View::create();
    m_card->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_card->setBackgroundColor(ui::Color::white());
    m_card->setClipsToBounds(true);
    m_card->layer()->setCornerRadius(4);
    m_card->layer()->setBorderWidth(1);
    m_card->layer()->setBorderColor(mydata::colour(theme->toc_popup_border()));
    root->addSubview(m_card);

    // The title colour is shared by the heading and the Print button, and falls back to a fixed
    // blue.
    auto titleColour = theme->toc_selected_toc_title_color().value_or(ui::Color::fromRGB255(0, 122, 255));
    m_titleLabel = ui::Label::create();
    m_titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_titleLabel->setText(m_popupTitle);
    m_titleLabel->setTextColor(titleColour);
    m_titleLabel->setFont(printOptionsFont(18));
    m_card->addSubview(m_titleLabel);

    m_tableView = ui::TableView::create();
    m_tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    m_tableView->setTableHeaderView(ui::View::create());
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Three rows of 48 make the 144-high table that constrainCard sets, so scrolling is turned
    // off.
    m_tableView->setScrollEnabled(false);
    m_tableView->setRowHeight(48);
    m_tableView->registerCellClass(PrintTypeCell::reuseIdentifier,
        [](const std::string& id) { return PrintTypeCell::create(ui::TableViewCellStyle::Default, id); });
    m_card->addSubview(m_tableView);

    m_printButton = ui::Button::create();
    m_printButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_printButton->setTitle(m_printButtonTitle);
    m_printButton->setTitleColor(titleColour);
    m_printButton->setFont(printOptionsFont(18));
    m_card->addSubview(m_printButton);
    on(m_printButton, &LXMyDataPrintOptionsController::didTapOnPrintOption);

    m_cancelButton = ui::Button::create();
    m_cancelButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_cancelButton->setTitle(m_cancelButtonTitle);
    m_cancelButton->setTitleColor(theme->toc_more_icon_color().value_or(ui::Color::gray()));
    m_cancelButton->setFont(printOptionsFont(18));
    m_card->addSubview(m_cancelButton);
    on(m_cancelButton, &LXMyDataPrintOptionsController::dismissController);
    // The constraints refer to every subview, so they can be built only after all of them have
    // been added.
    constrainCard();

    // With one kind veiled the remaining kind is the choice.
    if (hiddenPrintType == PrintTypeHighlights)
        m_selectedIndex = PrintTypeNotes;
    else if (hiddenPrintType == PrintTypeNotes)
        m_selectedIndex = PrintTypeHighlights;
}

// The backdrop fills the view and the card stays in its middle at any size, so a turn
// while the card is open only moves the card.
void LXMyDataPrintOptionsController::constrainCard()
{
    auto root = view();
    // The card was first asked to be twice as high as it is wide; its fixed height wins, and
    // the title, list and buttons are placed for that height.
    auto tallCard = m_card->heightAnchor().constraintEqualTo(m_card->widthAnchor(), 2, 0);
    // At low priority the 2 × 280 = 560 request gives way to the required 260 height constraint.
    tallCard->setPriority(ui::LayoutPriority::defaultLow);
    // Vertically: the title sits 24 from the top, the table 18 below it and 144 high, and the
    // buttons sit 14 above the bottom, with Cancel 27 to the left of Print.
    ui::Constraint::activate({
        m_backdrop->topAnchor().constraintEqualTo(root->topAnchor()),
        m_backdrop->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        m_backdrop->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        m_backdrop->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        m_card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        m_card->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        m_card->widthAnchor().constraintEqualToConstant(printCardWidth),
        m_card->heightAnchor().constraintEqualToConstant(printCardHeight),
        tallCard,
        m_titleLabel->topAnchor().constraintEqualTo(m_card->topAnchor(), 24),
        m_titleLabel->leadingAnchor().constraintEqualTo(m_card->leadingAnchor(), 25),
        m_titleLabel->trailingAnchor().constraintLessThanOrEqualTo(m_card->trailingAnchor(), -25),
        m_tableView->topAnchor().constraintEqualTo(m_titleLabel->bottomAnchor(), 18),
        m_tableView->leadingAnchor().constraintEqualTo(m_card->leadingAnchor(), 1),
        m_tableView->trailingAnchor().constraintEqualTo(m_card->trailingAnchor(), -1),
        m_tableView->heightAnchor().constraintEqualToConstant(144),
        m_printButton->bottomAnchor().constraintEqualTo(m_card->bottomAnchor(), -14),
        m_printButton->trailingAnchor().constraintEqualTo(m_card->trailingAnchor(), -30),
        m_cancelButton->centerYAnchor().constraintEqualTo(m_printButton->centerYAnchor()),
        m_cancelButton->trailingAnchor().constraintEqualTo(m_printButton->leadingAnchor(), -27),
    });
}

void LXMyDataPrintOptionsController::buildActionSheet()
{
    // A plain action sheet with no title and no message; each offered kind becomes one action.
    m_actionSheet
        = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // With one kind hidden, the sheet offers only the other kind; the both choice is dropped as
    // well.
    if (hiddenPrintType == PrintTypeHighlights)
        m_printTypes = { m_notes };
    else if (hiddenPrintType == PrintTypeNotes)
        m_printTypes = { m_highLights };
    else
        m_printTypes = { m_both, m_highLights, m_notes };
    std::weak_ptr<LXMyDataPrintOptionsController> weak = self();
    for (const auto& title : m_printTypes) {
        // The action's type is recovered from its title. A title that matches neither both nor
        // highlights counts as notes.
        int64_t type = title == m_both ? PrintTypeBoth
            : title == m_highLights    ? PrintTypeHighlights
                                       : PrintTypeNotes;
        m_actionSheet->addAction(
            ui::AlertAction::create(title, ui::AlertActionStyle::Default, [weak, type](ui::AlertAction&) {
                if (auto controller = weak.lock()) {
                    // A sheet choice stores the PrintType value in m_selectedIndex and then takes
                    // the same path as the card's Print button.
                    controller->m_selectedIndex = type;
                    controller->didTapOnPrintOption();
                }
            }));
    }
    m_actionSheet->addAction(
        ui::AlertAction::create(m_cancelButtonTitle, ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
            if (auto controller = weak.lock())
                controller->dismissController();
        }));
    // The sheet is presented on a later turn of the main run loop, not from inside viewDidLoad. If
    // the controller is gone by then, nothing is shown.
    base::RunLoop::main().post([weak] {
        if (auto controller = weak.lock())
            controller->presentViewController(controller->m_actionSheet, true);
    });
}

void LXMyDataPrintOptionsController::dismissController()
{
    dismissViewControllerAnimated(true);
}

void LXMyDataPrintOptionsController::didTapOnPrintOption()
{
    // tell and the dismissal completions hold the controller weakly, so a controller that goes
    // away while the dismissal animates is never told about.
    std::weak_ptr<LXMyDataPrintOptionsController> weak = self();
    auto tell = [weak] {
        auto controller = weak.lock();
        // m_told makes sure the delegate hears only one choice, even if tell runs more than once.
        if (!controller || controller->m_told)
            return;
        controller->m_told = true;
        // If m_selectedIndex is not a valid raw value, the choice falls back to printing both.
        auto type = printTypeFromRawValue(controller->m_selectedIndex).value_or(PrintTypeBoth);
        if (auto delegate = controller->m_delegate.lock())
            delegate->didTapOnPrintTypeWithPrintType(type);
    };
    // The sheet goes first (it is this controller's presented one), then the pop-up; the
    // delegate hears the choice once the pop-up has gone.
    if (presentedViewController()) {
        dismissViewControllerAnimated(true, [weak, tell] {
            if (auto controller = weak.lock())
                controller->dismissViewControllerAnimated(true, tell);
        });
        return;
    }
    // Without a presented sheet only the pop-up has to go, and the delegate hears the choice after
    // that.
    dismissViewControllerAnimated(true, tell);
}

bool LXMyDataPrintOptionsController::rowEnabled(size_t index) const
{
    // When nothing is hidden, every row is enabled.
    if (hiddenPrintType == PrintTypeNone)
        return true;
    // For example, with highlights hidden the both row and the highlights row are disabled, and
    // only the notes row stays enabled.
    return index != PrintTypeBoth && static_cast<int64_t>(index) != hiddenPrintType;
}

int LXMyDataPrintOptionsController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(m_printTypes.size());
}

std::shared_ptr<ui::TableViewCell> LXMyDataPrintOptionsController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    // A reused cell is taken when one is free, and a new one is built otherwise.
    auto cell = std::dynamic_pointer_cast<PrintTypeCell>(
        table.dequeueReusableCellWithIdentifier(PrintTypeCell::reuseIdentifier));
    if (!cell)
        cell = PrintTypeCell::create(ui::TableViewCellStyle::Default, PrintTypeCell::reuseIdentifier);
    auto index = static_cast<size_t>(indexPath.row);
    // A row past the list gets the cell with whatever content it already had.
    if (index >= m_printTypes.size())
        return cell;
    bool on = false;
    // With nothing hidden, only the row equal to m_selectedIndex shows a filled radio.
    if (hiddenPrintType == PrintTypeNone) {
        cell->disableView()->setBackgroundColor(ui::Color::clear());
        cell->setUserInteractionEnabled(true);
        on = static_cast<int64_t>(index) == m_selectedIndex;
    } else if (!rowEnabled(index)) {
        // A disabled row is greyed by the veil, ignores touches and shows an empty radio.
        cell->disableView()->setBackgroundColor(ui::Color::white().withAlpha(0.5));
        cell->setUserInteractionEnabled(false);
    } else {
        cell->disableView()->setBackgroundColor(ui::Color::clear());
        cell->setUserInteractionEnabled(true);
        // The one enabled row left when a kind is hidden is always shown as chosen, which matches
        // the preselection in buildCard.
        on = true;
    }
    auto theme = lxthemeVO ? lxthemeVO : std::make_shared<LXMVThemeVO>();
    cell->typeLabel()->setTextColor(theme->toc_description_color().value_or(ui::Color::black()));
    cell->typeLabel()->setText(m_printTypes[index]);
    cell->roundView()->buttonColor = theme->toc_popup_border().value_or(ui::Color::fromRGB255(0, 122, 255));
    cell->roundView()->isSelected = on;
    // The fields above take effect only through this redraw.
    cell->roundView()->redraw();
    return cell;
}

void LXMyDataPrintOptionsController::didSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The selection highlight is cleared at once, so the radio alone shows the choice.
    table.deselectRowAtIndexPath(indexPath, true);
    // The guard also turns away a selection on a disabled row, even though such rows already
    // ignore touches.
    if (!rowEnabled(static_cast<size_t>(indexPath.row)))
        return;
    m_selectedIndex = indexPath.row;
    // Reloading redraws every radio, so the previously chosen row's dot clears and the new one
    // fills.
    table.reloadData();
}

} // namespace lectoro
