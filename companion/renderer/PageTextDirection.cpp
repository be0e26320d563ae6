// The reading order of a page's text where some of it runs right to left. Lines are filled
// in the text's order, left to right; a finished line is then put in reading order:
//   - in a paragraph that reads left to right (its first letter is Latin, say), each stretch
//     from a right-to-left letter to the last one before the next left-to-right letter is
//     turned round, the spaces and digits inside it going with it;
//   - in a paragraph that reads right to left (its first letter is Hebrew or Arabic), the
//     whole line is turned round, and each stretch of left-to-right letters in it turned
//     back, so a Latin word or a number inside reads as written.
// Digits keep their own order wherever they stand, a separator between two of them with them
// (13:20, 3.14, 1,000, 2026-12-13 are one number each). This is the part of the bidirectional
// algorithm a book's running text needs: no explicit embeddings or mirrored brackets.

#include "companion/renderer/PageTextLayout.h"

#include <utf8proc.h>

#include <algorithm>
#include <limits>

namespace companion {

namespace {

// A number's separator (a comma, stop, colon, slash, plus or minus) is a neutral that joins
// the digits either side of it into one number.
enum Direction : uint8_t { Neutral = 0, LeftToRight = 1, RightToLeft = 2, Digit = 3, NumberSeparator = 4 };

uint8_t directionOfCodePoint(char32_t codePoint)
{
    if (codePoint < 0x80) {
        if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z'))
            return LeftToRight;
        if (codePoint >= '0' && codePoint <= '9')
            return Digit;
        return codePoint == ',' || codePoint == '.' || codePoint == ':' || codePoint == '/'
                || codePoint == '+' || codePoint == '-'
            ? NumberSeparator
            : Neutral;
    }
    switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint))->bidi_class) {
    case UTF8PROC_BIDI_CLASS_L:
        return LeftToRight;
    case UTF8PROC_BIDI_CLASS_R:
    case UTF8PROC_BIDI_CLASS_AL:
        return RightToLeft;
    case UTF8PROC_BIDI_CLASS_EN:
    case UTF8PROC_BIDI_CLASS_AN:
        return Digit;
    case UTF8PROC_BIDI_CLASS_CS:
    case UTF8PROC_BIDI_CLASS_ES:
        return NumberSeparator;
    default:
        return Neutral;
    }
}

} // namespace

uint8_t PageTextLayout::directionOf(char32_t codePoint)
{
    return directionOfCodePoint(codePoint);
}

bool paragraphReadsRightToLeft(
    const lectoro::EPUBParagraphStyle& paragraph, std::string_view text, size_t first)
{
    if (paragraph.direction != lectoro::EPUBTextDirection::Auto)
        return paragraph.direction == lectoro::EPUBTextDirection::RightToLeft;
    return firstLetterReadsRightToLeft(text, first, text.size()).value_or(false);
}

std::optional<bool> firstLetterReadsRightToLeft(std::string_view text, size_t first, size_t end)
{
    end = std::min(end, text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (size_t at = first; at < end && text[at] != '\n';) {
        // Digits, spaces and punctuation have no way of their own: passed over a byte at a time.
        if (const auto byte = static_cast<unsigned char>(text[at]); byte < 0x80) {
            if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')
                return false;
            ++at;
            continue;
        }
        utf8proc_int32_t codePoint = 0;
        auto length
            = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &codePoint);
        if (length <= 0) {
            ++at;
            continue;
        }
        at += static_cast<size_t>(length);
        const uint8_t direction = directionOfCodePoint(static_cast<char32_t>(codePoint));
        if (direction == LeftToRight || direction == RightToLeft)
            return direction == RightToLeft;
    }
    return std::nullopt;
}

bool PageTextLayout::paragraphRunsRightToLeft(size_t first) const
{
    for (size_t index = first; index < m_clusters.size() && !m_clusters[index].isNewline; ++index) {
        if (m_clusters[index].direction == LeftToRight || m_clusters[index].direction == RightToLeft)
            return m_clusters[index].direction == RightToLeft;
    }
    return false;
}

void PageTextLayout::orderLineForReading(size_t first, size_t end, bool rightToLeft)
{
    // The characters [from, to) turned round within the room their ink takes.
    auto turn = [this](size_t from, size_t to) {
        double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
        for (size_t index = from; index < to; ++index) {
            const Cluster& cluster = m_clusters[index];
            if (cluster.isSpace || cluster.isNewline)
                continue;
            low = std::min(low, cluster.rect.minX());
            high = std::max(high, cluster.rect.maxX());
        }
        if (low > high)
            return;
        for (size_t index = from; index < to; ++index) {
            ui::Rect& rect = m_clusters[index].rect;
            if (!m_clusters[index].isNewline)
                rect.origin.x = low + high - rect.maxX();
        }
    };
    // Each stretch of `kind`, with the neutrals and digits between two of them, turned round.
    auto turnStretches = [&](uint8_t kind) {
        size_t index = first;
        while (index < end) {
            if (m_clusters[index].direction != kind) {
                ++index;
                continue;
            }
            size_t last = index;
            for (size_t next = index + 1; next < end; ++next) {
                uint8_t direction = m_clusters[next].direction;
                if (direction == kind)
                    last = next;
                else if (direction == LeftToRight || direction == RightToLeft)
                    break;
            }
            turn(index, last + 1);
            index = last + 1;
        }
    };
    if (first >= end)
        return;
    if (rightToLeft) {
        turn(first, end);
        turnStretches(LeftToRight);
    } else {
        turnStretches(RightToLeft);
    }
    // Digits read left to right inside any stretch turned round: turned back. A number in a
    // left-to-right stretch was never turned, and stays.
    size_t index = first;
    while (index < end) {
        if (m_clusters[index].direction != Digit) {
            ++index;
            continue;
        }
        size_t last = index;
        while (last + 1 < end
            && (m_clusters[last + 1].direction == Digit
                || (m_clusters[last + 1].direction == NumberSeparator && last + 2 < end
                    && m_clusters[last + 2].direction == Digit)))
            ++last;
        // Turned once only when it stood among right-to-left text.
        bool amongRightToLeft = rightToLeft;
        if (!rightToLeft) {
            for (size_t before = index; before-- > first;) {
                if (m_clusters[before].direction == LeftToRight)
                    break;
                if (m_clusters[before].direction == RightToLeft) {
                    for (size_t after = last + 1; after < end; ++after) {
                        if (m_clusters[after].direction == LeftToRight)
                            break;
                        if (m_clusters[after].direction == RightToLeft) {
                            amongRightToLeft = true;
                            break;
                        }
                    }
                    break;
                }
            }
        } else {
            // Inside a left-to-right stretch, turned twice already: as written.
            size_t stretchStart = index, stretchEnd = last;
            bool leftBefore = false, leftAfter = false;
            for (size_t before = stretchStart; before-- > first;) {
                if (m_clusters[before].direction == RightToLeft)
                    break;
                if (m_clusters[before].direction == LeftToRight) {
                    leftBefore = true;
                    break;
                }
            }
            for (size_t after = stretchEnd + 1; after < end; ++after) {
                if (m_clusters[after].direction == RightToLeft)
                    break;
                if (m_clusters[after].direction == LeftToRight) {
                    leftAfter = true;
                    break;
                }
            }
            amongRightToLeft = !(leftBefore && leftAfter);
        }
        if (amongRightToLeft)
            turn(index, last + 1);
        index = last + 1;
    }
}

} // namespace companion
