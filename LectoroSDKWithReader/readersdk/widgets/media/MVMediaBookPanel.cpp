/*
 * Shared drawing and placement for the media-book sheets. The panel's own methods pass its theme,
 * view, constraint list and top bar to free functions, so a controller that is not a panel, such
 * as the settings pop-over, can reuse them with its own state. `placeMediaSheetBySourceView` drops
 * the constraints of any earlier call and pins the sheet at its current size, at least 8 points
 * inside the container and below a visible bar. It then ties the sheet to one side of the source
 * control, or centres it when there is no source. `mediaTimeText` turns whole seconds into a clock
 * string.
 */
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPanel.h"

#include "platform/ui/Layer.h"

#include <algorithm>
#include <cstdio>

namespace lectoro {

void MVMediaBookPanel::setTheme(std::shared_ptr<MVLectoroMediaBookThemeVO> theme)
{
    // A null theme is ignored, so `m_theme`, which starts non-null, stays non-null; `themeColor`,
    // `styleSheet` and `styleSheetButton` dereference it without a check.
    if (theme)
        m_theme = std::move(theme);
}

ui::Color MVMediaBookPanel::themeColor(std::optional<ui::Color> (MVLectoroMediaBookThemeVO::*getter)() const,
    ui::Color fallback) const
{
    // Calls the given getter on the current theme; a colour the theme leaves unset gives the
    // fallback.
    return ((*m_theme).*getter)().value_or(fallback);
}

void styleMediaSheet(ui::View& root, const MVLectoroMediaBookThemeVO& theme)
{
    root.setBackgroundColor(ui::Color::white());
    auto layer = root.layer();
    layer->setCornerRadius(8);
    layer->setBorderWidth(1);
    // The border uses the divider colour of the theme's selected chapter, or light gray when the
    // theme has none.
    layer->setBorderColor(theme.media_sidepanel_selected_chapter_divider_color().value_or(ui::Color::lightGray()));
    layer->setShadowColor(ui::Color::black());
    layer->setShadowOpacity(0.25);
    layer->setShadowRadius(6);
    layer->setShadowOffset({ 0, 2 });
}

void styleMediaSheetButton(ui::Button& button, const MVLectoroMediaBookThemeVO& theme)
{
    button.setTitleColor(theme.media_sidepanel_text_color().value_or(ui::Color::black()));
    // A row marked with `setSelected` takes the highlight colour with no further styling, which is
    // how the speed and sleep lists show the current choice.
    button.setTitleColor(theme.media_sidepanel_selected_text_color().value_or(ui::Color::blue()), ui::ControlState::Selected);
}

void MVMediaBookPanel::styleSheet(ui::View& root) const
{
    styleMediaSheet(root, *m_theme);
}

void MVMediaBookPanel::styleSheetButton(ui::Button& button) const
{
    styleMediaSheetButton(button, *m_theme);
}

void MVMediaBookPanel::placeBySourceView(ui::View& container, const std::shared_ptr<ui::View>& source)
{
    placeMediaSheetBySourceView(*view(), m_placement, container, source, m_barAbove.lock());
}

void placeMediaSheetBySourceView(ui::View& sheet, std::vector<ui::ConstraintPtr>& placement, ui::View& container,
    const std::shared_ptr<ui::View>& source, const std::shared_ptr<ui::View>& barAbove)
{
    auto* panel = &sheet;
    auto& m_placement = placement;
    // The constraints of an earlier call are deactivated and cleared first, so placing the sheet
    // again does not stack conflicting constraints.
    ui::Constraint::deactivate(m_placement);
    m_placement.clear();
    constexpr double gap = 8;
    constexpr double edge = 8;
    // The size is read from the frame the sheet already has (the one `loadView` gave it), and the
    // width and height constraints pin it there.
    const ui::Size size = panel->bounds().size;
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_placement = {
        panel->widthAnchor().constraintEqualToConstant(size.width),
        panel->heightAnchor().constraintEqualToConstant(size.height),
        panel->leadingAnchor().constraintGreaterThanOrEqualTo(container.leadingAnchor(), edge),
        panel->trailingAnchor().constraintLessThanOrEqualTo(container.trailingAnchor(), -edge),
        panel->topAnchor().constraintGreaterThanOrEqualTo(container.topAnchor(), edge),
        panel->bottomAnchor().constraintLessThanOrEqualTo(container.bottomAnchor(), -edge),
    };
    // The bar counts only when it is in the container's window, not hidden and not fully
    // transparent.
    auto window = container.window();
    // A bar drawn over the container's top would hide the panel's first rows: its bottom is
    // the edge the panel keeps off.
    const bool barShows = barAbove && window && barAbove->isDescendantOf(window.get()) && !barAbove->isHidden()
        && barAbove->alpha() > 0;
    if (barShows)
        m_placement.push_back(panel->topAnchor().constraintGreaterThanOrEqualTo(barAbove->bottomAnchor(), edge));
    auto optional = [](ui::ConstraintPtr constraint, float priority) {
        constraint->setPriority(priority);
        return constraint;
    };
    // With no source, no window, or a source in another window, the sheet is centred in the
    // container and no side is chosen.
    if (!source || !window || !source->isDescendantOf(window.get())) {
        m_placement.push_back(panel->centerXAnchor().constraintEqualTo(container.centerXAnchor()));
        m_placement.push_back(panel->centerYAnchor().constraintEqualTo(container.centerYAnchor()));
        ui::Constraint::activate(m_placement);
        return;
    }
    // Where the control is now, in the container: the side is chosen once, when the panel opens.
    container.layoutIfNeeded();
    const ui::Rect bounds = container.bounds();
    const ui::Rect control = source->convertRectTo(source->bounds(), &container);
    double top = bounds.minY();
    if (barShows)
        top = std::max(top, barAbove->convertRectTo(barAbove->bounds(), &container).maxY());
    // Each side's room is the space to the control, less the 8-point edge margin and the 8-point
    // gap. Example: a container of height 600, a control from y 300 to 340 and a sheet 140 tall
    // give above = 284 and below = 244, so the sheet goes above.
    const double above = control.minY() - top - edge - gap;
    const double below = bounds.maxY() - control.maxY() - edge - gap;
    const double before = control.minX() - bounds.minX() - edge - gap;
    const double after = bounds.maxX() - control.maxX() - edge - gap;
    // Along the side it sits on, the panel centres on the control as far as the edges allow.
    const float along = ui::LayoutPriority::defaultHigh;
    if (above >= size.height || below >= size.height || std::max(before, after) < size.width) {
        // It goes up when the space above fits the sheet. If neither side fits, it goes to the
        // side with more room.
        const bool up = above >= size.height || (below < size.height && above > below);
        // Too tall for either side: as close as the container's edges let it come.
        const float attach = std::max(above, below) >= size.height ? ui::LayoutPriority::required : along + 1;
        m_placement.push_back(optional(up ? panel->bottomAnchor().constraintEqualTo(source->topAnchor(), -gap)
                                          : panel->topAnchor().constraintEqualTo(source->bottomAnchor(), gap),
            attach));
        m_placement.push_back(optional(panel->centerXAnchor().constraintEqualTo(source->centerXAnchor()), along));
    } else {
        // This branch runs only when neither vertical side fits and one horizontal side does. The
        // leading side wins when both fit.
        const bool leading = before >= size.width;
        m_placement.push_back(leading ? panel->trailingAnchor().constraintEqualTo(source->leadingAnchor(), -gap)
                                      : panel->leadingAnchor().constraintEqualTo(source->trailingAnchor(), gap));
        m_placement.push_back(optional(panel->centerYAnchor().constraintEqualTo(source->centerYAnchor()), along));
    }
    ui::Constraint::activate(m_placement);
}

std::string mediaTimeText(int64_t seconds)
{
    // Negative seconds read as zero. 125 gives "02:05"; 3725 gives "1:02:05", with the hours left
    // unpadded.
    if (seconds < 0)
        seconds = 0;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

} // namespace lectoro
