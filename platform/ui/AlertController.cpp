/*
 * Builds an alert or action sheet, lays it out and answers a tap on one of its actions. The title,
 * message, actions and text fields are kept on the controller. Each change calls rebuildContent,
 * which, once the view is loaded, replaces the whole card with fresh labels, buttons and the kept
 * fields. layoutContent stacks the texts in a scroll view and the buttons below them, and keeps
 * the card inside the safe area and above a shown keyboard. A tap goes through tapAction, which
 * answers once, dismisses the alert and then runs the action's handler. A hook shared by every
 * alert can replace the system font.
 */
#include "platform/ui/AlertController.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/Thread.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Caps the width of an alert's card. A sheet instead spans the bounds less sheetMargin on each
// side, so a 375 pt wide root gives a 359 pt sheet.
constexpr double alertWidth = 270;
constexpr double sheetMargin = 8;
// Insets the texts from the card's sides, and pads above the first label and below the last text
// or field.
constexpr double padding = 16;
constexpr double textFieldHeight = 30;
constexpr double actionHeight = 44;
// Tags of the content views, so tests and dumps can find them.
constexpr int contentBoxTag = 1000;
// Lets layoutContent find the scroll view holding the title, message and fields inside the card.
constexpr int textAreaTag = 1001;

// A function-local static, so there is one hook for every alert. It stays empty until
// setAppearanceFont sets it.
AlertController::AppearanceFont& appearanceFont()
{
    static AlertController::AppearanceFont font;
    return font;
}

// The hook gets the first say. When it is empty or returns no font, the system font of the same
// size and weight is used.
Font alertFont(double size, FontWeight weight)
{
    if (const auto& appearance = appearanceFont()) {
        if (auto font = appearance(size, weight))
            return *font;
    }
    return Font::systemFont(size, weight);
}

} // namespace

void AlertController::setAppearanceFont(AppearanceFont font)
{
    BASE_ASSERT_MAIN_THREAD();
    appearanceFont() = std::move(font);
}

std::shared_ptr<AlertAction> AlertAction::create(std::string title, AlertActionStyle style, Handler handler)
{
    // Handed out as a shared pointer because the alert keeps its actions by shared pointer and
    // finds them by pointer identity.
    return std::shared_ptr<AlertAction>(new AlertAction(std::move(title), style, std::move(handler)));
}

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : m_title(std::move(title))
    , m_style(style)
    , m_handler(std::move(handler))
{
}

std::shared_ptr<AlertController> AlertController::create(
    std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
{
    // Owned by a shared pointer from the start, because addAction and rebuildContent call
    // shared_from_this.
    return std::shared_ptr<AlertController>(new AlertController(std::move(title), std::move(message), style));
}

AlertController::AlertController(
    std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
    : m_style(style)
    , m_message(std::move(message))
{
    // Here the view is not loaded yet, so rebuildContent returns at once and only the title is
    // stored.
    setAlertTitle(std::move(title));
    // Action sheets are pop-overs on a pad (anchored where the product says); everything
    // else covers the screen without hiding what is behind.
    bool popover = style == AlertControllerStyle::ActionSheet && Environment::current().isPad();
    setModalPresentationStyle(
        popover ? ModalPresentationStyle::Popover : ModalPresentationStyle::OverFullScreen);
}

void AlertController::setAlertTitle(std::optional<std::string> title)
{
    // setTitle keeps only a string, so this flag tells "no title" (no label) apart from an empty
    // title (an empty label).
    m_hasTitle = title.has_value();
    setTitle(title.value_or(std::string()));
    rebuildContent();
}

void AlertController::setMessage(std::optional<std::string> message)
{
    m_message = std::move(message);
    rebuildContent();
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!action)
        return;
    // Refuses an action that already points to an alert, this one or another, or that is already
    // listed. It warns and changes nothing.
    if (action->alertController()
        || std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end()) {
        Presenter::shared().warn("Action \"" + action->title() + "\" already belongs to an alert");
        return;
    }
    // A second cancel action is refused with a warning. The first one stays.
    if (action->style() == AlertActionStyle::Cancel) {
        bool hasCancel = std::any_of(m_actions.begin(), m_actions.end(),
            [](auto& existing) { return existing->style() == AlertActionStyle::Cancel; });
        if (hasCancel) {
            Presenter::shared().warn(
                "An alert can have only one cancel action; \"" + action->title() + "\" was not added");
            return;
        }
    }
    // This back-pointer is what makes a later attempt to add the action to another alert fail
    // above.
    action->m_alert = std::static_pointer_cast<AlertController>(shared_from_this());
    m_actions.push_back(action);
    rebuildContent();
}

// Returns the first action with that title, so later actions with the same title cannot be reached
// by title. Returns nullptr when there is none.
std::shared_ptr<AlertAction> AlertController::actionWithTitle(const std::string& title) const
{
    for (auto& action : m_actions) {
        if (action->title() == title)
            return action;
    }
    return nullptr;
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure)
{
    BASE_ASSERT_MAIN_THREAD();
    // A sheet warns and drops the field without calling configure.
    if (m_style != AlertControllerStyle::Alert) {
        Presenter::shared().warn("Text fields can only be added to an alert, not to an action sheet");
        return;
    }
    auto field = TextField::create();
    // configure runs before the field is stored, so its settings are in place at the first layout.
    if (configure)
        configure(*field);
    m_textFields.push_back(field);
    rebuildContent();
}

void AlertController::setPreferredAction(const std::shared_ptr<AlertAction>& action)
{
    // A null action, or one not added to this alert, clears the preferred action, so the bold
    // title falls back to the cancel action.
    bool ours = action && std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end();
    m_preferredAction = ours ? action : nullptr;
    rebuildContent();
}

bool AlertController::tapAction(const AlertAction& tapped)
{
    BASE_ASSERT_MAIN_THREAD();
    // Refuses the tap once any action has answered, for a disabled action, or while the alert is
    // being dismissed. An alert answers at most once.
    if (m_answered || !tapped.isEnabled() || isBeingDismissed())
        return false;
    auto it = std::find_if(
        m_actions.begin(), m_actions.end(), [&tapped](auto& action) { return action.get() == &tapped; });
    if (it == m_actions.end())
        return false;
    // Set before dismissal starts, so a second tap during the animation is refused.
    m_answered = true;
    auto action = *it;
    // The closure holds the alert and the action until the handler has run after the dismissal.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    auto runHandler = [self, action] {
        // A copy: the handler may drop the alert and with it the action's handler.
        auto handler = action->m_handler;
        if (handler)
            handler(*action);
    };
    // With a presenter, the handler runs once the dismissal completes. An alert that was never
    // presented runs it at once.
    if (auto presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true, runHandler);
    else
        runHandler();
    return true;
}

bool AlertController::tapActionWithTitle(const std::string& title)
{
    auto action = actionWithTitle(title);
    return action && tapAction(*action);
}

bool AlertController::tapActionAtIndex(size_t index)
{
    // An out-of-range index returns false instead of indexing past the end.
    return index < m_actions.size() && tapAction(*m_actions[index]);
}

void AlertController::loadView()
{
    ViewController::loadView();
    // The root view is a 40% black dimming layer over the whole screen, and the card sits on it.
    view()->setBackgroundColor(Color::black().withAlpha(0.4));
}

void AlertController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Builds the card now, because changes made before the view loaded returned early from
    // rebuildContent.
    rebuildContent();
    // The keyboard stands over the app: the card follows it up and down so it never lies
    // under the keys.
    std::weak_ptr<View> weakRoot = view();
    // Holds the root weakly, so the observers do not keep the view alive.
    auto relayout = [weakRoot](const base::Notification&) {
        if (auto root = weakRoot.lock())
            root->setNeedsLayout();
    };
    auto& center = base::NotificationCenter::defaultCenter();
    // Cleared first, so a reloaded view replaces the earlier observers rather than adding a second
    // pair.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(KeyboardDidShowNotification, nullptr, relayout));
    m_keyboardObservers.push_back(center.addObserver(KeyboardDidHideNotification, nullptr, relayout));
}

void AlertController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    layoutContent();
}

void AlertController::rebuildContent()
{
    auto root = viewIfLoaded();
    if (!root)
        return;
    // The old card is removed whole. The text fields are the same objects added again, not new
    // ones.
    if (auto old = root->viewWithTag(contentBoxTag))
        old->removeFromSuperview();
    auto box = View::create();
    box->setTag(contentBoxTag);
    box->setAccessibilityIdentifier("alertCard");
    box->setBackgroundColor(Color::white());
    box->layer()->setCornerRadius(13);
    root->addSubview(box);

    // The title, message and fields scroll above the actions when they are taller than the
    // screen leaves the card.
    auto texts = ScrollView::create();
    texts->setTag(textAreaTag);
    texts->setShowsHorizontalScrollIndicator(false);
    box->addSubview(texts);

    if (m_hasTitle) {
        auto label = Label::create();
        label->setText(title());
        label->setFont(alertFont(17, FontWeight::Semibold));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        texts->addSubview(label);
    }
    if (m_message) {
        auto label = Label::create();
        label->setText(*m_message);
        label->setFont(alertFont(13, FontWeight::Regular));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        texts->addSubview(label);
    }
    for (auto& field : m_textFields)
        texts->addSubview(field);

    // Action sheets list the cancel action last, as the platform shows it.
    std::vector<std::shared_ptr<AlertAction>> ordered = m_actions;
    if (m_style == AlertControllerStyle::ActionSheet)
        std::stable_partition(ordered.begin(), ordered.end(),
            [](auto& action) { return action->style() != AlertActionStyle::Cancel; });
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    for (auto& action : ordered) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(action->title());
        // The title is centred on the whole action row: a label cut to the metric's width
        // of a short title ("NO") would narrow the face drawing it into a condensed cut.
        button->setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
        // The preferred action's title is bold. When none is set, the cancel action's title is
        // bold instead.
        bool preferred = action == m_preferredAction
            || (!m_preferredAction && action->style() == AlertActionStyle::Cancel);
        button->setFont(alertFont(17, preferred ? FontWeight::Semibold : FontWeight::Regular));
        // A title colour set on the action wins over the destructive red.
        if (action->titleTextColor())
            button->setTitleColor(action->titleTextColor());
        else if (action->style() == AlertActionStyle::Destructive)
            button->setTitleColor(Color::red());
        button->setEnabled(action->isEnabled());
        std::weak_ptr<AlertAction> weakAction = action;
        // Weak captures, so the button keeps neither the alert nor the action alive. If either is
        // gone, the tap does nothing.
        button->addTarget(ControlEvent::TouchUpInside, [weakSelf, weakAction](Control&) {
            auto self = weakSelf.lock();
            auto tapped = weakAction.lock();
            if (self && tapped)
                self->tapAction(*tapped);
        });
        box->addSubview(button);
    }
    // Lays the new card out at once, so it has frames before the next layout pass.
    layoutContent();
}

void AlertController::layoutContent()
{
    auto root = viewIfLoaded();
    if (!root)
        return;
    auto box = root->viewWithTag(contentBoxTag);
    if (!box)
        return;
    Rect bounds = root->bounds();
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    // For a sheet, a width under 16 pt gives 0, never a negative width.
    double width
        = sheet ? std::max(0.0, bounds.width() - 2 * sheetMargin) : std::min(alertWidth, bounds.width());
    double innerWidth = std::max(0.0, width - 2 * padding);
    auto texts = box->viewWithTag(textAreaTag);
    double y = 0;
    bool firstText = true;
    // Subview order is title, message, then fields. The first label starts 20 pt down and later
    // labels 4 pt below the one before. Each field starts 8 pt below the view before it and is 30
    // pt tall.
    for (auto& subview : texts ? texts->subviews() : std::vector<std::shared_ptr<View>> {}) {
        if (auto label = std::dynamic_pointer_cast<Label>(subview)) {
            y += firstText ? padding + 4 : 4;
            firstText = false;
            double height = label->sizeThatFits({ innerWidth, 0 }).height;
            label->setFrame({ padding, y, innerWidth, height });
            y += height;
        } else if (std::dynamic_pointer_cast<TextField>(subview)) {
            y += 8;
            subview->setFrame({ padding, y, innerWidth, textFieldHeight });
            y += textFieldHeight;
        }
    }
    // An alert with only actions keeps y at 0, so it has no text area at all.
    if (!firstText || !m_textFields.empty())
        y += padding;
    double actionsHeight = 0;
    for (auto& subview : box->subviews()) {
        if (std::dynamic_pointer_cast<Button>(subview))
            actionsHeight += actionHeight;
    }
    // The card stays inside the safe area with a margin, and above the keyboard while it is
    // up (centred in the room the keyboard leaves, a sheet resting on the keys); what does
    // not fit of the texts scrolls, the actions always show.
    EdgeInsets safe = root->safeAreaInsets();
    const double top = bounds.minY() + safe.top;
    double floor = bounds.maxY() - safe.bottom;
    std::optional<double> keyboardTop;
    if (const auto& environment = Environment::current(); environment.isKeyboardShown()) {
        // Converts the keyboard frame, given in window coordinates, into the root view's
        // coordinates.
        Rect keyboard = root->convertRectFrom(environment.keyboardFrame(), nullptr);
        // Only a keyboard that overlaps the span between the safe top and the floor raises the
        // floor.
        if (keyboard.minY() < floor && keyboard.maxY() > top) {
            keyboardTop = std::max(top, keyboard.minY());
            floor = *keyboardTop;
        }
    }
    // For example, with top 40 and floor 600 the room is 528. With two actions taking 88, the
    // texts get at most 440, and the rest scrolls within a content height of y.
    double room = std::max(0.0, floor - top - 2 * padding);
    // Clamped at 0, so when the actions alone overflow the room the texts shrink to nothing, and
    // the actions still show at full height.
    double textHeight = std::max(0.0, std::min(y, room - actionsHeight));
    if (texts) {
        texts->setFrame({ 0, 0, width, textHeight });
        auto scroll = std::static_pointer_cast<ScrollView>(texts);
        scroll->setContentSize({ width, y });
    }
    double bottom = textHeight;
    for (auto& subview : box->subviews()) {
        if (std::dynamic_pointer_cast<Button>(subview)) {
            subview->setFrame({ 0, bottom, width, actionHeight });
            bottom += actionHeight;
        }
    }
    double x = bounds.midX() - width / 2;
    double centreY = keyboardTop ? (top + floor) / 2 : bounds.midY();
    // A sheet rests sheetMargin above the floor: with a floor of 600 and a card 200 pt tall, its
    // top is at 392. An alert is centred on the bounds, or between the top and the keyboard when
    // the keyboard is up.
    double cardTop = sheet ? floor - sheetMargin - bottom : centreY - bottom / 2;
    box->setFrame({ x, std::round(cardTop), width, bottom });
}

} // namespace ui
