/*
 * Implements the label's setters, measuring and accessibility. Each setter runs on the main
 * thread. Setters that can change the text's size mark layout as needed and invalidate the
 * intrinsic size. All sizing goes through measure, which sends attributed or plain text to
 * TextMetrics. A width of 0 means no wrapping, so one-line labels never wrap. displayedFont and
 * displayedLines read the current bounds, so they only mean something once layout has set them.
 */
#include "platform/ui/Label.h"

#include "platform/base/Thread.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Label> Label::create(const Rect& frame)
{
    return std::shared_ptr<Label>(new Label(frame));
}

Label::Label(const Rect& frame)
    : View(frame)
{
    // A label takes no touches until code turns interaction on.
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    BASE_ASSERT_MAIN_THREAD();
    m_text = std::move(text);
    // Dropping the attributed text makes measure fall back to the plain string.
    m_attributedText.reset();
    setNeedsLayout();
    didChangeProperty("text");
    invalidateIntrinsicContentSize();
}

void Label::setAttributedText(std::optional<base::AttributedString> text)
{
    BASE_ASSERT_MAIN_THREAD();
    // The plain text mirrors the attributed string, so empty checks and the accessibility label
    // still see it. Passing null clears both.
    m_text = text ? text->string() : std::string();
    m_attributedText = std::move(text);
    setNeedsLayout();
    didChangeProperty("attributedText");
    invalidateIntrinsicContentSize();
}

void Label::setFont(const Font& font)
{
    BASE_ASSERT_MAIN_THREAD();
    m_font = font;
    setNeedsLayout();
    didChangeProperty("font");
    invalidateIntrinsicContentSize();
}

void Label::setTextColor(const Color& color)
{
    BASE_ASSERT_MAIN_THREAD();
    m_textColor = color;
    didChangeProperty("textColor");
}

void Label::setEnabled(bool enabled)
{
    BASE_ASSERT_MAIN_THREAD();
    m_enabled = enabled;
}

void Label::setTextAlignment(TextAlignment alignment)
{
    BASE_ASSERT_MAIN_THREAD();
    m_textAlignment = alignment;
    didChangeProperty("textAlignment");
}

void Label::setNumberOfLines(int lines)
{
    BASE_ASSERT_MAIN_THREAD();
    // Negative counts become 0, which means as many lines as needed.
    m_numberOfLines = std::max(0, lines);
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    BASE_ASSERT_MAIN_THREAD();
    m_lineBreakMode = mode;
    setNeedsLayout();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    BASE_ASSERT_MAIN_THREAD();
    m_adjustsFontSize = adjusts;
}

void Label::setMinimumScaleFactor(double factor)
{
    BASE_ASSERT_MAIN_THREAD();
    // NaN or infinity becomes 0, which allows any size. Other values are clamped, so 1.5 becomes
    // 1.
    m_minimumScaleFactor = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0;
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    BASE_ASSERT_MAIN_THREAD();
    // A negative or non-finite width becomes 0, which means wrapping only at line breaks.
    m_preferredMaxLayoutWidth = std::isfinite(width) ? std::max(0.0, width) : 0;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

Size Label::measure(double width, int maxLines) const
{
    if (m_attributedText)
        return TextMetrics::boundingSize(*m_attributedText, m_font, width, m_lineBreakMode, maxLines);
    return TextMetrics::boundingSize(m_text, m_font, width, m_lineBreakMode, maxLines);
}

Font Label::displayedFont() const
{
    // Only plain one-line text shrinks. Attributed text keeps its own fonts.
    if (!m_adjustsFontSize || m_numberOfLines != 1 || m_attributedText)
        return m_font;
    double available = bounds().size.width;
    double natural = TextMetrics::boundingSize(m_text, m_font, 0, m_lineBreakMode, 1).width;
    // Zero bounds (not yet laid out) keep the full font. For example, with bounds 100 wide,
    // natural width 150 and a minimum of 0.5, the scale is 0.667, so 17 points becomes about 11.3.
    if (available <= 0 || natural <= available)
        return m_font;
    // Widths grow in proportion to the size, so this scale fits exactly.
    double scale = std::max(available / natural, m_minimumScaleFactor);
    return m_font.withSize(m_font.pointSize() * scale);
}

Size Label::intrinsicContentSize() const
{
    if (m_text.empty())
        return { 0, 0 };
    // One-line labels measure unwrapped; other labels wrap at the preferred width, or at line
    // breaks when it is 0.
    double width = m_numberOfLines == 1 ? 0 : m_preferredMaxLayoutWidth;
    Size size = measure(width, m_numberOfLines);
    return { std::ceil(size.width), std::ceil(size.height) };
}

bool Label::intrinsicHeightFollowsWidth() const
{
    return m_numberOfLines != 1 && m_preferredMaxLayoutWidth == 0 && !m_text.empty();
}

Size Label::intrinsicContentSizeForWidth(double width) const
{
    Size natural = intrinsicContentSize();
    // A width that is zero, negative or NaN, or one that already fits the natural width, keeps the
    // natural size. For example, natural 200×20 at width 120 is re-measured for height, while the
    // width stays 200.
    if (!intrinsicHeightFollowsWidth() || !(width > 0) || width >= natural.width)
        return natural;
    return { natural.width, std::ceil(measure(width, m_numberOfLines).height) };
}

Size Label::sizeThatFits(const Size& fitting) const
{
    if (m_text.empty())
        return { 0, 0 };
    double width = m_numberOfLines == 1 ? 0 : fitting.width;
    Size size = measure(width, m_numberOfLines);
    return { std::ceil(size.width), std::ceil(size.height) };
}

std::vector<std::string> Label::displayedLines() const
{
    double width = m_numberOfLines == 1 ? 0 : bounds().size.width;
    auto lines = TextMetrics::wrapLines(m_text, displayedFont(), width, m_lineBreakMode);
    // The lines are cut after wrapping; a count of 0 keeps them all.
    if (m_numberOfLines > 0 && lines.size() > static_cast<size_t>(m_numberOfLines))
        lines.resize(static_cast<size_t>(m_numberOfLines));
    return lines;
}

std::string Label::accessibilityLabel() const
{
    // An explicit label wins, even when it is empty.
    if (explicitAccessibilityLabel())
        return *explicitAccessibilityLabel();
    return m_text;
}

AccessibilityTraits Label::accessibilityTraits() const
{
    AccessibilityTraits traits = explicitAccessibilityTraits().value_or(AccessibilityTraits::StaticText);
    // A disabled label adds NotEnabled even to explicitly set traits.
    if (!m_enabled)
        traits |= AccessibilityTraits::NotEnabled;
    return traits;
}

bool Label::isAccessibilityElement() const
{
    return explicitIsAccessibilityElement().value_or(true);
}

} // namespace ui
