/*
 * Presents a modal chooser of three read-aloud modes over a dimmed full-screen view. Each mode has
 * a round glyph button and a tappable block with a localized title and message, and both report
 * the same choice to m_delegate. create() builds the subviews first, loadView() makes the root,
 * and viewDidLoad() adds the dismissing tap, runs layout() and wires the controls, so build() must
 * come before viewDidLoad(). wideLayout() picks between side-by-side and stacked panels,
 * MVReadToMeConstants supplies the matching sizes, and applyModeState() disables the mode already
 * in use.
 */
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace lectoro {

namespace {

// Panel width in the wide layout. wideLayout() also requires the screen's shorter side to fit this
// width plus panelScreenMargin on both sides.
constexpr double widePanelWidth = 666;
constexpr double panelScreenMargin = 20;

// The three choices stand side by side only where the screen is wide enough for that panel in
// either holding; a tablet idiom on a narrower screen (an app sharing the screen, a phone-sized
// window) gets the stacked phone panel, which fits 320 points.
bool wideLayout()
{
    const ui::Size screen = ui::Environment::current().screenSize();
    // The shorter side is used so turning the device never changes the answer. For example, a 768
    // by 1024 screen has 768 ≥ 666 + 2 × 20 = 706 and goes wide, while a tablet screen whose short
    // side is 700 gets the stacked panel.
    return chrome::isPad() && std::min(screen.width, screen.height) >= widePanelWidth + 2 * panelScreenMargin;
}

// These titles are drawn with chrome::iconFont, so each string names a glyph of that font rather
// than readable text.
constexpr const char* readToMeCloseGlyph = "\u221E";
constexpr const char* readToMeLetMeReadGlyph = "\u01DD";
constexpr const char* readToMeReadToMeGlyph = "\u015E";
constexpr const char* readToMeAutoPlayGlyph = "i";

// Looks the key up in the Localizable table of the current bundle. The result feeds both the
// labels and the accessibility text.
std::string readToMeText(const std::string& key)
{
    return LocalizationHelper::localizedString(key, "Localizable", LocalizationHelper::currentBundle());
}

// Taps on the panel never close the chooser.
class ReadToMeTapDelegate : public ui::GestureRecognizerDelegate {
public:
    // The owner is held weakly because the controller keeps this delegate in m_tapDelegate, and a
    // strong reference would form a cycle.
    explicit ReadToMeTapDelegate(std::weak_ptr<MVReadToMeViewController> owner)
        : m_owner(std::move(owner))
    {
    }
    bool shouldReceiveTouch(ui::GestureRecognizer&, ui::View* touched) override
    {
        auto owner = m_owner.lock();
        // Once the controller is gone, every touch is accepted. Otherwise the controller refuses
        // touches that land on or inside its options panel.
        return !owner || owner->gestureRecognizerShouldReceiveTouch(touched);
    }

private:
    std::weak_ptr<MVReadToMeViewController> m_owner;
};

} // namespace

MVReadToMeConstants MVReadToMeConstants::forCurrentDevice()
{
    // Aggregate initialisation, so the values follow MVReadToMeConstants's field order. The first
    // value is widePanelWidth, so the panel and the wideLayout() check agree.
    if (wideLayout())
        return { widePanelWidth, 340, 80, 24, 25, 90, 80, 60, 0, 10 };
    // Used whenever wideLayout() is false, including tablets whose screen is too short on one
    // side.
    return { 280, 388, 70, 18, 14, 70, 20, 14, 25, 0 };
}

std::shared_ptr<MVReadToMeViewController> MVReadToMeViewController::create(int64_t readAloudMode)
{
    // The controller is constructed straight into a shared_ptr because viewDidLoad() and wire()
    // call shared_from_this(), which needs shared ownership. build() then fills the subviews, so
    // setTheme() and layout() find them non-null.
    auto controller = std::shared_ptr<MVReadToMeViewController>(new MVReadToMeViewController(readAloudMode));
    controller->build();
    return controller;
}

MVReadToMeViewController::MVReadToMeViewController(int64_t readAloudMode)
    : m_readAloudMode(readAloudMode)
{
}

// masksToBounds lets the corner radius set in layout() clip the translucent background into a
// circle. The systemBlue title and border are defaults that setTheme() may replace.
std::shared_ptr<ui::Button> MVReadToMeViewController::makeModeButton(const std::string& glyph)
{
    auto button = ui::Button::create();
    button->setTitle(glyph);
    button->titleLabel()->setFont(chrome::iconFont(38));
    button->setTitleColor(ui::Color::systemBlue());
    button->layer()->setMasksToBounds(true);
    button->layer()->setBorderColor(ui::Color::systemBlue());
    button->layer()->setBorderWidth(1.0);
    button->setBackgroundColor(ui::Color::white().withAlpha(0.2));
    return button;
}

// details is an untitled button that layoutDescription() later fills with both labels, so the
// whole block is one tap target. Text is centred under the horizontal button row, or left-aligned
// beside the vertical column.
MVReadToMeViewController::Description MVReadToMeViewController::makeDescription(
    const std::string& titleKey, const std::string& messageKey)
{
    const auto alignment = wideLayout() ? ui::TextAlignment::Center : ui::TextAlignment::Left;
    Description description;
    description.details = ui::Button::create();
    description.title = ui::Label::create();
    description.title->setText(readToMeText(titleKey));
    description.title->setFont(chrome::customFont(18));
    description.title->setTextAlignment(alignment);
    description.message = ui::Label::create();
    description.message->setText(readToMeText(messageKey));
    description.message->setFont(chrome::customFont(14));
    // Zero lines lets a long message wrap without a limit.
    description.message->setNumberOfLines(0);
    description.message->setTextAlignment(alignment);
    return description;
}

// Creates and styles every subview without placing it. Placement, constraints and wiring happen in
// viewDidLoad().
void MVReadToMeViewController::build()
{
    const auto constants = MVReadToMeConstants::forCurrentDevice();
    m_readToMeOptionsView = ui::View::create();
    m_readToMeOptionsView->setBackgroundColor(ui::Color::white().withAlpha(0.9));
    m_readToMeTopView = ui::View::create();
    m_readToMeTopView->setBackgroundColor(ui::Color::white().withAlpha(0.15));
    m_chooseYourModeLabel = ui::Label::create();
    m_chooseYourModeLabel->setText(readToMeText("READALOUD_CHOOSE_YOUR_MODE_TEXT"));
    m_chooseYourModeLabel->setTextColor(ui::Color::black());
    m_chooseYourModeLabel->setFont(chrome::customFont(constants.headingFontSize));
    m_closeButton = ui::Button::create();
    m_closeButton->setTitle(std::string(readToMeCloseGlyph));
    m_closeButton->setTitleColor(ui::Color::black());
    m_closeButton->titleLabel()->setFont(chrome::iconFont(constants.headingFontSize));
    m_letMeReadButton = makeModeButton(readToMeLetMeReadGlyph);
    m_autoPlayButton = makeModeButton(readToMeAutoPlayGlyph);
    m_readToMeButton = makeModeButton(readToMeReadToMeGlyph);
    m_letMeRead = makeDescription("READALOUD_LET_ME_READ_BUTTON_TEXT", "READALOUD_LET_ME_READ_TEXT");
    m_autoPlay = makeDescription("READALOUD_AUTOPLAY_BUTTON_TEXT", "READALOUD_AUTOPLAY_TEXT");
    m_readToMe = makeDescription("READALOUD_READ_TO_ME_BUTTON_TEXT", "READALOUD_READ_TO_ME_TEXT");
}

void MVReadToMeViewController::setTheme(const LXMVThemeVO& theme)
{
    // value_or falls back to systemBlue when the theme has no colour, matching makeModeButton().
    // The three buttons must already exist, which create() ensures through build().
    auto color = theme.pen_tool_toolbar_icons_color();
    for (const auto& button : { m_letMeReadButton, m_autoPlayButton, m_readToMeButton }) {
        button->setTitleColor(color.value_or(ui::Color::systemBlue()));
        button->layer()->setBorderColor(color.value_or(ui::Color::systemBlue()));
    }
}

std::shared_ptr<ui::StackView> MVReadToMeViewController::readToMeButtonsStackView()
{
    // Made lazily. The axis follows wideLayout() at the first call only, so a later change in
    // screen size does not flip an existing stack.
    if (!m_buttonsStack) {
        m_buttonsStack = ui::StackView::create();
        m_buttonsStack->setAlignment(ui::StackAlignment::Fill);
        m_buttonsStack->setDistribution(ui::StackDistribution::EqualSpacing);
        m_buttonsStack->setAxis(wideLayout() ? ui::StackAxis::Horizontal : ui::StackAxis::Vertical);
    }
    return m_buttonsStack;
}

std::shared_ptr<ui::StackView> MVReadToMeViewController::readAloudDetailsStackView()
{
    // Built the same way as the buttons' stack, so both axes agree and each description sits
    // beside or under its button.
    if (!m_detailsStack) {
        m_detailsStack = ui::StackView::create();
        m_detailsStack->setAlignment(ui::StackAlignment::Fill);
        m_detailsStack->setDistribution(ui::StackDistribution::EqualSpacing);
        m_detailsStack->setAxis(wideLayout() ? ui::StackAxis::Horizontal : ui::StackAxis::Vertical);
    }
    return m_detailsStack;
}

void MVReadToMeViewController::loadView()
{
    // The root takes the current screen bounds; its translucent black background is set in
    // viewDidLoad().
    auto root = ui::View::create(ui::Environment::current().screenBounds());
    // It dims the whole screen, turned or not.
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);
}

void MVReadToMeViewController::viewDidLoad()
{
    auto root = view();
    // Both the tap closure and the gesture delegate hold the controller weakly, so the root view
    // they live on does not keep it alive.
    std::weak_ptr<MVReadToMeViewController> weak
        = std::static_pointer_cast<MVReadToMeViewController>(shared_from_this());
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->handleSingleTapWithGesture();
    });
    m_tapDelegate = std::make_shared<ReadToMeTapDelegate>(weak);
    tap->setDelegate(m_tapDelegate);
    root->addGestureRecognizer(tap);
    root->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    layout();
    // Each mode is wired twice, on its round button and on its description block, so either tap
    // reports the same choice.
    wire(m_closeButton, &MVReadToMeViewController::didTapOnCloseReadToMeView);
    wire(m_letMeReadButton, &MVReadToMeViewController::didTapOnLetMeRead);
    wire(m_letMeRead.details, &MVReadToMeViewController::didTapOnLetMeRead);
    wire(m_autoPlayButton, &MVReadToMeViewController::didTapOnAutoPlay);
    wire(m_autoPlay.details, &MVReadToMeViewController::didTapOnAutoPlay);
    wire(m_readToMeButton, &MVReadToMeViewController::didTapOnReadToMe);
    wire(m_readToMe.details, &MVReadToMeViewController::didTapOnReadToMe);

    addReaderAccessibilityOn(*m_closeButton, "MarkupCloseButton", "");
    // The round buttons are hidden from accessibility and the description blocks carry title plus
    // message instead, so each mode is announced once.
    for (const auto& button : { m_letMeReadButton, m_autoPlayButton, m_readToMeButton })
        button->setIsAccessibilityElement(false);
    for (const auto* description : { &m_letMeRead, &m_autoPlay, &m_readToMe }) {
        const auto& title = description->title->text();
        const auto& message = description->message->text();
        // A description whose title or message localized to empty gets no accessibility entry.
        if (!title.empty() && !message.empty())
            addReaderAccessibilityOn(*description->details, "ReadAloudMode", title + message);
    }
}

void MVReadToMeViewController::wire(const std::shared_ptr<ui::Button>& button, void (MVReadToMeViewController::*action)())
{
    std::weak_ptr<MVReadToMeViewController> weak
        = std::static_pointer_cast<MVReadToMeViewController>(shared_from_this());
    // The closure holds the controller weakly, so a button the controller owns does not keep it
    // alive, and a tap after it is gone does nothing. action is a pointer to member, called on the
    // locked controller.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
        if (auto self = weak.lock())
            ((*self).*action)();
    });
}

// Places title and message inside details: the title is 30 high across the top, and the message
// sits titleMessageGap below it down to the bottom. In the wide layout the block is fixed at 120
// wide and the stack sets its height; otherwise it gets the row height and the stack sets its
// width. Each call adds subviews, so call it once per description.
void MVReadToMeViewController::layoutDescription(const Description& description, double height)
{
    const auto constants = MVReadToMeConstants::forCurrentDevice();
    auto& details = *description.details;
    for (const auto& label : { description.title, description.message }) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        details.addSubview(label);
    }
    details.setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::Constraint::activate({
        description.title->leadingAnchor().constraintEqualTo(details.leadingAnchor()),
        description.title->topAnchor().constraintEqualTo(details.topAnchor()),
        description.title->trailingAnchor().constraintEqualTo(details.trailingAnchor()),
        description.title->heightAnchor().constraintEqualToConstant(30),
        description.message->leadingAnchor().constraintEqualTo(details.leadingAnchor()),
        description.message->trailingAnchor().constraintEqualTo(details.trailingAnchor()),
        description.message->topAnchor().constraintEqualTo(description.title->bottomAnchor(), constants.titleMessageGap),
        description.message->bottomAnchor().constraintEqualTo(details.bottomAnchor()),
        wideLayout() ? details.widthAnchor().constraintEqualToConstant(120)
                        : details.heightAnchor().constraintEqualToConstant(height),
    });
    description.message->sizeToFit();
}

// Builds the whole hierarchy and its constraints. Run it once, from viewDidLoad(), because each
// call would add subviews and constraints again.
void MVReadToMeViewController::layout()
{
    const auto constants = MVReadToMeConstants::forCurrentDevice();
    const bool pad = wideLayout();
    auto root = view();
    auto panel = m_readToMeOptionsView;
    auto header = m_readToMeTopView;
    for (const auto& placed : std::vector<std::shared_ptr<ui::View>> { panel, header, m_chooseYourModeLabel,
             m_closeButton, readToMeButtonsStackView(), readAloudDetailsStackView() })
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(panel);
    panel->addSubview(header);
    header->addSubview(m_chooseYourModeLabel);
    header->addSubview(m_closeButton);
    auto buttons = readToMeButtonsStackView();
    auto details = readAloudDetailsStackView();
    panel->addSubview(buttons);
    panel->addSubview(details);

    // The panel has a fixed size and is centred on the root, so it stays centred when the
    // autoresizing root turns. The header spans the panel's top, with the heading label at 25 in
    // and the close button at the trailing edge.
    ui::Constraint::activate({
        panel->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        panel->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        panel->widthAnchor().constraintEqualToConstant(constants.panelWidth),
        panel->heightAnchor().constraintEqualToConstant(constants.panelHeight),
        header->leadingAnchor().constraintEqualTo(panel->leadingAnchor()),
        header->topAnchor().constraintEqualTo(panel->topAnchor()),
        header->trailingAnchor().constraintEqualTo(panel->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(constants.headerHeight),
        m_chooseYourModeLabel->leadingAnchor().constraintEqualTo(header->leadingAnchor(), 25),
        m_chooseYourModeLabel->topAnchor().constraintEqualTo(header->topAnchor()),
        m_chooseYourModeLabel->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        m_closeButton->trailingAnchor().constraintEqualTo(header->trailingAnchor(), -constants.closeTrailingInset),
        m_closeButton->topAnchor().constraintEqualTo(header->topAnchor()),
        m_closeButton->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
    });
    m_chooseYourModeLabel->sizeToFit();
    m_closeButton->sizeToFit();

    for (const auto& button : { m_letMeReadButton, m_autoPlayButton, m_readToMeButton }) {
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        buttons->addArrangedSubview(button);
        ui::Constraint::activate({
            button->widthAnchor().constraintEqualToConstant(constants.buttonDiameter),
            button->heightAnchor().constraintEqualToConstant(constants.buttonDiameter),
        });
        // Half the diameter turns each square button into a circle; a diameter of 70, for
        // instance, gives a radius of 35.
        button->layer()->setCornerRadius(constants.buttonDiameter / 2);
    }
    // These heights apply only in the stacked layout, where layoutDescription() constrains height;
    // the wide layout uses a fixed width instead. The order matches the buttons', so row i pairs
    // with button i.
    const std::pair<const Description*, double> rows[] = { { &m_letMeRead, 83 }, { &m_autoPlay, 108 }, { &m_readToMe, 88 } };
    for (const auto& [description, height] : rows) {
        details->addArrangedSubview(description->details);
        layoutDescription(*description, height);
    }

    ui::Constraint::activate({
        buttons->leadingAnchor().constraintEqualTo(panel->leadingAnchor(), constants.buttonsLeadingInset),
        buttons->topAnchor().constraintEqualTo(header->bottomAnchor(), 10),
        details->bottomAnchor().constraintEqualTo(panel->bottomAnchor(), -constants.descriptionBottomInset),
        details->trailingAnchor().constraintEqualTo(panel->trailingAnchor(), -constants.descriptionTrailingInset),
    });
    // Wide: the buttons form a 90-high row below the header, and the descriptions sit 20 below
    // them, starting 70 in. Stacked: the buttons form a 70-wide column ending 30 above the panel's
    // bottom, and the descriptions sit 20 to its right.
    if (pad) {
        ui::Constraint::activate({
            buttons->trailingAnchor().constraintEqualTo(panel->trailingAnchor(), -80),
            buttons->heightAnchor().constraintEqualToConstant(90),
            details->topAnchor().constraintEqualTo(buttons->bottomAnchor(), 20),
            details->leadingAnchor().constraintEqualTo(panel->leadingAnchor(), 70),
        });
    } else {
        ui::Constraint::activate({
            buttons->bottomAnchor().constraintEqualTo(panel->bottomAnchor(), -30),
            buttons->widthAnchor().constraintEqualToConstant(70),
            details->topAnchor().constraintEqualTo(header->bottomAnchor(), 10),
            details->leadingAnchor().constraintEqualTo(buttons->trailingAnchor(), 20),
        });
    }
    applyModeState();
}

void MVReadToMeViewController::applyModeState()
{
    // Mode numbers map 1 to let-me-read, 2 to read-to-me and 3 to auto-play, which is not the
    // on-screen order. For example, mode 2 disables the read-to-me button and block and dims them
    // to 0.5, while the other two stay enabled at 1.0. A value outside 1 to 3 leaves all three
    // enabled.
    const std::pair<int64_t, std::pair<std::shared_ptr<ui::Button>, const Description*>> choices[] = {
        { 1, { m_letMeReadButton, &m_letMeRead } },
        { 2, { m_readToMeButton, &m_readToMe } },
        { 3, { m_autoPlayButton, &m_autoPlay } },
    };
    for (const auto& [mode, controls] : choices) {
        const bool current = mode == m_readAloudMode;
        const double alpha = current ? 0.5 : 1.0;
        controls.first->setEnabled(!current);
        controls.second->details->setEnabled(!current);
        controls.first->setAlpha(alpha);
        controls.second->title->setAlpha(alpha);
        controls.second->message->setAlpha(alpha);
    }
}

void MVReadToMeViewController::dismissSelf()
{
    // Dismisses without animation, with an empty completion.
    dismissViewControllerAnimated(false, [] { });
}

void MVReadToMeViewController::didTapOnCloseReadToMeView()
{
    // Keeps the controller alive through the delegate call, which may drop every other reference
    // to it.
    auto protect = shared_from_this();
    if (m_delegate)
        m_delegate->didCloseReadToMeView();
    // The delegate may already have dismissed the chooser.
    if (presentingViewController())
        dismissSelf();
}

// Only taps that the gesture delegate lets through, those outside the options panel, reach here,
// and they close the chooser like the close button does.
void MVReadToMeViewController::handleSingleTapWithGesture() { didTapOnCloseReadToMeView(); }

bool MVReadToMeViewController::gestureRecognizerShouldReceiveTouch(ui::View* touchedView) const
{
    // Walks from the touched view up its superview chain. A hit on the panel or anything inside it
    // is refused, and a null view is accepted.
    for (auto* view = touchedView; view; view = view->superview().get()) {
        if (view == m_readToMeOptionsView.get())
            return false;
    }
    return true;
}

// Only notifies the delegate, and only when one is set; the chooser stays on screen until
// something dismisses it.
void MVReadToMeViewController::didTapOnLetMeRead()
{
    if (auto delegate = m_delegate)
        delegate->didTapOnLetMeReadForReadAloud();
}

// Same as didTapOnLetMeRead(), for auto-play, reached from both its button and its description
// block.
void MVReadToMeViewController::didTapOnAutoPlay()
{
    if (auto delegate = m_delegate)
        delegate->didTapOnAutoPlayForReadAloud();
}

// Same as didTapOnLetMeRead(), for read-to-me; nothing is reported when no delegate is set.
void MVReadToMeViewController::didTapOnReadToMe()
{
    if (auto delegate = m_delegate)
        delegate->didTapOnReadToMeForReadAloud();
}

} // namespace lectoro
