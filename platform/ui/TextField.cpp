/*
 * Keeps a one-line field's text, placeholder, font and editing state, and edits the text in UTF-16
 * units through replaceUtf16Range. The plain setters store values and fire only property notices
 * and size invalidation. The editing calls (insertText, deleteBackward, replaceRange,
 * simulateClear) consult the delegate, then update the text and insertion point and fire
 * EditingChanged plus a posted notification. Becoming and resigning first responder run in a fixed
 * order: delegate query, responder swap, control event, delegate callback, then notification. The
 * delegate is held weakly and locked for each call.
 */
#include "platform/ui/TextField.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/Thread.h"

#include <algorithm>
#include <cmath>

namespace ui {

bool replaceUtf16Range(std::string& text, base::Range range, const std::string& replacement)
{
    std::u16string units = base::utf8ToUtf16(text);
    // The length test is written as a subtraction so location + length cannot overflow. With 5
    // units, location 3 and length 3 fails because 3 > 5 - 3. A location equal to the size is an
    // empty range at the end and passes.
    if (range.location > units.size() || range.length > units.size() - range.location)
        return false;
    // Only a low surrogate at a boundary is refused, because a boundary just before one sits
    // between it and its high surrogate. A boundary at index 0 or at the very end passes these
    // checks.
    auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    // A boundary inside a surrogate pair would cut a character in half.
    if (range.location < units.size() && isLow(units[range.location]) && range.location > 0)
        return false;
    if (range.end() < units.size() && isLow(units[range.end()]) && range.end() > 0)
        return false;
    // The UTF-16 copy is edited and converted back only after every check has passed, so on
    // failure the text is untouched.
    units.replace(range.location, range.length, base::utf8ToUtf16(replacement));
    text = base::utf16ToUtf8(units);
    return true;
}

std::shared_ptr<TextField> TextField::create(const Rect& frame)
{
    return std::shared_ptr<TextField>(new TextField(frame));
}

TextField::TextField(const Rect& frame)
    : Control(frame)
{
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

void TextField::setText(std::string text)
{
    BASE_ASSERT_MAIN_THREAD();
    // Reassigning the plain text drops any attributed text and the stored insertion point.
    m_text = std::move(text);
    m_attributedText.reset();
    m_insertionPoint.reset();
    didChangeProperty("text");
    invalidateIntrinsicContentSize();
}

void TextField::setAttributedText(std::optional<base::AttributedString> text)
{
    BASE_ASSERT_MAIN_THREAD();
    // The plain string mirrors the attributed one, so text() and editing see the same characters;
    // nullopt empties both.
    m_text = text ? text->string() : std::string();
    m_attributedText = std::move(text);
    m_insertionPoint.reset();
    didChangeProperty("attributedText");
    invalidateIntrinsicContentSize();
}

void TextField::setPlaceholder(std::string placeholder)
{
    BASE_ASSERT_MAIN_THREAD();
    m_placeholder = std::move(placeholder);
    m_attributedPlaceholder.reset();
    invalidateIntrinsicContentSize();
}

void TextField::setAttributedPlaceholder(std::optional<base::AttributedString> placeholder)
{
    BASE_ASSERT_MAIN_THREAD();
    // Mirrors the attributed placeholder's string, or empties it for nullopt, so measuring can
    // read m_placeholder alone.
    m_placeholder = placeholder ? placeholder->string() : std::string();
    m_attributedPlaceholder = std::move(placeholder);
    invalidateIntrinsicContentSize();
}

void TextField::setFont(const Font& font)
{
    BASE_ASSERT_MAIN_THREAD();
    m_font = font;
    didChangeProperty("font");
    invalidateIntrinsicContentSize();
}

void TextField::setMinimumFontSize(double size)
{
    BASE_ASSERT_MAIN_THREAD();
    // Infinite or NaN sizes become 0, and negative sizes are raised to 0.
    m_minimumFontSize = std::isfinite(size) ? std::max(0.0, size) : 0;
}

Font TextField::displayedFont() const
{
    // The placeholder is measured when the text is empty; with both empty, nothing is scaled.
    const std::string& shown = m_text.empty() ? m_placeholder : m_text;
    if (!m_adjustsFontSize || shown.empty())
        return m_font;
    // The inset is taken off both sides; a field with no room left (available <= 0) keeps its
    // font.
    double available = bounds().size.width - 2 * textInset();
    double natural = TextMetrics::widthOfLine(shown, m_font);
    if (available <= 0 || natural <= available)
        return m_font;
    // Widths grow in proportion to the size, so this size fits exactly.
    double size = std::max(m_font.pointSize() * available / natural, m_minimumFontSize);
    // The minimum can override the fit, so the text may still be wider than the room; capping at
    // the point size stops a minimum larger than the font from enlarging it. Example: 17pt text
    // measuring 170 in 100 of room gives 10pt, or 12pt if minimumFontSize is 12.
    return m_font.withSize(std::min(size, m_font.pointSize()));
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    BASE_ASSERT_MAIN_THREAD();
    m_textAlignment = alignment;
    didChangeProperty("textAlignment");
}

void TextField::setSideView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    // Setting the same view again returns early, so it is not removed and re-added.
    if (slot == view)
        return;
    // The old view is detached only while it is still this field's subview; a view moved elsewhere
    // is left in place.
    if (slot && slot->superview().get() == this)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        addSubview(slot);
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    BASE_ASSERT_MAIN_THREAD();
    setSideView(m_leftView, std::move(view));
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    BASE_ASSERT_MAIN_THREAD();
    setSideView(m_rightView, std::move(view));
}

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled() && !isHidden();
}

bool TextField::becomeFirstResponder()
{
    BASE_ASSERT_MAIN_THREAD();
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The strong reference keeps the field alive while delegate callbacks and actions run, even if
    // they drop their own references to it.
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    auto delegate = m_delegate.lock();
    // The delegate is asked before the current first responder resigns, so a refusal leaves focus
    // where it was.
    if (delegate && !delegate->shouldBeginEditing(*this))
        return false;
    if (auto current = currentFirstResponder()) {
        if (!current->resignFirstResponder())
            return false;
        // A responder that answers true but stays first responder still blocks the switch.
        if (current->isFirstResponder())
            return false;
    }
    setCurrentFirstResponder(self);
    // Clearing happens after the field has become first responder and fires only the "text"
    // property change, not EditingChanged or the change notification.
    if (m_clearsOnBeginEditing && !m_text.empty()) {
        m_text.clear();
        m_attributedText.reset();
        didChangeProperty("text");
    invalidateIntrinsicContentSize();
    }
    sendActions(ControlEvent::EditingDidBegin);
    if (delegate)
        delegate->didBeginEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool TextField::resignFirstResponder()
{
    BASE_ASSERT_MAIN_THREAD();
    if (!isFirstResponder())
        return true;
    auto self = shared_from_this();
    auto delegate = m_delegate.lock();
    // A refusing delegate keeps the field first responder and editing.
    if (delegate && !delegate->shouldEndEditing(*this))
        return false;
    setCurrentFirstResponder(nullptr);
    sendActions(ControlEvent::EditingDidEnd);
    if (delegate)
        delegate->didEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
    return true;
}

size_t TextField::insertionPoint() const
{
    size_t length = base::utf16Length(m_text);
    // The stored point is clamped on read as well, so it never lies past the end of the current
    // text.
    return std::min(m_insertionPoint.value_or(length), length);
}

void TextField::setInsertionPoint(size_t index)
{
    m_insertionPoint = std::min(index, base::utf16Length(m_text));
}

bool TextField::insertText(const std::string& text)
{
    return replaceRange({ insertionPoint(), 0 }, text);
}

bool TextField::deleteBackward()
{
    size_t point = insertionPoint();
    if (point == 0)
        return false;
    std::u16string units = base::utf8ToUtf16(m_text);
    // A character outside the basic plane goes as a whole.
    size_t length = (point >= 2 && units[point - 1] >= 0xDC00 && units[point - 1] <= 0xDFFF
                        && units[point - 2] >= 0xD800 && units[point - 2] <= 0xDBFF)
        ? 2
        : 1;
    // Example: for "a" followed by a supplementary character, the units are a, D83D, DE00. At
    // point 3 the pair is removed with range {1, 2}. At point 2, between the pair, one unit is
    // tried, and replaceUtf16Range refuses it because the range ends on a low surrogate.
    return replaceRange({ point - length, length }, "");
}

bool TextField::replaceRange(base::Range range, const std::string& replacement)
{
    BASE_ASSERT_MAIN_THREAD();
    // The range is checked on a copy before the delegate is asked, so an invalid range never
    // reaches the delegate and a refusal changes nothing.
    std::string updated = m_text;
    if (!replaceUtf16Range(updated, range, replacement))
        return false;
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    m_text = std::move(updated);
    m_attributedText.reset();
    // The point moves past the inserted text: replacing range {1, 1} of "abc" with "XY" gives
    // "aXYc" and point 3.
    m_insertionPoint = range.location + base::utf16Length(replacement);
    didChangeProperty("text");
    invalidateIntrinsicContentSize();
    sendActions(ControlEvent::EditingChanged);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
    return true;
}

bool TextField::simulateReturn()
{
    BASE_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    bool allowed = true;
    if (auto delegate = m_delegate.lock())
        allowed = delegate->shouldReturn(*this);
    // EditingDidEndOnExit fires even when the delegate refuses, and the field does not resign
    // first responder here.
    sendActions(ControlEvent::EditingDidEndOnExit);
    return allowed;
}

bool TextField::simulateClear()
{
    BASE_ASSERT_MAIN_THREAD();
    auto self = shared_from_this();
    // shouldClear is asked even for empty text; empty text then answers true without firing
    // anything.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldClear(*this))
        return false;
    if (m_text.empty())
        return true;
    m_text.clear();
    m_attributedText.reset();
    m_insertionPoint.reset();
    didChangeProperty("text");
    invalidateIntrinsicContentSize();
    sendActions(ControlEvent::EditingChanged);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
    return true;
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    BASE_ASSERT_MAIN_THREAD();
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    invalidateIntrinsicContentSize();
}

Size TextField::intrinsicContentSize() const
{
    const std::string& shown = m_text.empty() ? m_placeholder : m_text;
    // Width is rounded up and padded by the inset on both sides, and height is at least one line
    // even for empty text. Example: 42.5 wide with a bezel border gives 43 + 14 = 57.
    Size size = TextMetrics::sizeOfText(shown, m_font);
    return { std::ceil(size.width) + 2 * textInset(),
        std::max(std::ceil(size.height), TextMetrics::lineHeight(m_font)) };
}

std::string TextField::accessibilityLabel() const
{
    if (explicitAccessibilityLabel())
        return *explicitAccessibilityLabel();
    // Without an explicit label, the placeholder serves as the label.
    return m_placeholder;
}

std::string TextField::accessibilityValue() const
{
    if (explicitAccessibilityValue())
        return *explicitAccessibilityValue();
    // Secure entry shows one asterisk per UTF-16 unit, so a supplementary character shows as two.
    if (m_secure)
        return std::string(base::utf16Length(m_text), '*');
    return m_text;
}

bool TextField::isAccessibilityElement() const
{
    return explicitIsAccessibilityElement().value_or(true);
}

} // namespace ui
