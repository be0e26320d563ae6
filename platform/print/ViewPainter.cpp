#include "platform/print/ViewPainter.h"

#include "platform/print/WebPagePainter.h"
#include "platform/web/WebView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include "platform/base/FreshMemory.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/PictureBands.h"
#include "platform/print/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace print {

namespace {

// A field's placeholder colour.
const ui::Color placeholderColor = ui::Color::fromWhite(0.7);

TextStyle styleFor(const ui::Font& font, const ui::Color& color, ui::TextAlignment alignment, const ui::View& view)
{
    return { font, color, alignment, view.isRightToLeft() };
}

ui::Color labelColor(const ui::Label& label)
{
    ui::Color color = label.isHighlighted() && label.highlightedTextColor() ? *label.highlightedTextColor()
                                                                             : label.textColor();
    if (!label.isEnabled())
        color = color.withAlpha(color.alpha() * 0.5);
    return color;
}

// How many of the label's lines it shows: no more than its line limit allows, and no more
// than its height holds (at least one), as a label never draws past its bounds.
size_t shownLineCount(const ui::Label& label, size_t wrapped, double lineHeight)
{
    size_t shown = wrapped;
    if (label.numberOfLines() > 0)
        shown = std::min(shown, static_cast<size_t>(label.numberOfLines()));
    if (lineHeight > 0) {
        // Half a point of slack: a height rounded down still holds its last line.
        double fits = std::floor((label.bounds().size.height + 0.5) / lineHeight);
        shown = std::min(shown, static_cast<size_t>(std::max(1.0, fits)));
    }
    return shown;
}

// The lines a label's bounds show at its font: wrapped at its width (a one-line label
// only at line breaks), cut to what it shows, the last line shown ending in "…" when the
// text goes on and the line-break mode truncates.
std::vector<std::string> shownLines(const ui::Label& label, const ui::Font& font)
{
    double width = label.bounds().size.width;
    auto lines = ui::TextMetrics::wrapLines(label.text(), font, label.numberOfLines() == 1 ? 0 : width,
        label.lineBreakMode());
    if (lines.empty())
        return lines;
    size_t shown = shownLineCount(label, lines.size(), ui::TextMetrics::lineHeight(font));
    bool goesOn = shown < lines.size();
    lines.resize(shown);
    if (ui::TextMetrics::truncates(label.lineBreakMode()))
        lines.back() = goesOn ? endWithEllipsis(lines.back(), font, width) : truncateToWidth(lines.back(), font, width);
    return lines;
}

// Attributed text keeps its runs' fonts, colours and baseline offsets; the lines are
// the metric's, so the picture has the heights the layout measured.
void paintAttributedLabel(const ui::Label& label, const base::AttributedString& text, Canvas& canvas)
{
    ui::Rect bounds = label.bounds();
    double width = label.numberOfLines() == 1 ? 0 : bounds.size.width;
    auto lines = ui::TextMetrics::layoutLines(text, label.font(), width, label.lineBreakMode());
    if (lines.empty())
        return;
    // The lines that stand within the height, at least the first.
    size_t shown = label.numberOfLines() > 0 ? std::min(lines.size(), static_cast<size_t>(label.numberOfLines()))
                                             : lines.size();
    double height = lines.front().height;
    size_t fitting = 1;
    while (fitting < shown && height + lines[fitting].height <= bounds.size.height + 0.5)
        height += lines[fitting++].height;
    lines.resize(fitting);
    ui::Rect area { { bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2 },
        { bounds.size.width, height } };
    canvas.drawAttributedLines(
        text, lines, styleFor(label.font(), labelColor(label), label.textAlignment(), label), area);
}

void paintLabel(const ui::Label& label, Canvas& canvas)
{
    if (label.attributedText() && label.attributedText()->length() > 0) {
        paintAttributedLabel(label, *label.attributedText(), canvas);
        return;
    }
    if (label.text().empty())
        return;
    ui::Rect bounds = label.bounds();
    ui::Font font = label.displayedFont();
    auto lines = shownLines(label, font);
    if (lines.empty())
        return;
    ui::Color color = labelColor(label);
    // A label centres its text vertically, as the platform's does.
    double height = static_cast<double>(lines.size()) * ui::TextMetrics::lineHeight(font);
    ui::Rect area { { bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2 },
        { bounds.size.width, height } };
    if (label.shadowColor() && !label.shadowColor()->isClear()) {
        ui::Rect shadowed = area;
        shadowed.origin.x += label.shadowOffset().width;
        shadowed.origin.y += label.shadowOffset().height;
        canvas.drawLines(lines, styleFor(font, *label.shadowColor(), label.textAlignment(), label), shadowed);
    }
    canvas.drawLines(lines, styleFor(font, color, label.textAlignment(), label), area);
}

void paintTextView(const ui::TextView& view, Canvas& canvas)
{
    // The text lies in the scrolled content (the bounds' origin is the offset): a scrolled
    // text view shows the lines scrolled to, and clips the rest as a scroll view does.
    ui::EdgeInsets inset = view.textContainerInset();
    ui::Rect area { { inset.left + view.lineFragmentPadding(), inset.top },
        { view.textContainerWidth(), std::max(0.0, view.contentSize().height - inset.top - inset.bottom) } };
    auto lines = ui::TextMetrics::wrapLines(view.text(), view.font(), area.size.width);
    canvas.drawLines(lines, styleFor(view.font(), view.textColor(), view.textAlignment(), view), area);
}

// The frame a field's border style draws, as the platform draws it: a line or a bezel is a thin
// dark frame, a rounded rect a white field with a light grey edge. Without it an empty field
// with no background of its own cannot be seen at all.
void paintTextFieldBorder(const ui::TextField& field, Canvas& canvas)
{
    const ui::Rect bounds = field.bounds();
    switch (field.borderStyle()) {
    case ui::TextBorderStyle::None:
        break;
    case ui::TextBorderStyle::Line:
    case ui::TextBorderStyle::Bezel:
        canvas.strokeRectInside(bounds, ui::Color::fromWhite(0.25), 1);
        break;
    case ui::TextBorderStyle::RoundedRect:
        canvas.fillPath(ui::BezierPath::roundedRect(bounds, 5), ui::Color::white());
        canvas.strokeRectInside(bounds, ui::Color::fromWhite(0.8), 0.5, 5);
        break;
    }
}

// The insertion point of a field being typed into: a thin bar in the field's tint, where the
// next character goes, as the platform shows it. Without it a borderless field being typed
// into reads as a plain label.
void paintCaret(const ui::TextField& field, const std::string& shown, const ui::Font& font, const ui::Rect& area,
    Canvas& canvas)
{
    // Measured as the face sets the text, as it is drawn: the text metric's widths are not
    // the face's, and a caret placed by them stands inside or beyond the letters drawn.
    const double full = shown.empty() ? 0 : canvas.faceWidth(shown, font);
    // A line the face sets wider than its room is drawn narrowed; the caret moves with it.
    const double narrowing = full > area.size.width && full > 0 ? area.size.width / full : 1;
    const size_t point = std::min(field.insertionPoint(), base::utf16Length(field.text()));
    const std::string before = field.text().empty() || field.isSecureTextEntry()
        ? std::string()
        : base::utf16Substring(field.text(), 0, point);
    double offset = (before == field.text() ? full : canvas.faceWidth(before, font)) * narrowing;
    if (field.isSecureTextEntry())
        offset = full * narrowing * (field.text().empty() ? 0 : double(point) / double(base::utf16Length(field.text())));
    const double start = alignedLineStart(
        styleFor(font, field.tintColor(), field.textAlignment(), field), area, std::min(full, area.size.width));
    // Centred on the gap after the character before it, so it never hides that character.
    const double width = 2;
    const double x = std::clamp(start + std::min(offset, area.size.width), area.minX(), area.maxX());
    canvas.fillRect(ui::Rect { { x - width / 2, area.minY() }, { width, area.size.height } }, field.tintColor(), 1);
}

void paintTextField(const ui::TextField& field, Canvas& canvas)
{
    paintTextFieldBorder(field, canvas);
    ui::Rect bounds = field.bounds();
    bool placeholder = field.text().empty();
    std::string text = placeholder ? field.placeholder() : field.text();
    if (!placeholder && field.isSecureTextEntry()) {
        std::string dots;
        for (size_t i = 0; i < base::utf16Length(text); ++i)
            dots += "\xE2\x80\xA2";
        text = dots;
    }
    const ui::Font font = field.displayedFont();
    const double inset = field.textInset();
    double width = std::max(0.0, bounds.size.width - 2 * inset);
    double lineHeight = ui::TextMetrics::lineHeight(font);
    ui::Rect area { { bounds.origin.x + inset, bounds.origin.y + (bounds.size.height - lineHeight) / 2 },
        { width, lineHeight } };
    if (!text.empty()) {
        text = truncateToWidth(text, font, width);
        canvas.drawLines({ text },
            styleFor(font, placeholder ? placeholderColor : field.textColor(), field.textAlignment(), field), area);
    }
    if (field.isEditing())
        paintCaret(field, placeholder ? std::string() : text, font, area, canvas);
}

// The platform's own colours for the parts of a control nobody tinted.
const ui::Color unfilledTrackColor = ui::Color::fromWhite(0.86);
const ui::Color knobEdgeColor = ui::Color::fromWhite(0.78);
const ui::Color switchOnColor = ui::Color::fromRGB255(52, 199, 89);

// A round knob: the thumb a slider or switch shows when it has no image of its own. The
// platform lifts it with a shadow; a thin edge stands in for it so a white knob shows on white.
void paintKnob(const ui::Rect& rect, const ui::Color& fill, Canvas& canvas)
{
    canvas.fillPath(ui::BezierPath::ovalIn(rect), fill);
    canvas.strokePath(ui::BezierPath::ovalIn(rect.insetBy(0.25, 0.25)), knobEdgeColor, 0.5);
}

// A slider is its track, filled from the minimum up to the thumb, and the thumb.
void paintSlider(const ui::Slider& slider, Canvas& canvas)
{
    ui::Rect bounds = slider.bounds();
    if (bounds.isEmpty())
        return;
    ui::Rect track = slider.trackRect(bounds);
    ui::Rect thumb = slider.thumbRect(bounds, track, slider.value());
    ui::ControlState state = slider.isEnabled() ? ui::ControlState::Normal : ui::ControlState::Disabled;
    double split = std::clamp(thumb.midX(), track.minX(), track.maxX());
    ui::Rect filled { track.origin, { split - track.minX(), track.size.height } };
    ui::Rect unfilled { { split, track.minY() }, { track.maxX() - split, track.size.height } };
    double radius = track.size.height / 2;
    // The two parts are one rounded track cut at the thumb.
    canvas.save();
    canvas.clipToRect(track, radius);
    if (auto image = slider.maximumTrackImageForState(state))
        canvas.drawImage(*image, unfilled);
    else
        canvas.fillRect(unfilled, slider.maximumTrackTintColor().value_or(unfilledTrackColor));
    if (auto image = slider.minimumTrackImageForState(state))
        canvas.drawImage(*image, filled);
    else
        canvas.fillRect(filled, slider.minimumTrackTintColor().value_or(slider.tintColor()));
    canvas.restore();
    if (auto image = slider.thumbImageForState(state))
        canvas.drawImage(*image, thumb, ui::ContentMode::Center);
    else
        paintKnob(thumb, slider.thumbTintColor().value_or(ui::Color::white()), canvas);
}

// A switch is a capsule, tinted when on and outlined when off, with its knob at the side
// of its state.
void paintSwitch(const ui::Switch& control, Canvas& canvas)
{
    ui::Rect bounds = control.bounds();
    if (bounds.isEmpty())
        return;
    double radius = bounds.size.height / 2;
    if (control.isOn())
        canvas.fillRect(bounds, control.onTintColor().value_or(switchOnColor), radius);
    else
        canvas.strokeRectInside(bounds, unfilledTrackColor, 1.5, radius);
    double inset = 2;
    double side = std::max(0.0, bounds.size.height - 2 * inset);
    double x = control.isOn() ? bounds.maxX() - inset - side : bounds.minX() + inset;
    paintKnob({ { x, bounds.minY() + inset }, { side, side } }, control.thumbTintColor().value_or(ui::Color::white()),
        canvas);
}

// A progress bar is its track with the done part filled from the leading end.
void paintProgress(const ui::ProgressView& progress, Canvas& canvas)
{
    ui::Rect bounds = progress.bounds();
    if (bounds.isEmpty())
        return;
    double radius = bounds.size.height / 2;
    canvas.fillRect(bounds, progress.trackTintColor().value_or(unfilledTrackColor), radius);
    double done = std::clamp(progress.progress(), 0.0, 1.0) * bounds.size.width;
    ui::Rect filled { bounds.origin, { done, bounds.size.height } };
    if (progress.isRightToLeft())
        filled.origin.x = bounds.maxX() - done;
    canvas.save();
    canvas.clipToRect(bounds, radius);
    canvas.fillRect(filled, progress.progressTintColor().value_or(progress.tintColor()));
    canvas.restore();
}

// A spinning indicator as the device draws it at one moment: twelve spokes round its centre,
// the leading one solid and the others fading behind it, so a picture shows that work is going on.
void paintActivityIndicator(const ui::ActivityIndicatorView& indicator, Canvas& canvas)
{
    ui::Rect bounds = indicator.bounds();
    double radius = std::min(bounds.size.width, bounds.size.height) / 2;
    if (radius <= 0)
        return;
    constexpr int spokes = 12;
    double width = radius * 0.18;
    ui::Rect spoke { { -width / 2, -radius }, { width, radius * 0.5 } };
    ui::Point centre { bounds.midX(), bounds.midY() };
    ui::Color colour = indicator.color();
    for (int i = 0; i < spokes; ++i) {
        auto path = ui::BezierPath::roundedRect(spoke, width / 2);
        path.apply(ui::AffineTransform::translation(centre.x, centre.y).rotated(2 * M_PI * i / spokes));
        canvas.fillPath(path, colour.withAlpha(colour.alpha() * (1.0 - 0.75 * i / spokes)));
    }
}

// Page dots, centred, one every 16 points (the control's own size per page).
void paintPageControl(const ui::PageControl& control, Canvas& canvas)
{
    if (!control.showsDots() || control.numberOfPages() <= 0)
        return;
    constexpr double pitch = 16;
    constexpr double dot = 7;
    ui::Rect bounds = control.bounds();
    double start = bounds.midX() - pitch * control.numberOfPages() / 2;
    for (int page = 0; page < control.numberOfPages(); ++page) {
        bool current = page == control.currentPage();
        ui::Color color = current ? control.currentPageIndicatorTintColor().value_or(ui::Color::white())
                                  : control.pageIndicatorTintColor().value_or(ui::Color::fromWhite(1, 0.3));
        ui::Rect rect { { start + pitch * page + (pitch - dot) / 2, bounds.midY() - dot / 2 }, { dot, dot } };
        canvas.fillPath(ui::BezierPath::ovalIn(rect), color);
    }
}

// Segments side by side on a grey capsule, the selected one raised in white (or its tint),
// each with its title or image centred.
void paintSegmentedControl(const ui::SegmentedControl& control, Canvas& canvas)
{
    ui::Rect bounds = control.bounds();
    size_t count = control.numberOfSegments();
    if (bounds.isEmpty() || count == 0)
        return;
    constexpr double radius = 8;
    canvas.fillRect(bounds, unfilledTrackColor.withAlpha(0.6), radius);
    // Segments without a width of their own share what the others leave.
    double fixed = 0;
    size_t flexible = 0;
    for (size_t i = 0; i < count; ++i) {
        double width = control.widthForSegment(i);
        if (width > 0)
            fixed += width;
        else
            ++flexible;
    }
    double share = flexible ? std::max(0.0, bounds.size.width - fixed) / static_cast<double>(flexible) : 0;
    double x = bounds.minX();
    for (size_t i = 0; i < count; ++i) {
        double width = control.widthForSegment(i) > 0 ? control.widthForSegment(i) : share;
        ui::Rect segment { { x, bounds.minY() }, { width, bounds.size.height } };
        x += width;
        bool selected = static_cast<int>(i) == control.selectedSegmentIndex();
        if (selected)
            canvas.fillRect(segment.insetBy(2, 2), control.selectedSegmentTintColor().value_or(ui::Color::white()),
                radius - 1);
        if (auto image = control.imageForSegment(i)) {
            canvas.drawImage(*image, segment, ui::ContentMode::Center);
            continue;
        }
        ui::ControlState state = selected ? ui::ControlState::Selected : ui::ControlState::Normal;
        ui::Font font = control.titleFont(state).value_or(
            control.titleFont(ui::ControlState::Normal).value_or(ui::Font::systemFont(13)));
        ui::Color color
            = control.titleColor(state).value_or(control.titleColor(ui::ControlState::Normal).value_or(ui::Color::black()));
        if (!control.isEnabled() || !control.isEnabledForSegment(i))
            color = color.withAlpha(color.alpha() * 0.5);
        std::string title = truncateToWidth(control.titleForSegment(i), font, std::max(0.0, width - 8));
        double lineHeight = ui::TextMetrics::lineHeight(font);
        ui::Rect area { { segment.minX() + 4, segment.midY() - lineHeight / 2 }, { std::max(0.0, width - 8), lineHeight } };
        canvas.drawLines({ title }, styleFor(font, color, ui::TextAlignment::Center, control), area);
    }
}

// Maps a rectangle in the layer's bounds coordinates to its superlayer's, as paintLayer
// places the layer.
ui::Rect inSuperlayer(const ui::Layer& layer, const ui::Rect& rect)
{
    ui::Rect bounds = layer.bounds();
    ui::Point position = layer.position();
    ui::AffineTransform placed
        = ui::AffineTransform::translation(-(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2))
              .concat(layer.affineTransform())
              .concat(ui::AffineTransform::translation(position.x, position.y));
    return placed.apply(rect);
}

// The soft shadow a layer with a filled body casts, under the body: rings widening by the
// shadow's radius, each faint, so they darken most near the body's edge. A body that is
// clear casts none (its shadow would follow its content's shape, not its bounds).
ui::Rect shadowBody(const ui::Layer& layer)
{
    ui::Rect body = layer.shadowPath() ? layer.shadowPath()->bounds() : layer.bounds();
    body.origin.x += layer.shadowOffset().width;
    body.origin.y += layer.shadowOffset().height;
    return body;
}

double shadowBlur(const ui::Layer& layer)
{
    return std::max(layer.shadowRadius(), 0.5);
}

ui::Rect castShadowExtent(const ui::Layer& layer)
{
    return shadowBody(layer).insetBy(-shadowBlur(layer), -shadowBlur(layer));
}

bool castsShadow(const ui::Layer& layer)
{
    // A layer that clips to its bounds clips its own shadow away, as the platform's does.
    return !layer.masksToBounds() && layer.shadowOpacity() > 0 && !layer.shadowColor().isClear() && layer.backgroundColor()
        && !layer.backgroundColor()->isClear();
}

void paintShadow(const ui::Layer& layer, Canvas& canvas)
{
    if (!castsShadow(layer))
        return;
    const ui::Rect body = shadowBody(layer);
    const double blur = shadowBlur(layer);
    const int rings = std::clamp(static_cast<int>(std::ceil(blur * 2)), 1, 8);
    const double strength = std::min(1.0, layer.shadowOpacity()) * layer.shadowColor().alpha() * 0.5;
    const ui::Color ring = layer.shadowColor().withAlpha(strength / rings);
    for (int index = rings; index >= 1; --index) {
        double spread = blur * index / rings;
        canvas.fillRect(body.insetBy(-spread, -spread), ring, layer.cornerRadius() + spread);
    }
}

// Where the layer and what it holds can draw, in its bounds coordinates: its bounds, a
// shape's path with its stroke, a label's shadow, and its visible sublayers (only as far as
// a sublayer that clips lets them).
ui::Rect drawnExtent(const ui::Layer& layer)
{
    ui::Rect extent = layer.bounds();
    if (auto shape = dynamic_cast<const ui::ShapeLayer*>(&layer); shape && shape->path()) {
        double stroke = shape->strokeColor() ? shape->lineWidth() / 2 + 1 : 1;
        extent = extent.unionWith(shape->path()->bounds().insetBy(-stroke, -stroke));
    }
    if (auto label = dynamic_cast<const ui::Label*>(layer.owningView()); label && label->shadowColor()) {
        ui::Rect shadowed = extent;
        shadowed.origin.x += label->shadowOffset().width;
        shadowed.origin.y += label->shadowOffset().height;
        extent = extent.unionWith(shadowed);
    }
    if (castsShadow(layer))
        extent = extent.unionWith(castShadowExtent(layer));
    ui::Rect own = layer.bounds();
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden() || sublayer->opacity() < 0.01)
            continue;
        ui::Rect held = sublayer->masksToBounds() ? sublayer->bounds() : drawnExtent(*sublayer);
        ui::Rect placed = inSuperlayer(*sublayer, held);
        extent = extent.unionWith(layer.masksToBounds() ? placed.intersection(own) : placed);
    }
    return extent;
}

} // namespace

void ViewPainter::paint(const ui::View& view, Canvas& canvas) const
{
    canvas.save();
    ui::Rect bounds = view.bounds();
    canvas.translate(-bounds.origin.x, -bounds.origin.y);
    paintLayer(*view.layer(), canvas, true);
    canvas.restore();
}

void ViewPainter::paintLayer(const ui::Layer& layer, Canvas& canvas, bool isRoot) const
{
    if (layer.isHidden() || layer.opacity() < 0.01)
        return;
    canvas.save();
    ui::Rect bounds = layer.bounds();
    if (!isRoot) {
        ui::Point position = layer.position();
        canvas.translate(position.x, position.y);
        canvas.concat(layer.affineTransform());
        canvas.translate(-(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2));
    }
    bool grouped = layer.opacity() < 1;
    if (grouped) {
        // The group is as large as what the layer draws (within the clip), not the picture:
        // a translucent strip costs its own size.
        canvas.clipToRect(drawnExtent(layer).insetBy(-1, -1));
        canvas.beginGroup();
    }

    paintShadow(layer, canvas);
    double radius = layer.cornerRadius();
    if (layer.backgroundColor())
        canvas.fillRect(bounds, *layer.backgroundColor(), radius);

    canvas.save();
    if (layer.masksToBounds())
        canvas.clipToRect(bounds, radius);
    if (auto gradient = dynamic_cast<const ui::GradientLayer*>(&layer))
        canvas.fillGradient(bounds, gradient->colors(), gradient->locations(), gradient->startPoint(),
            gradient->endPoint());
    if (auto contents = layer.contents())
        canvas.drawImage(*contents, bounds);
    if (auto shape = dynamic_cast<const ui::ShapeLayer*>(&layer); shape && shape->path()) {
        if (shape->fillColor())
            canvas.fillPath(*shape->path(), *shape->fillColor());
        if (shape->strokeColor())
            canvas.strokePath(*shape->path(), *shape->strokeColor(), shape->lineWidth(), shape->lineDashPattern());
    }
    if (const ui::View* view = layer.owningView()) {
        paintViewContent(*view, canvas);
        if (m_hook) {
            canvas.save();
            m_hook(*view, canvas);
            canvas.restore();
        }
    }

    // Sublayers in order, a higher zPosition in front.
    std::vector<const ui::Layer*> sublayers;
    for (const auto& sublayer : layer.sublayers())
        sublayers.push_back(sublayer.get());
    std::stable_sort(sublayers.begin(), sublayers.end(),
        [](const ui::Layer* a, const ui::Layer* b) { return a->zPosition() < b->zPosition(); });
    for (const ui::Layer* sublayer : sublayers)
        paintLayer(*sublayer, canvas, false);
    canvas.restore();

    // The border is drawn above the content and sublayers, as the platform does.
    canvas.strokeRectInside(bounds, layer.borderColor(), layer.borderWidth(), radius);

    if (grouped)
        canvas.endGroup(layer.opacity());
    canvas.restore();
}

void ViewPainter::paintViewContent(const ui::View& view, Canvas& canvas) const
{
    if (auto label = dynamic_cast<const ui::Label*>(&view)) {
        paintLabel(*label, canvas);
    } else if (auto imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        if (auto image = imageView->displayedImage()) {
            std::optional<ui::Color> tint;
            if (image->renderingMode() == ui::ImageRenderingMode::AlwaysTemplate)
                tint = image->tintColor().value_or(view.tintColor());
            canvas.drawImage(*image, view.bounds(), view.contentMode(), tint);
        }
    } else if (auto textView = dynamic_cast<const ui::TextView*>(&view)) {
        paintTextView(*textView, canvas);
    } else if (auto field = dynamic_cast<const ui::TextField*>(&view)) {
        paintTextField(*field, canvas);
    } else if (auto slider = dynamic_cast<const ui::Slider*>(&view)) {
        paintSlider(*slider, canvas);
    } else if (auto toggle = dynamic_cast<const ui::Switch*>(&view)) {
        paintSwitch(*toggle, canvas);
    } else if (auto progress = dynamic_cast<const ui::ProgressView*>(&view)) {
        paintProgress(*progress, canvas);
    } else if (auto spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
        paintActivityIndicator(*spinner, canvas);
    } else if (auto dots = dynamic_cast<const ui::PageControl*>(&view)) {
        paintPageControl(*dots, canvas);
    } else if (auto segments = dynamic_cast<const ui::SegmentedControl*>(&view)) {
        paintSegmentedControl(*segments, canvas);
    } else if (auto webView = dynamic_cast<const web::WebView*>(&view)) {
        paintWebPage(*webView, canvas);
    }
}

namespace {

// Paints into a new picture of `size` points and writes it.
// The on-screen keyboard as the device draws it over the app: its light panel and four rows
// of keys (ten, nine, nine and the space row), so a picture shows where the keyboard stands
// and what it covers.
void paintKeyboard(Canvas& canvas, const ui::Rect& frame)
{
    if (!(frame.size.width > 0) || !(frame.size.height > 0))
        return;
    canvas.fillRect(frame, ui::Color::fromRGB255(209, 212, 217));
    const double gap = 6;
    const double rowHeight = (frame.size.height - gap * 5) / 4;
    const double keyWidth = (frame.size.width - gap * 11) / 10;
    const int keysInRow[] = { 10, 9, 9, 0 };
    for (int row = 0; row < 4; ++row) {
        const double y = frame.origin.y + gap + row * (rowHeight + gap);
        if (keysInRow[row] == 0) {
            // The space bar between the mode and return keys.
            const double side = keyWidth * 2.5;
            canvas.fillRect({ frame.origin.x + gap, y, side, rowHeight }, ui::Color::fromRGB255(171, 177, 186), 5);
            canvas.fillRect({ frame.origin.x + gap * 2 + side, y, frame.size.width - side * 2 - gap * 4, rowHeight },
                ui::Color::white(), 5);
            canvas.fillRect({ frame.maxX() - gap - side, y, side, rowHeight }, ui::Color::fromRGB255(171, 177, 186), 5);
            continue;
        }
        const double rowWidth = keysInRow[row] * keyWidth + (keysInRow[row] - 1) * gap;
        double x = frame.origin.x + (frame.size.width - rowWidth) / 2;
        for (int key = 0; key < keysInRow[row]; ++key, x += keyWidth + gap)
            canvas.fillRect({ x, y, keyWidth, rowHeight }, ui::Color::white(), 5);
    }
}

// The painting of a picture: its background, what `draw` paints and the keyboard over it.
void paintPicture(Canvas& canvas, const ui::Size& size, double scale, const ImageOptions& options,
    const std::function<void(Canvas&)>& draw)
{
    canvas.scale(scale, scale);
    if (options.background)
        canvas.fillRect({ {}, size }, *options.background);
    draw(canvas);
    if (options.keyboard)
        paintKeyboard(canvas, *options.keyboard);
}

// The picture painted by `paint` into a surface of its own, whole, and written.
base::Result<void> writeWhole(int width, int height, const std::string& path, const std::function<void(cairo_t*)>& paint)
{
    // Cairo's rows of 32-bit pixels, each row a whole number of them.
    const int stride = width * 4;
    base::FreshBlock pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
    if (!pixels.data())
        return base::Error::make(imageErrorDomain, errorCannotWrite, "There is no memory for the picture.");
    // Destroyed before the memory it paints into.
    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> surface(
        cairo.cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, stride),
        detail::cairoLibrary().cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> cr(cairo.cairo_create(surface.get()), detail::cairoLibrary().cairo_destroy);
    paint(cr.get());
    cairo.cairo_surface_flush(surface.get());
    if (cairo.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return base::Error::make(imageErrorDomain, errorCannotWrite, cairo.cairo_status_to_string(cairo.cairo_status(cr.get())));
    return detail::writePremultipliedARGB(cairo.cairo_image_surface_get_data(surface.get()), width, height,
        cairo.cairo_image_surface_get_stride(surface.get()), path);
}

// An opaque picture of a size that makes bands worth it (more than one band of rows) is
// recorded, then played back and written a band at a time (PictureBands.h).
constexpr int fewestRowsForBands = 256;

// The picture recorded, then played back in bands; whole, at the place it was recorded at,
// when a pixel turns out not to be opaque or when it holds what is sampled through a
// transform (photographs, gradients): a band plays the recording back moved up by its first
// row, and a sample's position, rounded after the move, can come out a step away from the
// one painted whole, a pixel a shade apart.
base::Result<void> renderRecordedPNG(const ui::Size& size, int width, int height, double scale, const std::string& path,
    const ImageOptions& options, const std::function<void(Canvas&)>& draw)
{
    const cairo_rectangle_t extents { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> recording(
        cairo.cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents), detail::cairoLibrary().cairo_surface_destroy);
    bool sampled = false;
    {
        std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> cr(cairo.cairo_create(recording.get()), detail::cairoLibrary().cairo_destroy);
        Canvas canvas(cr.get());
        paintPicture(canvas, size, scale, options, draw);
        if (cairo.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return base::Error::make(imageErrorDomain, errorCannotWrite, cairo.cairo_status_to_string(cairo.cairo_status(cr.get())));
        sampled = canvas.drewSampledSource();
    }
    if (!sampled) {
        if (auto written = detail::writeRecordingInBands(recording.get(), width, height, path))
            return *written;
    }
    return writeWhole(width, height, path, [&](cairo_t* cr) {
        cairo.cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo.cairo_set_source_surface(cr, recording.get(), 0, 0);
        cairo.cairo_paint(cr);
    });
}

base::Result<void> renderPNG(const ui::Size& size, const std::string& path, const ImageOptions& options,
    const std::function<void(Canvas&)>& draw)
{
    double scale = std::isfinite(options.scale) && options.scale > 0 ? options.scale : 1;
    int width = static_cast<int>(std::ceil(size.width * scale));
    int height = static_cast<int>(std::ceil(size.height * scale));
    if (!(size.width > 0) || !(size.height > 0) || width > 16384 || height > 16384)
        return base::Error::make(imageErrorDomain, errorNothingToDraw, "There is no size to draw.");
    std::string unavailable;
    if (!detail::loadCairo(&unavailable))
        return base::Error::make(imageErrorDomain, errorCannotWrite, "Pictures cannot be painted: " + unavailable);
    // A picture on an opaque background is opaque, as a rule.
    if (options.background && options.background->alpha() >= 1 && height >= fewestRowsForBands)
        return renderRecordedPNG(size, width, height, scale, path, options, draw);
    return writeWhole(width, height, path, [&](cairo_t* cr) {
        Canvas canvas(cr);
        paintPicture(canvas, size, scale, options, draw);
    });
}

// Where a view's bounds origin sits on the screen.
ui::Point screenOrigin(const ui::View& view)
{
    const ui::View* root = &view;
    while (auto parent = root->superview())
        root = parent.get();
    if (root == &view)
        return view.frame().origin;
    ui::Point inRoot = view.convertPointTo(view.bounds().origin, root);
    ui::Rect rootFrame = root->frame();
    ui::Rect rootBounds = root->bounds();
    return { rootFrame.origin.x + inRoot.x - rootBounds.origin.x, rootFrame.origin.y + inRoot.y - rootBounds.origin.y };
}

} // namespace

base::Result<void> writePNG(const ui::View& view, const std::string& path, const ImageOptions& options)
{
    ViewPainter painter;
    painter.setContentHook(options.contentHook);
    return renderPNG(view.bounds().size, path, options, [&](Canvas& canvas) { painter.paint(view, canvas); });
}

base::Result<void> writePNG(const std::vector<std::shared_ptr<ui::View>>& views, const ui::Size& size,
    const std::string& path, const ImageOptions& options)
{
    ViewPainter painter;
    painter.setContentHook(options.contentHook);
    return renderPNG(size, path, options, [&](Canvas& canvas) {
        for (const auto& view : views) {
            if (!view)
                continue;
            ui::Point origin = screenOrigin(*view);
            canvas.save();
            canvas.translate(origin.x, origin.y);
            painter.paint(*view, canvas);
            canvas.restore();
        }
    });
}

} // namespace print
