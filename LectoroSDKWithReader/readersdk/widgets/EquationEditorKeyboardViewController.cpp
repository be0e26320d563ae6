/*
 * Builds an on-screen keyboard for writing an equation answer: a grid of keys under a one-line
 * preview, laid over a dimmed page. The text starts as the answer record's text and changes only
 * through pressKey, which each key's tap calls with that key's title. Action keys instead hand the
 * link, the record and the current text to the delegate. The view is built lazily, so keys() and
 * keyTitled() load it first, and refresh() does nothing until the preview label exists.
 */
#include "LectoroSDKWithReader/readersdk/widgets/EquationEditorKeyboardViewController.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/StackView.h"

#include <algorithm>


namespace lectoro {

std::shared_ptr<EquationEditorKeyboardViewController> EquationEditorKeyboardViewController::create(
    std::shared_ptr<SDKFIBVO> fib)
{
    return std::shared_ptr<EquationEditorKeyboardViewController>(
        new EquationEditorKeyboardViewController(std::move(fib)));
}

// An absent record starts the editor on empty text. The record itself is kept as given and is only
// passed back to the delegate.
EquationEditorKeyboardViewController::EquationEditorKeyboardViewController(std::shared_ptr<SDKFIBVO> fib)
    : m_fib(std::move(fib))
    , m_text(m_fib ? m_fib->text : std::string())
{
}

namespace {

// The keys in rows as they stand on the keyboard; the last row's words are the keyboard's
// own actions, the others type themselves.
const std::vector<std::vector<std::string>>& keyRows()
{
    // Built once on first call and shared by every controller: five rows, the first four of six
    // keys each and the last holding the three action keys.
    static const std::vector<std::vector<std::string>> rows {
        { "7", "8", "9", "+", "(", ")" },
        { "4", "5", "6", "\u2212", "x", "y" },
        { "1", "2", "3", "\u00D7", "^", "\u221A" },
        { "0", ".", "=", "\u00F7", "\u03C0", ICON_BACKSPACE },
        { EquationEditorKeyboardViewController::normalKeyboardKey, EquationEditorKeyboardViewController::closeKey,
            EquationEditorKeyboardViewController::saveKey },
    };
    return rows;
}

// The delete key is known by its icon glyph title, so keyFont, keyAccessibilityLabel and pressKey
// all compare titles against it.
constexpr const char* deleteKey = ICON_BACKSPACE;

// Operators sit on tinted keys and variables are set in italics, as in print, so the
// multiplication sign never passes for the variable x.
bool isVariable(const std::string& title) { return title == "x" || title == "y"; }
// A title counts as an operator only if it is one of these nine strings. Any other title,
// including the point, gets the plain white key and size 20.
bool isOperator(const std::string& title)
{
    static const std::vector<std::string> operators { "+", "\u2212", "\u00D7", "\u00F7", "=", "^", "\u221A", "(", ")" };
    return std::find(operators.begin(), operators.end(), title) != operators.end();
}

// The keys' texts are set in the reader's text face, which has every mathematical sign
// the keys type; the delete key is the icon font's backspace.
ui::Font keyFont(const std::string& title)
{
    if (title == deleteKey)
        return ui::Font(MVLectoroFontManager::getFontName(), 24);
    if (isVariable(title))
        return ui::Font::fromName("OpenSans-Italic", 22).value_or(ui::Font::italicSystemFont(22));
    double size = isOperator(title) ? 24 : 20;
    return ui::Font::fromName("OpenSans-Regular", size).value_or(ui::Font::systemFont(size));
}

// Spoken labels differ from titles only for the delete glyph and the multiplication key. Every
// other key is read by its title.
std::string keyAccessibilityLabel(const std::string& title)
{
    if (title == deleteKey)
        return "Delete";
    if (title == "\u00D7")
        return "Times";
    return title;
}

} // namespace

// The root starts at 768 by 320. The field and panel are pinned to its sides and bottom by
// constraints, so they follow whatever size the host gives it.
void EquationEditorKeyboardViewController::loadView()
{
    auto root = ui::View::create(ui::Rect { { 0, 0 }, { 768, 320 } });
    // The page stays in sight above the keys, under a veil that says it waits.
    root->setBackgroundColor(ui::Color::fromRGBA(0, 0, 0, 0.4));

    // The editing line is a field: its text keeps clear of the field's edges.
    auto field = ui::View::create();
    field->setTranslatesAutoresizingMaskIntoConstraints(false);
    field->setBackgroundColor(ui::Color::white());
    field->layer()->setBorderColor(ui::Color::fromRGBA(0.73, 0.73, 0.75, 1));
    field->layer()->setBorderWidth(1);
    root->addSubview(field);
    m_preview = ui::Label::create();
    m_preview->setAccessibilityIdentifier("EquationPreview");
    m_preview->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_preview->setTextColor(ui::Color::black());
    m_preview->setFont(ui::Font::fromName("OpenSans-Regular", 20).value_or(ui::Font::systemFont(20)));
    field->addSubview(m_preview);

    // A constraint below fixes the panel's height at 5 × 44 + 4 × 6 + 12 = 256: five 44-point
    // rows, four 6-point gaps, and the 6-point margins above and below.
    auto panel = ui::StackView::create();
    panel->setAxis(ui::StackAxis::Vertical);
    panel->setDistribution(ui::StackDistribution::FillEqually);
    panel->setSpacing(6);
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->setBackgroundColor(ui::Color::fromRGBA(0.82, 0.83, 0.85, 1));
    panel->setLayoutMargins({ 6, 6, 6, 6 });
    panel->setLayoutMarginsRelativeArrangement(true);
    // Each key's action captures the controller weakly. The controller owns the keys through
    // m_keys and each key owns its closure, so a strong capture would form a cycle.
    // shared_from_this needs the controller to be owned by a shared_ptr, which create provides.
    std::weak_ptr<EquationEditorKeyboardViewController> weakSelf
        = std::static_pointer_cast<EquationEditorKeyboardViewController>(shared_from_this());
    // Cleared so a second load does not keep buttons of a discarded view.
    m_keys.clear();
    for (const auto& titles : keyRows()) {
        auto row = ui::StackView::create();
        row->setAxis(ui::StackAxis::Horizontal);
        row->setDistribution(ui::StackDistribution::FillEqually);
        row->setSpacing(6);
        for (const auto& title : titles) {
            auto key = ui::Button::create();
            key->setTitle(title);
            key->setTitleColor(ui::Color::black());
            key->setFont(keyFont(title));
            key->setBackgroundColor(isOperator(title) ? ui::Color::fromRGBA(0.89, 0.9, 0.92, 1) : ui::Color::white());
            key->layer()->setCornerRadius(5);
            key->setAccessibilityLabel(keyAccessibilityLabel(title));
            // The title is copied into the action, so a typing key appends exactly what it shows.
            key->addTarget(ui::ControlEvent::TouchUpInside, [weakSelf, title](ui::Control&) {
                if (auto self = weakSelf.lock())
                    self->pressKey(title);
            });
            row->addArrangedSubview(key);
            m_keys.push_back(key);
        }
        panel->addArrangedSubview(row);
    }
    root->addSubview(panel);
    setView(root);

    // The editing line heads the keys' panel, so no page control ever lies under it.
    ui::Constraint::activate({
        field->bottomAnchor().constraintEqualTo(panel->topAnchor()),
        field->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        field->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        field->heightAnchor().constraintEqualToConstant(44),
        m_preview->leadingAnchor().constraintEqualTo(field->safeAreaLayoutGuide()->leadingAnchor(), 12),
        m_preview->trailingAnchor().constraintEqualTo(field->safeAreaLayoutGuide()->trailingAnchor(), -12),
        m_preview->topAnchor().constraintEqualTo(field->topAnchor()),
        m_preview->bottomAnchor().constraintEqualTo(field->bottomAnchor()),
        panel->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        panel->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        panel->bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->bottomAnchor()),
        panel->heightAnchor().constraintEqualToConstant(5 * 44 + 4 * 6 + 12),
    });
    // Shows any text loaded or typed before the preview existed.
    refresh();
}

const std::vector<std::shared_ptr<ui::Button>>& EquationEditorKeyboardViewController::keys()
{
    // Loads the view first, so the list holds all 27 keys even before the controller is shown.
    loadViewIfNeeded();
    return m_keys;
}

std::shared_ptr<ui::Button> EquationEditorKeyboardViewController::keyTitled(const std::string& title)
{
    // Linear search by current title; returns null for a title no key carries.
    for (const auto& key : keys()) {
        if (key->currentTitle() == title)
            return key;
    }
    return nullptr;
}

void EquationEditorKeyboardViewController::pressKey(const std::string& title)
{
    // Action keys are tested first, so only a title matching none of the four special keys is
    // appended to the text.
    if (title == saveKey)
        save();
    else if (title == closeKey)
        close();
    else if (title == normalKeyboardKey)
        switchToNormalKeyboard();
    else if (title == deleteKey)
        deleteBackward();
    else
        typeKey(title);
}

void EquationEditorKeyboardViewController::refresh()
{
    // Before loadView the preview is null, so edits only change m_text.
    if (m_preview)
        m_preview->setText(m_text);
}

void EquationEditorKeyboardViewController::typeKey(const std::string& key)
{
    m_text += key;
    refresh();
}

void EquationEditorKeyboardViewController::deleteBackward()
{
    // The last key typed may be several bytes long; never leave half of one behind.
    if (m_text.empty())
        return;
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the first byte of the last character.
    // For "2×", whose bytes are 32 C3 97, cut starts at 2. 0x97 is a continuation byte, so cut
    // becomes 1. 0xC3 is not, so erase(1) leaves "2".
    size_t cut = m_text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
        --cut;
    m_text.erase(cut);
    refresh();
}

void EquationEditorKeyboardViewController::save()
{
    // Holds a reference through the call, so a delegate that drops the controller while handling
    // it does not destroy it mid-call. With no live delegate the tap does nothing.
    auto protect = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->saveEquationEditorForLink(m_link, m_fib, m_text);
}

void EquationEditorKeyboardViewController::switchToNormalKeyboard()
{
    // Same keep-alive as save. The link, record and current text are passed on unchanged.
    auto protect = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->changeEquationKeyboardToNormalForLink(m_link, m_fib, m_text);
}

void EquationEditorKeyboardViewController::close()
{
    // Reports no text. m_text is left as it is.
    auto protect = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->closeEquationEditor();
}

} // namespace lectoro
