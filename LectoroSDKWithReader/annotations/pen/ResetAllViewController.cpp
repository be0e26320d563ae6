/*
 * Shows a modal card that asks whether to reset the current page or all pages, with Cancel and OK.
 * buildViews lays out a centred card: title at the top, the two buttons splitting the bottom edge,
 * a row of two radio options above them, and the detail text filling the space between. The radio
 * choice is held in m_isEnableCurrentPage and starts on the current page. OK dismisses the card
 * and passes that choice to m_okButtonAction; Cancel dismisses it and calls m_cancelButtonAction.
 * Instances must come from create(), since the buttons and taps take shared_from_this().
 */
#include "LectoroSDKWithReader/annotations/pen/ResetAllViewController.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

namespace lectoro {

namespace {

// Phone value first, tablet value second.
struct ResetAllMetrics {
    double cornerRadius;
    ui::Size cardSize;
    double titleFont;
    double titleTop;
    double titleHeight;
    double buttonFont;
    double buttonHeight;
    double rowHeight;
    double radioWidth;
    double radioFont;
    double textFont;
};

// Chooses every size in one place from the device kind; a tablet gets a 400 by 300 card, a phone
// 300 by 220.
ResetAllMetrics resetAllMetrics()
{
    if (ui::Environment::current().isPad())
        return { 8.0, { 400, 300 }, 22.0, 20.0, 50, 20.0, 70, 50, 30, 20.0, 18.0 };
    return { 5.0, { 300, 220 }, 18.0, 17.0, 40, 17.0, 50, 40, 25, 17.0, 15.0 };
}

// Horizontal inset shared by the title, option row and detail text.
constexpr double resetAllSideInset = 20;
// Space between the option row and the buttons below it.
constexpr double resetAllRowGap = 10;

std::string resetAllText(const std::string& key)
{
    return LocalizationHelper::localizedStringWithKey(key);
}

// Falls back to blue if the accent hex string does not parse.
ui::Color resetAllAccent()
{
    return UIColorExpanded::colorWithHexString(ResetAllViewController::accentColor).value_or(ui::Color::blue());
}

// Uses the system font of the same size when the custom font is unavailable.
ui::Font resetAllFont(double size)
{
    return getCustomFont(size).value_or(ui::Font::systemFont(size));
}

} // namespace

// The constructor is private to this path so each instance is owned by a shared_ptr, which
// shared_from_this in makeButton and makeOption requires.
std::shared_ptr<ResetAllViewController> ResetAllViewController::create()
{
    return std::shared_ptr<ResetAllViewController>(new ResetAllViewController);
}

ResetAllViewController::ResetAllViewController()
    : m_mainView(ui::View::create())
{
}

// The views must exist before selectOption, since it sets the radio labels' text.
void ResetAllViewController::viewDidLoad()
{
    buildViews();
    selectOption(true);
}

// The buttons are built before the option row because the row is pinned above the cancel button.
// The detail label comes last since it hangs between the title and the row.
void ResetAllViewController::buildViews()
{
    const auto m = resetAllMetrics();
    auto root = view();
    root->setBackgroundColor(ui::Color::black().withAlpha(0.5));

    auto card = m_mainView;
    card->setBackgroundColor(ui::Color::white());
    card->setClipsToBounds(true);
    card->layer()->setCornerRadius(m.cornerRadius);
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(card);
    ui::Constraint::activate({
        card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        card->widthAnchor().constraintEqualToConstant(m.cardSize.width),
        card->heightAnchor().constraintEqualToConstant(m.cardSize.height),
    });

    m_titleLabel = ui::Label::create();
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setFont(getCustomFontForWeight(m.titleFont, ui::FontWeight::Semibold).value_or(ui::Font::systemFont(m.titleFont)));
    m_titleLabel->setText(resetAllText("RESET_ALL"));
    m_titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->addSubview(m_titleLabel);
    ui::Constraint::activate({
        m_titleLabel->leadingAnchor().constraintEqualTo(card->leadingAnchor(), resetAllSideInset),
        m_titleLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -resetAllSideInset),
        m_titleLabel->topAnchor().constraintEqualTo(card->topAnchor(), m.titleTop),
        m_titleLabel->heightAnchor().constraintEqualToConstant(m.titleHeight),
    });

    m_cancelButton = makeButton("CANCEL", false);
    m_okButton = makeButton("OK_BUTTON", true);
    for (const auto& button : { m_cancelButton, m_okButton }) {
        // OK is pinned to the card's trailing edge and Cancel to its leading edge; each takes half
        // the card's width.
        const bool ok = button == m_okButton;
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        card->addSubview(button);
        ui::Constraint::activate({
            ok ? button->trailingAnchor().constraintEqualTo(card->trailingAnchor())
               : button->leadingAnchor().constraintEqualTo(card->leadingAnchor()),
            button->bottomAnchor().constraintEqualTo(card->bottomAnchor()),
            button->widthAnchor().constraintEqualTo(card->widthAnchor(), 0.5, 0),
            button->heightAnchor().constraintEqualToConstant(m.buttonHeight),
        });
    }

    m_optionRow = ui::View::create();
    m_optionRow->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->addSubview(m_optionRow);
    ui::Constraint::activate({
        m_optionRow->leadingAnchor().constraintEqualTo(card->leadingAnchor(), resetAllSideInset),
        m_optionRow->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -resetAllSideInset),
        m_optionRow->bottomAnchor().constraintEqualTo(m_cancelButton->topAnchor(), -resetAllRowGap),
        m_optionRow->heightAnchor().constraintEqualToConstant(m.rowHeight),
    });
    auto current = makeOption("CURRENT_PAGE", true);
    auto all = makeOption("ALL_PAGES", false);
    for (const auto& half : { current, all }) {
        // The current-page option fills the left half of the row, and all pages fills the right
        // half.
        const bool left = half == current;
        half->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_optionRow->addSubview(half);
        ui::Constraint::activate({
            left ? half->leadingAnchor().constraintEqualTo(m_optionRow->leadingAnchor())
                 : half->trailingAnchor().constraintEqualTo(m_optionRow->trailingAnchor()),
            half->topAnchor().constraintEqualTo(m_optionRow->topAnchor()),
            half->bottomAnchor().constraintEqualTo(m_optionRow->bottomAnchor()),
            half->widthAnchor().constraintEqualTo(m_optionRow->widthAnchor(), 0.5, 0),
        });
    }

    m_detailLabel = ui::Label::create();
    m_detailLabel->setTextAlignment(ui::TextAlignment::Center);
    // The detail text may wrap to four lines within the space left between the title and the
    // options.
    m_detailLabel->setNumberOfLines(4);
    m_detailLabel->setFont(resetAllFont(m.textFont));
    m_detailLabel->setText(resetAllText("RESET_DETAIL"));
    m_detailLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->addSubview(m_detailLabel);
    ui::Constraint::activate({
        m_detailLabel->leadingAnchor().constraintEqualTo(card->leadingAnchor(), resetAllSideInset),
        m_detailLabel->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -resetAllSideInset),
        m_detailLabel->topAnchor().constraintEqualTo(m_titleLabel->bottomAnchor()),
        m_detailLabel->bottomAnchor().constraintEqualTo(m_optionRow->topAnchor()),
    });
}

// The tap handler holds the controller weakly, so the button, which lives in the controller's own
// view tree, does not keep it alive.
std::shared_ptr<ui::Button> ResetAllViewController::makeButton(const std::string& titleKey, bool isOk)
{
    const auto m = resetAllMetrics();
    auto button = ui::Button::create();
    button->layer()->setBorderColor(ui::Color::gray());
    button->layer()->setBorderWidth(1.0);
    button->titleLabel()->setFont(resetAllFont(m.buttonFont));
    button->setTitle(resetAllText(titleKey));
    button->setTitleColor(resetAllAccent());
    std::weak_ptr<ResetAllViewController> weakSelf = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    button->addTarget(ui::ControlEvent::TouchUpInside, [weakSelf, isOk](ui::Control&) {
        if (auto self = weakSelf.lock())
            isOk ? self->okButtonTapAction() : self->cancelButtonTapAction();
    });
    return button;
}

// Builds a radio glyph label and a text label side by side, and records the radio in the matching
// member for selectOption. A tap anywhere on the half selects that option.
std::shared_ptr<ui::View> ResetAllViewController::makeOption(const std::string& titleKey, bool currentPage)
{
    const auto m = resetAllMetrics();
    auto half = ui::View::create();
    auto radio = ui::Label::create();
    radio->setTextColor(resetAllAccent());
    radio->setFont(ui::Font(MVIconFontConstants::getFontName(), m.radioFont));
    half->addSubview(radio);
    auto text = ui::Label::create();
    text->setFont(resetAllFont(m.textFont));
    text->setText(resetAllText(titleKey));
    half->addSubview(text);
    radio->setTranslatesAutoresizingMaskIntoConstraints(false);
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::Constraint::activate({
        radio->leadingAnchor().constraintEqualTo(half->leadingAnchor()),
        radio->topAnchor().constraintEqualTo(half->topAnchor()),
        radio->bottomAnchor().constraintEqualTo(half->bottomAnchor()),
        radio->widthAnchor().constraintEqualToConstant(m.radioWidth),
        text->leadingAnchor().constraintEqualTo(radio->trailingAnchor()),
        text->trailingAnchor().constraintEqualTo(half->trailingAnchor()),
        text->topAnchor().constraintEqualTo(half->topAnchor()),
        text->bottomAnchor().constraintEqualTo(half->bottomAnchor()),
    });
    (currentPage ? m_currentPageRadioIcon : m_allPageRadioIcon) = radio;

    std::weak_ptr<ResetAllViewController> weakSelf = std::static_pointer_cast<ResetAllViewController>(shared_from_this());
    half->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, currentPage](ui::GestureRecognizer&) {
        if (auto self = weakSelf.lock())
            currentPage ? self->currentPageButtonTapAction() : self->allPageButtonTapAction();
    }));
    return half;
}

// The radio glyphs are set as a pair, so exactly one option shows as selected; null checks allow a
// call before the views exist.
void ResetAllViewController::selectOption(bool currentPage)
{
    m_isEnableCurrentPage = currentPage;
    if (m_currentPageRadioIcon)
        m_currentPageRadioIcon->setText(currentPage ? RADIO_SELECT : RADIO_UNSELECT);
    if (m_allPageRadioIcon)
        m_allPageRadioIcon->setText(currentPage ? RADIO_UNSELECT : RADIO_SELECT);
}

void ResetAllViewController::currentPageButtonTapAction()
{
    selectOption(true);
}

void ResetAllViewController::allPageButtonTapAction()
{
    selectOption(false);
}

// The local shared pointer keeps the controller alive through the dismissal, so the choice can
// still be read and the callback run. When there is no navigation controller, the callback still
// runs without a dismissal.
void ResetAllViewController::okButtonTapAction()
{
    auto protect = shared_from_this();
    if (auto navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
    if (m_okButtonAction)
        m_okButtonAction(m_isEnableCurrentPage);
}

// Kept alive the same way as for OK; the cancel callback takes no argument, and the option chosen
// is not passed on.
void ResetAllViewController::cancelButtonTapAction()
{
    auto protect = shared_from_this();
    if (auto navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
    if (m_cancelButtonAction)
        m_cancelButtonAction();
}

} // namespace lectoro
