/*
 * Builds colours whose components are clamped to 0...1, with NaN taken as 0. It computes relative
 * luminance by linearising sRGB channels and weighting them, and computes contrast ratio from two
 * luminances. It compares colours within a small tolerance and prints them as hex for debugging.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace ui {

namespace {

double clampComponent(double value)
{
    // NaN would pass through std::clamp unchanged, so it is caught first.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

int toByte(double component)
{
    // Rounded, not truncated: 0.5 gives 127.5, which becomes 128.
    return static_cast<int>(std::lround(component * 255));
}

} // namespace

Color Color::fromRGBA(double red, double green, double blue, double alpha)
{
    Color color;
    color.m_red = clampComponent(red);
    color.m_green = clampComponent(green);
    color.m_blue = clampComponent(blue);
    color.m_alpha = clampComponent(alpha);
    return color;
}

Color Color::fromRGB255(int red, int green, int blue, double alpha)
{
    // Out-of-range ints clamp after dividing, so 300 gives 1.
    return fromRGBA(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::fromWhite(double white, double alpha)
{
    return fromRGBA(white, white, white, alpha);
}

Color Color::systemBlue()
{
    return fromRGB255(0, 122, 255);
}

double Color::relativeLuminance() const
{
    auto linear = [](double channel) {
        // Dark channels follow a straight segment and the rest a power curve; 0.5 gives about
        // 0.214.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(m_red) + 0.7152 * linear(m_green) + 0.0722 * linear(m_blue);
}

double contrastRatio(const Color& one, const Color& other)
{
    const double a = one.relativeLuminance(), b = other.relativeLuminance();
    // The 0.05 keeps black finite: black against white is 1.05 / 0.05 = 21. Alpha is not
    // considered.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Color Color::withAlpha(double alpha) const
{
    Color color = *this;
    color.m_alpha = clampComponent(alpha);
    return color;
}

std::string Color::toDebugString() const
{
    // '#', eight hex digits and the terminator take 10 bytes, since every byte is 0...255.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(m_red), toByte(m_green), toByte(m_blue),
        toByte(m_alpha));
    return buffer;
}

bool operator==(const Color& a, const Color& b)
{
    constexpr double tolerance = 1e-6;
    return std::fabs(a.redComponent() - b.redComponent()) <= tolerance
        && std::fabs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::fabs(a.blueComponent() - b.blueComponent()) <= tolerance
        && std::fabs(a.alpha() - b.alpha()) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
    return out << color.toDebugString();
}

} // namespace ui
