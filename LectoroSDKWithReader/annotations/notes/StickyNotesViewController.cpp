/*
 * Runs the sticky-note card that sits over the dimmed page: a header of buttons, a container
 * holding the highlighted passage, the note text and a comments table, a footer with the time, a
 * colour strip and a post row, and a comment bar. The build methods create the views and keep the
 * constraints whose constants later code changes. viewDidLoad adds observers, the table, the
 * colour list, a dismissing tap and a voice recognizer. viewWillAppear then applies defaults,
 * fills the views from m_record and builds the share pop-up, in that order. The record's received,
 * shared and teacher-review flags and the user's role decide what is editable or shown, and m_seat
 * is the delegate for text input, the table, the tap and dictation.
 */
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"

#include "LectoroSDKWithReader/annotations/notes/NoteVoiceRecognizer.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesSeat.h"
#include "LectoroSDKWithReader/foundation/AccessibilityIdentifiers.h"
#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/foundation/UITextViewPlaceholder.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace lectoro {

namespace {

constexpr const char* stickyAccessibilityTable = "ReaderLectoroAccessibility";
constexpr const char* instructorRole = "INSTRUCTOR";
// Key read from the standard user defaults for the dictation language; when no value is saved, an
// empty code is used.
constexpr const char* dictationLanguageKey = "SelectedLanguage";
// The icon font's microphone, as the search's voice button draws it.
constexpr const char* dictationMicGlyph = "\xea\x9f\xbd"; // U+A7FD

// Falls back to the system font at the same size when the custom font, with or without the weight,
// is not available.
ui::Font stickyCustomFont(double size, std::optional<ui::FontWeight> weight = std::nullopt)
{
    auto font = weight ? getCustomFontForWeight(size, *weight) : getCustomFont(size);
    return font ? *font : ui::Font::systemFont(size);
}

// The glow behind a microphone: shown only while a dictation listens, and never in a
// finger's way.
void quietGlow(ui::Button& glow)
{
    glow.setHidden(true);
    glow.setUserInteractionEnabled(false);
}

// An empty title leaves the button untitled instead of setting an empty string.
std::shared_ptr<ui::Button> stickyButton(const std::string& title = {})
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    if (!title.empty())
        button->setTitle(title);
    return button;
}

} // namespace

// The controller is handed out in a shared_ptr because its button and observer callbacks bind
// through weak_from_this, which only works once a shared_ptr owns the object. The seat is built
// afterwards, with a reference to the finished controller.
std::shared_ptr<StickyNotesViewController> StickyNotesViewController::create()
{
    auto controller = std::shared_ptr<StickyNotesViewController>(new StickyNotesViewController());
    controller->m_seat = std::make_shared<Seat>(*controller);
    return controller;
}

StickyNotesViewController::StickyNotesViewController() = default;

// Sets *m_alive to false, then detaches the seat, which was built with a reference to this
// controller and is handed out as a delegate.
StickyNotesViewController::~StickyNotesViewController()
{
    *m_alive = false;
    if (m_seat)
        m_seat->detach();
}

std::string StickyNotesViewController::localized(const std::string& key) const
{
    return LocalizationHelper::localizedStringWithKey(key);
}

bool StickyNotesViewController::isPad() const
{
    return ui::Environment::current().isPad();
}

bool StickyNotesViewController::isReceived() const
{
    return m_record && m_record->isReceived;
}

bool StickyNotesViewController::isShared() const
{
    return m_record && m_record->isShare;
}

bool StickyNotesViewController::isInstructor() const
{
    // The role must equal "INSTRUCTOR" exactly; without a user this is false.
    return m_user && m_user->role == instructorRole;
}

bool StickyNotesViewController::isTeacherReviewNote() const
{
    return m_record && m_record->isTeacherReviewNote;
}

bool StickyNotesViewController::hasPassageText() const
{
    return m_record && !m_record->text.empty();
}

// Posts the work to the main run loop holding only a weak pointer, so if the controller is gone
// when the work runs, the work is dropped.
void StickyNotesViewController::onMain(std::function<void(StickyNotesViewController&)> work)
{
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    base::RunLoop::main().post([weak, work = std::move(work)] {
        if (auto self = weak.lock())
            work(static_cast<StickyNotesViewController&>(*self));
    });
}

// The selected row names the colour while it indexes the list. With five colours, row 2 gives
// entry 2, while -1 or 5 falls back to the record's colour, and no record gives an empty string.
std::string StickyNotesViewController::chosenColor() const
{
    if (m_selectedrow >= 0 && static_cast<size_t>(m_selectedrow) < m_colorsArray.size())
        return m_colorsArray[static_cast<size_t>(m_selectedrow)];
    return m_record ? m_record->backgroundColor.str() : std::string();
}

bool StickyNotesViewController::colorChanged() const
{
    return m_record && chosenColor() != m_record->backgroundColor;
}

bool StickyNotesViewController::textChanged() const
{
    // The text is trimmed of whitespace and newlines first, so adding only trailing spaces or a
    // final newline does not count as a change; no record means no change.
    return m_record && m_record->noteText != base::trimWhitespaceAndNewlines(m_noteTextView->text());
}

// A disabled button is also faded to disabledAlpha so it looks inactive.
void StickyNotesViewController::setEnabled(ui::Button& button, bool enabled, double disabledAlpha)
{
    button.setEnabled(enabled);
    button.setAlpha(enabled ? 1.0 : disabledAlpha);
}

// The header, the background and the footer share the colour; a hex string that does not parse
// leaves all three as they were.
void StickyNotesViewController::applyHeaderColor(const std::string& hex)
{
    auto color = UIColorExpanded::colorWithHexString(hex);
    if (!color)
        return;
    m_headerView->setBackgroundColor(*color);
    m_backgroundView->setBackgroundColor(*color);
    m_footerView->setBackgroundColor(*color);
}

// MARK: - Views

void StickyNotesViewController::loadView()
{
    ui::ViewController::loadView();
    view()->setFrame(ui::Environment::current().screenBounds());
    // The page stays in sight behind the card, dimmed, so the card reads as on top of it.
    view()->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    buildViews();
}

// The two containers and the footer are made first because buildHeader, buildCard and
// buildCommentBar add their views into them.
void StickyNotesViewController::buildViews()
{
    auto root = view();
    m_stickyNoteContainerView = ui::View::create();
    root->addSubview(m_stickyNoteContainerView);
    m_containerView = ui::View::create();
    m_stickyNoteContainerView->addSubview(m_containerView);
    m_backgroundView = ui::View::create();
    m_containerView->addSubview(m_backgroundView);
    m_footerView = ui::View::create();
    m_stickyNoteContainerView->addSubview(m_footerView);
    buildHeader();
    buildCard();
    buildCommentBar();

    // An iPad's card is centred, its areas as high as the height constraint says; a phone's
    // card reaches down to the keyboard by its bottom constraint. Each device activates the
    // one that holds its card; the other only keeps its constant for the rules.
    m_cardHeight = m_containerView->heightAnchor().constraintEqualToConstant(StickyNoteRules::padCardHeightAtRest);
    m_cardBottom = root->bottomAnchor().constraintEqualTo(m_stickyNoteContainerView->bottomAnchor(), 0);
    activateCardConstraints();
}

void StickyNotesViewController::buildHeader()
{
    m_headerView = ui::View::create();
    m_stickyNoteContainerView->addSubview(m_headerView);
    // The header's first subview carries the card's colour behind the buttons.
    m_headerView->addSubview(ui::View::create());
    m_backButton = stickyButton();
    m_titleButton = stickyButton();
    m_shareButton = stickyButton(ICON_SHARE_NOTE);
    m_deleteButton = stickyButton(ICON_DELETE_OUTLINE);
    // The "more" glyph opens the share/save pop-up.
    m_moreButton = stickyButton("\u013E");
    // All five header buttons join the header after its colour view, so they draw on top of it.
    for (const auto& button : { m_backButton, m_titleButton, m_shareButton, m_deleteButton, m_moreButton })
        m_headerView->addSubview(button);
    // These widths are kept so that showShareButton and updateStickyNoteIfItIsRecieved can narrow
    // the share and more buttons.
    m_shareWidth = m_shareButton->widthAnchor().constraintEqualToConstant(50.0);
    m_moreWidth = m_moreButton->widthAnchor().constraintEqualToConstant(56.0);

    // Each target holds a weak pointer, so the buttons do not keep the controller alive, and a tap
    // after the controller is gone does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto bind = [weak](ui::Button& button, void (StickyNotesViewController::*action)()) {
        button.addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                (static_cast<StickyNotesViewController&>(*self).*action)();
        });
    };
    bind(*m_backButton, &StickyNotesViewController::backbuttonAciton);
    bind(*m_deleteButton, &StickyNotesViewController::deleteButtonAction);
    bind(*m_shareButton, &StickyNotesViewController::shareButtonAction);
    bind(*m_moreButton, &StickyNotesViewController::moreButtonAction);
}

void StickyNotesViewController::buildCard()
{
    m_passageContainer = ui::View::create();
    m_selectedTextTextView = ui::TextView::create();
    m_selectedTextTextView->setEditable(false);
    m_passageContainer->addSubview(m_selectedTextTextView);
    m_separator = ui::View::create();
    m_noteContainer = ui::View::create();
    m_noteTextView = ui::TextView::create();
    // Text changes in the note go to the seat as the text view's delegate.
    m_noteTextView->setDelegate(m_seat);
    m_noteContainer->addSubview(m_noteTextView);
    m_micButton = stickyButton();
    m_micAnimateButton = stickyButton();
    // The glow is added before the mic button, so it lies beneath it.
    quietGlow(*m_micAnimateButton);
    m_noteContainer->addSubview(m_micAnimateButton);
    m_noteContainer->addSubview(m_micButton);
    m_timeLabel = ui::Label::create();
    m_colorStrip = ui::View::create();
    m_tableview = ui::TableView::create();
    m_postRow = ui::View::create();
    // The post row's cancel and post read as the pop-up's close and save.
    m_noteCancelButton = stickyButton(ICON_CLOSE);
    m_postButton = stickyButton(ICON_SAVE);
    m_postRow->addSubview(m_noteCancelButton);
    m_postRow->addSubview(m_postButton);
    // The card's shared areas lie in the container; the time, the strip and the post row
    // below it, so the areas' rules share the container's height alone.
    for (const auto& part :
        { m_passageContainer, m_separator, m_noteContainer, std::static_pointer_cast<ui::View>(m_tableview) })
        m_containerView->addSubview(part);
    for (const auto& part : { std::static_pointer_cast<ui::View>(m_timeLabel), m_colorStrip, m_postRow })
        m_footerView->addSubview(part);

    // The passage height starts at 0, and the strip width stays at 0 until the colour count is
    // known; these constraints are kept for later code to change.
    m_passageHeight = m_passageContainer->heightAnchor().constraintEqualToConstant(0);
    m_separatorHeight = m_separator->heightAnchor().constraintEqualToConstant(1.0);
    m_noteTopGap = m_noteContainer->topAnchor().constraintEqualTo(m_separator->bottomAnchor(), 8.0);
    m_noteHeight = m_noteContainer->heightAnchor().constraintEqualToConstant(200.0);
    m_postRowHeight = m_postRow->heightAnchor().constraintEqualToConstant(postRowHeight);
    m_timeHeight = m_timeLabel->heightAnchor().constraintEqualToConstant(timeLabelHeight);
    m_micWidth = m_micButton->widthAnchor().constraintEqualToConstant(40.0);
    m_stripWidth = m_colorStrip->widthAnchor().constraintEqualToConstant(0);

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto bind = [weak](ui::Button& button, void (StickyNotesViewController::*action)()) {
        button.addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto self = weak.lock())
                (static_cast<StickyNotesViewController&>(*self).*action)();
        });
    };
    bind(*m_postButton, &StickyNotesViewController::postButtonAction);
    bind(*m_noteCancelButton, &StickyNotesViewController::noteCancelButtonAction);
    bind(*m_micButton, &StickyNotesViewController::micButtonAciton);
}

void StickyNotesViewController::buildCommentBar()
{
    m_commentBar = ui::View::create();
    m_containerView->addSubview(m_commentBar);
    m_commentField = ui::TextField::create();
    m_commentField->setDelegate(m_seat);
    m_commentPostButton = stickyButton();
    m_commentMicButton = stickyButton();
    m_commentMicAnimateButton = stickyButton();
    quietGlow(*m_commentMicAnimateButton);
    for (const auto& part : { std::static_pointer_cast<ui::View>(m_commentField),
             std::static_pointer_cast<ui::View>(m_commentMicAnimateButton),
             std::static_pointer_cast<ui::View>(m_commentMicButton),
             std::static_pointer_cast<ui::View>(m_commentPostButton) })
        m_commentBar->addSubview(part);
    // At rest the bar is a comment box high; the rules close it where a note takes none.
    m_commentBoxHeight = m_commentBar->heightAnchor().constraintEqualToConstant(StickyNoteRules::commentBoxHeight);
    m_commentMicWidth = m_commentMicButton->widthAnchor().constraintEqualToConstant(40.0);

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    m_commentPostButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            static_cast<StickyNotesViewController&>(*self).commentPostButton();
    });
    m_commentMicButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            static_cast<StickyNotesViewController&>(*self).commentMicButtonAciton();
    });
}

// Returns null for an index past the last swatch.
std::shared_ptr<ui::Button> StickyNotesViewController::swatchAtIndex(size_t index) const
{
    return index < m_swatches.size() ? m_swatches[index] : nullptr;
}

// MARK: - Loading

void StickyNotesViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto& center = base::NotificationCenter::defaultCenter();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Keyboard show and hide notifications reach the controller through weak pointers; the
    // observer tokens are kept in m_observers.
    m_observers.push_back(
        center.addObserver(ui::KeyboardWillShowNotification, nullptr, [weak](const base::Notification& note) {
            if (auto self = weak.lock())
                static_cast<StickyNotesViewController&>(*self).keyboardWillShow(note);
        }));
    m_observers.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const base::Notification& note) {
            if (auto self = weak.lock())
                static_cast<StickyNotesViewController&>(*self).keyboardWillHide(note);
        }));
    // Registers the comment cell, makes the seat the table's source, fills the colour list and
    // builds the strip, all before the theme colours are applied.
    registerCellsAndSetColorsDate();
    setupThemeColor();

    m_tapRecognizer = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            static_cast<StickyNotesViewController&>(*self).dismissController();
    });
    // Taps are not cancelled for the views under them, so the card's buttons still get their
    // touches while the recognizer also sees the tap.
    m_tapRecognizer->setCancelsTouchesInView(false);
    m_tapRecognizer->setDelegate(m_seat);
    view()->addGestureRecognizer(m_tapRecognizer);

    setAccessibility();

    m_voiceManager = NoteVoiceRecognizer::create(m_seat);
    // Dictation stops on its own after the set time of 3. It uses the language saved under the
    // defaults key, or an empty code if none is saved.
    m_voiceManager->setAutoStopVoiceRecognizingTime(3);
    m_voiceManager->setLanguageCode(
        base::UserDefaults::standard().stringForKey(dictationLanguageKey).value_or(""));
    m_isVoiceManagerActive = false;

    // When the app is about to resign active, a dictation in progress is cancelled; nothing
    // happens if the controller is gone or no dictation is running.
    m_observers.push_back(center.addObserver(
        ui::ApplicationWillResignActiveNotification, nullptr, [weak](const base::Notification&) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& editor = static_cast<StickyNotesViewController&>(*self);
            if (editor.m_isVoiceManagerActive && editor.m_voiceManager)
                editor.m_voiceManager->cancelRecognization();
        }));
}

void StickyNotesViewController::registerCellsAndSetColorsDate()
{
    m_tableview->registerCellClass(StickyNoteCommentCell::reuseIdentifier,
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
            return StickyNoteCommentCell::create(ui::TableViewCellStyle::Default, identifier);
        });
    // A footer as wide as the screen and 0.1 high, with rows sized by their content from an
    // estimate of 90.
    auto footer
        = ui::View::create(ui::Rect { { 0, 0 }, { ui::Environment::current().screenSize().width, 0.1 } });
    m_tableview->setTableFooterView(footer);
    m_tableview->setRowHeight(ui::TableViewAutomaticDimension);
    m_tableview->setEstimatedRowHeight(90.0);
    m_tableview->setDataSource(m_seat);
    m_tableview->setDelegate(m_seat);

    m_colorsArray.clear();
    // Only the string entries of the theme's colour array are kept; without a theme or an array,
    // the list stays empty and the strip has no swatches.
    if (m_theme && m_theme->highlight_Color_Array()) {
        for (const auto& entry : *m_theme->highlight_Color_Array()) {
            if (auto text = entry.asString())
                m_colorsArray.push_back(*text);
        }
    }
    const double n = static_cast<double>(m_colorsArray.size());
    // Each swatch takes its side plus a 10-point gap: six colours give 6 × 42 = 252 points on an
    // iPad and 6 × 40 = 240 on a phone.
    m_stripWidth->setConstant(isPad() ? n * 32.0 + n * 10.0 : n * 30.0 + n * 10.0);
    // The first colour stays selected until setUpDataForhighlight finds the record's colour.
    m_selectedrow = 0;
    reloadStrip();
}

void StickyNotesViewController::reloadStrip()
{
    const bool pad = isPad();
    // A swatch is a ring (the container, bordered in the selection colour) around an
    // inset disc of the colour (the button).
    const double side = pad ? 32.0 : 30.0;
    const double ringRadius = pad ? 16.0 : 15.0;
    const double discRadius = pad ? 11.0 : 10.0;
    constexpr double discInset = 5.0;
    // Swatches are rebuilt only when the colour count changes, and each old swatch's ring is
    // removed from the strip first. With the same count, the existing swatches are only restyled
    // below.
    if (m_swatches.size() != m_colorsArray.size()) {
        for (const auto& swatch : m_swatches) {
            if (auto ring = swatch->superview())
                ring->removeFromSuperview();
        }
        m_swatches.clear();
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        for (size_t index = 0; index < m_colorsArray.size(); ++index) {
            auto ring = ui::View::create(
                ui::Rect { { static_cast<double>(index) * (side + 10.0), 5.0 }, { side, side } });
            auto swatch = stickyButton();
            ring->addSubview(swatch);
            swatch->setTranslatesAutoresizingMaskIntoConstraints(false);
            ui::Constraint::activate({
                swatch->leadingAnchor().constraintEqualTo(ring->leadingAnchor(), discInset),
                ring->bottomAnchor().constraintEqualTo(swatch->bottomAnchor(), discInset),
                swatch->widthAnchor().constraintEqualToConstant(2 * discRadius),
                swatch->heightAnchor().constraintEqualToConstant(2 * discRadius),
            });
            // The frame repeats the constraints so the disc is already in place before layout. On
            // an iPad the 22-point disc sits at (5, 32 - 5 - 22 = 5), centred in the 32-point
            // ring.
            swatch->setFrame(ui::Rect {
                { discInset, side - discInset - 2 * discRadius }, { 2 * discRadius, 2 * discRadius } });
            // Tags run from 1, so the first swatch reports 1 to didSelectColorButton.
            swatch->setTag(static_cast<int>(index) + 1);
            swatch->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& control) {
                if (auto self = weak.lock())
                    static_cast<StickyNotesViewController&>(*self).didSelectColorButton(control.tag());
            });
            m_colorStrip->addSubview(ring);
            m_swatches.push_back(swatch);
        }
    }
    for (size_t index = 0; index < m_swatches.size(); ++index) {
        auto& swatch = *m_swatches[index];
        auto ring = swatch.superview();
        auto color = UIColorExpanded::colorWithHexString(m_colorsArray[index]);
        swatch.setBackgroundColor(color);
        swatch.layer()->setCornerRadius(discRadius);
        swatch.setClipsToBounds(true);
        // The card takes the chosen colour, so a disc needs its own edge to show on it.
        swatch.layer()->setBorderWidth(1.0);
        swatch.layer()->setBorderColor(ui::Color::black().withAlpha(0.3));
        ring->setBackgroundColor(ui::Color::clear());
        ring->layer()->setBorderWidth(1.0);
        ring->layer()->setCornerRadius(ringRadius);
        ring->setClipsToBounds(true);
        // Only the selected ring gets the theme's border colour; the others keep a clear border.
        const bool selected = static_cast<int>(index) == m_selectedrow;
        ui::Color border = ui::Color::clear();
        if (selected && m_theme && m_theme->note_selected_icon_border())
            border = *m_theme->note_selected_icon_border();
        ring->layer()->setBorderColor(border);
        // The identifier uses the parsed colour's hex with a leading #, or the list entry as given
        // when it does not parse.
        std::string hex = color ? "#" + UIColorExpanded::hexStringFromColor(*color) : m_colorsArray[index];
        swatch.setAccessibilityIdentifier("stickyNote_" + hex);
        // The label reads the localized colour word, prefixed by the selected word for the chosen
        // swatch, followed by the 1-based position.
        std::string state = localized("ACCESSIBILITY_COLOR");
        if (selected)
            state = localized("ACCESSIBILITY_SELECTED") + " " + state;
        swatch.setAccessibilityLabel(AccessibilityHelper::accessibilityLabelForElementID(
            "ReaderHighlightPopUpColor", stickyAccessibilityTable, state + " " + std::to_string(index + 1)));
    }
}

void StickyNotesViewController::setupThemeColor()
{
    // Without a theme nothing is recoloured; with one, each colour is applied only if the theme
    // defines it.
    if (!m_theme)
        return;
    auto& theme = *m_theme;
    auto apply = [](const std::optional<ui::Color>& color, const std::function<void(const ui::Color&)>& set) {
        if (color)
            set(*color);
    };
    apply(theme.note_contextualtext_color(),
        [this](const ui::Color& c) { m_selectedTextTextView->setTextColor(c); });
    apply(theme.note_description_color(), [this](const ui::Color& c) { m_noteTextView->setTextColor(c); });
    apply(theme.note_note_text_color(), [this](const ui::Color& c) { m_timeLabel->setTextColor(c); });
    apply(theme.note_hint_text_color(),
        [this](const ui::Color& c) { UITextViewPlaceholder::setPlaceholderColor(*m_noteTextView, c); });
    apply(theme.note_popup_background(), [this](const ui::Color& c) {
        // Relies on buildHeader having added the colour view as the header's first subview.
        m_headerView->subviews().front()->setBackgroundColor(c);
        m_containerView->setBackgroundColor(c);
    });
    apply(theme.note_back_icon_color(), [this](const ui::Color& c) { m_backButton->setTitleColor(c); });
    apply(theme.share_icon_color(), [this](const ui::Color& c) {
        m_commentPostButton->setTitleColor(c);
        m_moreButton->setTitleColor(c);
        m_noteCancelButton->setTitleColor(c);
        for (const auto& button : { m_shareButton, m_postButton, m_deleteButton }) {
            button->setTitleColor(c);
            // The three buttons that updateView and the record logic disable get a 0.4-alpha title
            // for the disabled state.
            button->setTitleColor(c.withAlpha(0.4), ui::ControlState::Disabled);
        }
        // The mic titles are coloured only when audio notes are enabled, since updateView gives
        // the mics their glyph only then.
        if (m_isAudioSearchNoteEnabled) {
            m_micButton->setTitleColor(c);
            m_commentMicButton->setTitleColor(c);
        }
    });
    apply(theme.note_title_color(), [this](const ui::Color& c) { m_titleButton->setTitleColor(c); });
    apply(theme.comments_bottom_panel_background(),
        [this](const ui::Color& c) { m_commentBar->setBackgroundColor(c); });
}

void StickyNotesViewController::setAccessibility()
{
    m_backButton->setAccessibilityIdentifier(STICKY_NOTE_BACK_BUTTON);
    m_titleButton->setAccessibilityIdentifier(STICKY_NOTE_TITLE_BUTTON);
    m_deleteButton->setAccessibilityIdentifier(STICKY_NOTE_DELETE_BUTTON);
    m_selectedTextTextView->setAccessibilityIdentifier(STICKY_NOTE_SELECTED_TEXT_TEXT_VIEW);
    m_noteTextView->setAccessibilityIdentifier(STICKY_NOTE_NOTE_TEXT_VIEW);
    m_postButton->setAccessibilityIdentifier(STICKY_NOTE_POST_BUTTON);
    m_shareButton->setAccessibilityIdentifier(STICKY_NOTE_SHARE_BUTTON);
    m_commentField->setAccessibilityIdentifier(STICKY_NOTE_COMMENT_TEXT_FIELD);
    m_commentPostButton->setAccessibilityIdentifier(STICKY_NOTE_COMMENT_POST_BUTTON);
    m_moreButton->setAccessibilityIdentifier(STICKY_NOTE_MORE_BUTTON);
    const std::pair<ui::View*, const char*> labels[] = {
        { m_backButton.get(), "BackButton" },
        { m_deleteButton.get(), "ReaderStickyNotesDeleteButton" },
        { m_shareButton.get(), "ReaderStickyNotesShareButton" },
        { m_selectedTextTextView.get(), "ReaderStickyNotesSelectedTextTextView" },
        { m_noteTextView.get(), "ReaderStickyNotesNoteTextView" },
        { m_postButton.get(), "ReaderStickyNotesPostButton" },
        { m_commentPostButton.get(), "ReaderStickyNotesCommentPostButton" },
        { m_moreButton.get(), "ReaderStickyNotesMoreButton" },
    };
    // Each view gets the label looked up for its element in the reader's accessibility table, with
    // no extra text.
    for (const auto& [view, element] : labels)
        view->setAccessibilityLabel(
            AccessibilityHelper::accessibilityLabelForElementID(element, stickyAccessibilityTable, ""));
}

// MARK: - Opening

void StickyNotesViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Order matters: updateView sets fonts and the default enabled states, and
    // setUpDataForhighlight then overrides them from the record. addShareSavePop needs the header
    // and comment bar, and it returns at once on later appearances.
    updateView();
    setUpDataForhighlight();
    addShareSavePop();
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

void StickyNotesViewController::updateView()
{
    const std::string iconFont = MVIconFontConstants::getFontName();
    // With audio notes off, the mic buttons stay in place but take no width.
    if (m_isAudioSearchNoteEnabled) {
        for (const auto& mic : { m_micButton, m_commentMicButton }) {
            mic->titleLabel()->setFont(ui::Font(iconFont, 21.0));
            mic->setTitle(dictationMicGlyph);
        }
    } else {
        m_micWidth->setConstant(0.0);
        m_commentMicWidth->setConstant(0.0);
    }
    m_backButton->titleLabel()->setFont(ui::Font(iconFont, 26.0));
    // The header's share, delete and "more" titles, the comment's send arrow and the post row
    // are glyphs: in any other face they read as letters.
    for (const auto& button :
        { m_shareButton, m_deleteButton, m_moreButton, m_commentPostButton, m_noteCancelButton, m_postButton })
        button->titleLabel()->setFont(ui::Font(iconFont, 22.0));
    m_titleButton->titleLabel()->setFont(stickyCustomFont(20.0, ui::FontWeight::Light));
    m_titleButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_titleButton->setTitle(localized("NOTE"));
    m_timeLabel->setFont(stickyCustomFont(13.0));
    m_selectedTextTextView->setFont(stickyCustomFont(17.0));
    m_commentField->setFont(stickyCustomFont(14.0));
    if (m_theme && m_theme->comments_bottom_panel_text_color())
        m_commentField->setTextColor(*m_theme->comments_bottom_panel_text_color());
    m_commentField->setPlaceholder(localized("WRITE_YOUR_COMMENT_HERE"));
    m_noteTextView->setFont(stickyCustomFont(17.0, ui::FontWeight::Light));

    // Having no settings counts as sharing off.
    if (!m_settings || !m_settings->isSharingEnabled())
        showShareButton(false);

    // On an iPad the card floats with its own shadow and the header casts a light one, and the
    // back title is empty; a phone shows the back glyph instead.
    if (isPad()) {
        m_stickyNoteContainerView->setBackgroundColor(ui::Color::clear());
        m_stickyNoteContainerView->setClipsToBounds(false);
        auto card = m_stickyNoteContainerView->layer();
        card->setShadowColor(ui::Color::black());
        card->setShadowOffset(ui::Size { 0, 4.0 });
        card->setShadowRadius(4.0);
        card->setShadowOpacity(0.5);
        m_headerView->setClipsToBounds(false);
        auto header = m_headerView->layer();
        header->setShadowColor(ui::Color::black());
        header->setShadowOffset(ui::Size { 0, 4.0 });
        header->setShadowOpacity(0.1);
        header->setShadowRadius(1.0);
        m_backButton->setTitle(std::string());
    } else {
        m_backButton->setTitle(std::string(ICON_BACK));
    }

    // The comment send button starts disabled at half alpha, and the same arrow is set for the
    // normal and the selected state.
    setEnabled(*m_commentPostButton, false, 0.5);
    m_commentPostButton->setTitle(std::string(SEND_ARROW_ICON));
    m_commentPostButton->setTitle(std::string(SEND_ARROW_ICON), ui::ControlState::Selected);
    m_commentPostButton->setHidden(false);
    m_commentBar->layer()->setBorderWidth(0.6);
    m_commentBar->layer()->setCornerRadius(4.0);
    if (auto border = UIColorExpanded::colorWithHexString("#DFDFDF"))
        m_commentBar->layer()->setBorderColor(*border);

    // Both text views drop their insets and scroll to the top, so their text begins at the edge.
    for (const auto& textView : { m_selectedTextTextView, m_noteTextView }) {
        textView->setTextContainerInset(ui::EdgeInsets {});
        textView->setContentOffset(ui::Point {});
    }
    UITextViewPlaceholder::setPlaceholder(*m_noteTextView, localized("Enter_Note"));
    if (ui::Environment::current().isRightToLeft())
        m_noteTextView->setTextAlignment(ui::TextAlignment::Right);

    // These are the defaults before the record is read: post off, share and delete on, note
    // editable. setUpDataForhighlight changes them per note.
    setEnabled(*m_postButton, false);
    setEnabled(*m_shareButton, true);
    setEnabled(*m_deleteButton, true);
    m_noteTextView->setEditable(true);
    view()->setNeedsLayout();
}

void StickyNotesViewController::setUpDataForhighlight()
{
    if (!m_record)
        return;
    // Takes the last matching colour. With no match, m_selectedrow keeps its earlier value, which
    // is 0 after registerCellsAndSetColorsDate, and row 0 is also chosen when the record's colour
    // is the first entry.
    for (size_t index = 0; index < m_colorsArray.size(); ++index) {
        if (m_colorsArray[index] == m_record->backgroundColor)
            m_selectedrow = static_cast<int>(index);
    }
    reloadStrip();
    // A colour the list no longer offers gives way to the first one (a received note keeps
    // the sender's colour).
    if (m_selectedrow == 0 && !m_record->isReceived && !m_colorsArray.empty())
        m_record->backgroundColor = m_colorsArray.front();

    // A note with text shows its date as the rules format it; an empty, new note reads as just
    // now.
    if (!m_record->noteText.empty()) {
        std::string once = StickyNoteRules::noteDisplayTime(m_record->getDisplayDate());
        m_timeLabel->setText(once);
    } else {
        m_timeLabel->setText(localized("JUST_NOW"));
    }

    // Comments come from the record when they are a list; anything else clears them.
    if (const auto* comments = m_record->noteComments.asList())
        m_commentsArray = *comments;
    else
        m_commentsArray.clear();
    reloadTable();

    m_separatorHeight->setConstant(hasPassageText() ? 1.0 : 0.0);
    setTextViewData();

    // For a note with text, comments show the table, lock the note and size the areas for them.
    // Without comments, an own note closes the comment box, and a teacher review seen by a
    // non-instructor is locked with no post row. A received or shared note is locked: an
    // instructor keeps a comment box of the standard height and no post row, while others get no
    // box and lose the post row only when the note is received.
    if (!m_record->noteText.empty()) {
        const bool receivedOrShared = m_record->isReceived || m_record->isShare;
        if (!m_commentsArray.empty()) {
            m_tableview->setHidden(false);
            m_noteTextView->setEditable(false);
            heightOfViewsForNoteWithComments();
        } else if (!receivedOrShared) {
            hideTableViewAndCommentsBoxHeight(0.0);
            if (isTeacherReviewNote() && !isInstructor()) {
                m_noteTextView->setEditable(false);
                setPostRowHidden(true);
            }
        } else {
            m_noteTextView->setEditable(false);
            if (isInstructor()) {
                hideTableViewAndCommentsBoxHeight(StickyNoteRules::commentBoxHeight);
                setPostRowHidden(true);
            } else {
                hideTableViewAndCommentsBoxHeight(0.0);
                setPostRowHidden(m_record->isReceived);
            }
        }
        view()->setNeedsLayout();
        updateStickyNoteIfItIsRecieved();
    } else {
        // An empty note is new: the strip hides for a teacher review, post and share are off, the
        // note is editable and focused, comments are closed, and the header takes the selected
        // row's colour unless the note is received.
        if (isTeacherReviewNote())
            setColorStripHidden(true);
        setEnabled(*m_postButton, false);
        setEnabled(*m_shareButton, false);
        m_noteTextView->setEditable(true);
        hideTableViewAndCommentsBoxHeight(0.0);
        m_noteTextView->becomeFirstResponder();
        const bool inList = m_selectedrow >= 0 && static_cast<size_t>(m_selectedrow) < m_colorsArray.size();
        applyHeaderColor(inList && !m_record->isReceived ? m_colorsArray[static_cast<size_t>(m_selectedrow)]
                                                         : m_record->backgroundColor.str());
    }
}

void StickyNotesViewController::setTextViewData()
{
    // Passage text is set only when there is some, while the note text is always set and copied
    // into m_noteTextViewText. Delete is on only when the note has text.
    if (hasPassageText()) {
        m_selectedTextTextView->setText(m_record->text);
        m_selectedTextTextView->setScrollEnabled(true);
    }
    m_noteTextView->setText(m_record->noteText);
    m_noteTextViewText = m_record->noteText;
    setEnabled(*m_deleteButton, !m_noteTextView->text().empty());
}

void StickyNotesViewController::updateStickyNoteIfItIsRecieved()
{
    // True for the user's own note that is not a teacher review, or for a teacher review seen by
    // an instructor. A received note opened by a student, for example, gives false and is locked
    // below.
    const bool ownOrInstructorReview
        = (!m_record->isReceived && !isTeacherReviewNote()) || (isTeacherReviewNote() && isInstructor());
    if (ownOrInstructorReview) {
        // The header takes the selected colour when the row is in range, otherwise the record's
        // colour; the strip hides for a teacher review.
        if (m_selectedrow >= 0 && static_cast<size_t>(m_selectedrow) < m_colorsArray.size())
            applyHeaderColor(m_colorsArray[static_cast<size_t>(m_selectedrow)]);
        else
            applyHeaderColor(m_record->backgroundColor);
        setEnabled(*m_shareButton, true);
        setEnabled(*m_deleteButton, true);
        setColorStripHidden(isTeacherReviewNote());
        m_moreWidth->setConstant(56.0);
        return;
    }
    // A locked note has post, share and delete off, a read-only note, a post row hidden and 0
    // high, and a hidden strip. The more button is also hidden and 2 wide, so the share pop-up
    // cannot be opened.
    setEnabled(*m_postButton, false);
    setEnabled(*m_shareButton, false);
    setEnabled(*m_deleteButton, false);
    m_noteTextView->setEditable(false);
    setPostRowHidden(true);
    m_postRowHeight->setConstant(0.0);
    setColorStripHidden(true);
    m_moreWidth->setConstant(2.0);
    m_moreButton->setHidden(true);
    applyHeaderColor(m_record->backgroundColor);
}

void StickyNotesViewController::showShareButton(bool show)
{
    // Loads the view first, so the width constraint exists even when this runs before the
    // controller has been shown.
    loadViewIfNeeded();
    m_shareWidth->setConstant(show ? 50.0 : 0.0);
    // Folded to no width, its glyph would spill over its neighbours.
    m_shareButton->setHidden(!show);
}

// MARK: - Leaving

void StickyNotesViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Any dictation is cancelled whenever the view disappears, but the leave action runs only when
    // this controller is being dismissed, not on other disappearances.
    if (m_voiceManager)
        m_voiceManager->cancelRecognization();
    if (isBeingDismissed() && m_leaveAction)
        m_leaveAction();
}

} // namespace lectoro
