// The review bars over the page while a learner's work is shown, their rebuild on a turn
// of the device, and the saving overlay.

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewLearner.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewReader.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace lectoro {

double ReaderTeacherReview::reviewBarHeight()
{
    // The same value is the hidden offset, so a bar starts fully past the reader view's edge, and
    // keepPagesClearOfReviewBar uses it to work out how much of the pages a shown bar covers.
    return ui::Environment::current().isPad() ? 64 : 54;
}

void ReaderTeacherReview::addTeacherAnnotationTopBar()
{
    if (m_context.penToolActionBarView || m_context.penToolActionBottomBarView)
        return;
    addTeacherReviewTopBarView();
    addTeacherReviewBottomBarView();
    // On a tablet only the top bar's selection is reset; elsewhere both are, each skipped when
    // empty, because buildReviewBar leaves a slot empty when there is no reader view.
    if (ui::Environment::current().isPad()) {
        if (m_context.penToolActionBarView)
            m_context.penToolActionBarView->resetPlayerActionBarSelection();
    } else {
        for (const auto& bar : { m_context.penToolActionBarView, m_context.penToolActionBottomBarView }) {
            if (bar)
                bar->resetPlayerActionBarSelection();
        }
    }
}

void ReaderTeacherReview::addTeacherReviewTopBarView()
{
    buildReviewBar(true);
}

void ReaderTeacherReview::addReviewPageItems(PlayerActionTopBar& bar, const LXMVThemeVO& theme)
{
    const double glyphSize = chrome::penToolGlyphSize();
    const bool pad = ui::Environment::current().isPad();
    const double pageItemsWidth = pad ? 200.0 : 160.0;
    // The page buttons and label only join a bar with room for them beside the learner,
    // report and Done items (not a phone held upright): squeezed in, they would push Done
    // off the screen and lie over the report item. Without them the page label stays
    // empty and the teacher pages with swipes and the thumbnails.
    double taken = 0;
    for (const auto& item : bar.items())
        taken += item->itemWidth();
    // Worked case: a phone 375 wide whose items already take 300 needs 300 + 160 = 460, which is
    // more than 375, so it returns with no page buttons and no label.
    if (taken + pageItemsWidth > ui::Environment::current().screenSize().width)
        return;
    // The page buttons have no entry of the bars' own accessibility table.
    auto pageButton = [&](const char* glyph, int tag, const char* identifier, const char* labelKey) {
        auto item = bar.getPlayerItemWithIcon(glyph, tag, theme, glyphSize);
        item->setAccessibilityIdentifier(identifier);
        item->setAccessibilityLabel(teacherReviewLocalizedString(labelKey));
        return item;
    };
    // Widths are 50 + 100 + 50 = 200 on a tablet and 40 + 80 + 40 = 160 elsewhere, matching
    // pageItemsWidth. If one changes, the room check above must change with it.
    bar.addActionBarItem(pageButton(ICON_PREV_PAGE_ICON, PlayerItemPreviousPage, "teacherReviewPreviousPage",
                             "ACCESSIBILITY_THUMBNAIL_PREV_PAGE"),
        pad ? 50.0 : 40.0, PlayerActionBarItemAlignmentLeading, true);
    // The label starts with empty text, and the three items join the leading group in this order:
    // previous, label, next.
    bar.addActionBarItem(bar.getPlayerItemForPageNumberWithTheme(theme, std::string()), pad ? 100.0 : 80.0,
        PlayerActionBarItemAlignmentLeading, true);
    bar.addActionBarItem(
        pageButton(ICON_NEXT, PlayerItemNextPage, "teacherReviewNextPage", "ACCESSIBILITY_THUMBNAIL_NEXT_PAGE"),
        pad ? 50.0 : 40.0, PlayerActionBarItemAlignmentLeading, true);
}

void ReaderTeacherReview::addTeacherReviewBottomBarView()
{
    buildReviewBar(false);
}

std::shared_ptr<PlayerActionTopBar> ReaderTeacherReview::buildReviewBar(bool top)
{
    if (!top)
        // Nothing has been drawn yet, so there is nothing to undo.
        return buildReviewBar({ .top = false, .fillFirst = false, .borderWidth = 1.0, .dimmedItems = { PlayerItemTeacherUndo } },
            [](PlayerActionTopBar& bar, const LXMVThemeVO& theme) { bar.addPlayerBottomBarForTeacherReviewAnnotation(theme); });
    // With no learner panel the bar gets empty name and picture and -1 for the learner count and
    // index.
    return buildReviewBar({ .top = true, .fillFirst = false, .borderWidth = 1.0, .dimmedItems = {} }, [this](PlayerActionTopBar& bar, const LXMVThemeVO& theme) {
        const auto& panel = m_teacherAnnotationController;
        bar.addPlayerTopBarForTeacherReviewAnnotation(theme,
            panel ? panel->selectedLearnerName.value_or(std::string()) : std::string(),
            panel ? panel->selectedLearnerImageUrl.value_or(std::string()) : std::string(),
            panel ? panel->getStudentCount() : -1, panel ? panel->getStudentIndex() : -1);
        addReviewPageItems(bar, theme);
        // A rebuilt bar (a turn of the device) shows the pages on screen at once.
        if (m_selectedLearnerID)
            updateTeacherReviewUI();
    });
}

std::shared_ptr<PlayerActionTopBar> ReaderTeacherReview::buildReviewBar(
    const ReviewBarLayout& layout, const std::function<void(PlayerActionTopBar&, const LXMVThemeVO&)>& fill)
{
    // Without a reader view nothing changes: the old bar, its slot and the stored constraints are
    // left as they were.
    auto view = readerView();
    if (!view)
        return nullptr;
    const bool top = layout.top;
    const LXMVThemeVO& theme = themeOf(m_context);
    // A reference into the reader context, so assigning the new bar replaces the context's old
    // one. The old bar is taken off screen first, or it would stay drawn under the new one.
    auto& slot = top ? m_context.penToolActionBarView : m_context.penToolActionBottomBarView;
    if (slot)
        slot->removeFromSuperview();
    auto bar = PlayerActionTopBar::create();
    slot = bar;
    bar->setDelegate(m_reader.playerActionDelegate());
    bar->setUser(m_context.user);
    bar->setBackgroundColor(theme.teacherSettings_popup_background());
    bar->setTag(TeacherBar);
    bar->updatePlayerSelectedItem(theme);
    // Only the tablet top bar fills before joining the view; every other layout fills after the
    // bar is a subview.
    if (layout.fillFirst)
        fill(*bar, theme);
    view->addSubview(bar);
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!layout.fillFirst)
        fill(*bar, theme);

    const double height = reviewBarHeight();
    auto& vertical = top ? m_topConstOfTeacherReview : m_bottomConstOfTeacherReview;
    // Hidden start: a top bar's top edge sits one bar height above the view's top (-54 on a phone,
    // so fully out of sight); a bottom bar sits the same distance below. The constraint is kept in
    // the member that topConstOfTeacherReview() and bottomConstOfTeacherReview() expose.
    vertical = top ? bar->topAnchor().constraintEqualTo(view->topAnchor(), -height)
                   : bar->bottomAnchor().constraintEqualTo(view->bottomAnchor(), height);
    ui::Constraint::activate({
        bar->leftAnchor().constraintEqualTo(view->leftAnchor(), -reviewBarEdgeOutset),
        bar->rightAnchor().constraintEqualTo(view->rightAnchor(), reviewBarEdgeOutset),
        vertical,
        bar->heightAnchor().constraintEqualToConstant(height),
    });
    // Lays out the hidden position before the animation, so the bar slides in from off screen
    // instead of first appearing at its final place.
    view->layoutIfNeeded();

    auto constraint = vertical;
    // The animation block captures a raw this; the weak token makes it do nothing if the feature
    // has been destroyed before the block runs.
    std::weak_ptr<int> alive = m_alive;
    ui::View::animate(reviewBarSlideInDuration, [this, alive, constraint, top] {
        if (alive.expired())
            return;
        // Shown: a top bar's top edge is at -0.4 and a bottom bar's bottom edge at +0.4, just past
        // the view's edge.
        constraint->setConstant(top ? -reviewBarShownOffset : reviewBarShownOffset);
        // The renderer's edge moves inside the same animation, so the pages shrink away from the
        // bar as it slides in.
        keepPagesClearOfReviewBar(top, true);
        if (auto view = readerView())
            view->layoutIfNeeded();
    });

    auto& layer = *bar->layer();
    // The border colour is set only when the theme has one; the width is always set (1.0, or 0.4
    // for the tablet top bar).
    if (auto border = theme.teacherSettings_popup_border())
        layer.setBorderColor(*border);
    layer.setBorderWidth(layout.borderWidth);
    // Clipping is off so the shadow, offset 1 point upward with radius 4, can draw outside the
    // bar's bounds.
    bar->setClipsToBounds(false);
    layer.setShadowOffset({ 0, -1 });
    layer.setShadowRadius(4.0);
    layer.setShadowOpacity(0.6);

    for (int tag : layout.dimmedItems) {
        // Items are looked up through the reader, not on the new bar. A tag with no item is
        // skipped; a found one is half transparent and takes no touches.
        if (auto item = m_reader.getPenToolItemWithTag(tag)) {
            item->setAlpha(0.5);
            item->setUserInteractionEnabled(false);
        }
    }
    bar->updatePlayerSelectedItem(theme);
    return bar;
}

void ReaderTeacherReview::keepPagesClearOfReviewBar(bool top, bool shown)
{
    auto view = readerView();
    const auto& edge = top ? m_context.rendererTopConstraint : m_context.rendererBottomConstraint;
    if (!view || !edge)
        return;
    // The renderer's edges stand on the safe area; the bars on the view's own edges.
    const ui::EdgeInsets safe = view->safeAreaInsets();
    // Phone example: a bar of 54 shown at offset 0.4 under a top safe area of 44 covers 54 - 0.4 -
    // 44 = 9.6 points of the pages. A safe area larger than the bar clamps this to 0.
    const double covered = std::max(0.0, reviewBarHeight() - reviewBarShownOffset - (top ? safe.top : safe.bottom));
    const double inset = shown ? covered : 0.0;
    // A bottom edge moves up, so its constant is negative. Hiding a bar puts the edge back at 0.
    edge->setConstant(top ? inset : -inset);
}

// Previous page always; next page too when the learner's work is on one page only.
std::vector<int> ReaderTeacherReview::pageButtonsToDim() const
{
    std::vector<int> tags { PlayerItemPreviousPage };
    // For example, work only on page "5" gives {previous, next}; with two or more pages only
    // previous is dimmed.
    if (getSortedPageArrayOfStudentSubmitedUgc().size() == 1)
        tags.push_back(PlayerItemNextPage);
    return tags;
}

std::vector<std::string> ReaderTeacherReview::reviewPenColors() const
{
    const LXMVThemeVO& theme = themeOf(m_context);
    std::vector<std::string> colors;
    for (const auto& color : { theme.teacherSettings_pen1_color(), theme.teacherSettings_pen2_color() }) {
        // A pen colour missing from the theme is left out, so the list holds zero, one or two hex
        // strings.
        if (color)
            colors.push_back(UIColorExpanded::hexStringFromColor(*color));
    }
    return colors;
}

void ReaderTeacherReview::addTeacherAnnotaionTopBarViewForIPhone()
{
    const auto& panel = m_teacherAnnotationController;
    const std::string name = panel ? panel->selectedLearnerName.value_or(std::string()) : std::string();
    const std::string picture = panel ? panel->selectedLearnerImageUrl.value_or(std::string()) : std::string();
    auto pages = getSortedPageArrayOfStudentSubmitedUgc();
    // The by-reference captures are only used during this call, since buildReviewBar runs fill
    // before it returns (or not at all when there is no reader view).
    buildReviewBar({ .top = true, .fillFirst = false, .borderWidth = 1.0, .dimmedItems = pageButtonsToDim() },
        [&](PlayerActionTopBar& bar, const LXMVThemeVO& theme) {
            bar.addPlayerTopBarForTeacherAnnotationForIPhone(theme, name, picture, pages);
        });
}

void ReaderTeacherReview::addTeacherAnnotaionBottomBarViewForIPhone()
{
    const auto colors = reviewPenColors();
    // Empty until the review pen exists.
    const std::string selected = m_penToolController ? m_penToolController->getPenColor() : std::string();
    buildReviewBar({ .top = false, .fillFirst = false, .borderWidth = 1.0, .dimmedItems = { PlayerItemTeacherUndo } },
        [&](PlayerActionTopBar& bar, const LXMVThemeVO& theme) {
            bar.addPlayerBottomBarForTeacherAnnotationForIPhone(theme, colors, selected);
        });
}

void ReaderTeacherReview::addTeacherAnnotaionTopBarViewForIPad()
{
    const auto& panel = m_teacherAnnotationController;
    const std::string name = panel ? panel->selectedLearnerName.value_or(std::string()) : std::string();
    const std::string picture = panel ? panel->selectedLearnerImageUrl.value_or(std::string()) : std::string();
    const auto colors = reviewPenColors();
    const std::string selected = m_penToolController ? m_penToolController->getPenColor() : std::string();
    auto dimmed = pageButtonsToDim();
    // Undo and thumbnail go in front of the page buttons, giving {Undo, Thumbnail, PreviousPage},
    // with NextPage added when the work is on one page.
    dimmed.insert(dimmed.begin(), { PlayerItemTeacherUndo, PlayerItemTeacherThumbnail });
    buildReviewBar({ .top = true, .fillFirst = true, .borderWidth = 0.4, .dimmedItems = dimmed },
        [&](PlayerActionTopBar& bar, const LXMVThemeVO& theme) {
            bar.addPlayerTopBarForTeacherAnnotationForIPad(theme, colors, name, picture, selected, std::string());
        });
}

void ReaderTeacherReview::rebuildReviewBarsForOrientation(bool orientationChanged)
{
    // Outside teacher review a turn of the device leaves any bars alone.
    if (m_context.activeMode != ReaderActiveModeTeacherReview)
        return;
    const LXMVThemeVO& theme = themeOf(m_context);
    if (orientationChanged && m_context.penToolActionBottomBarView) {
        auto selected = m_context.penToolActionBottomBarView->getSelectedItem();
        // -1 marks no selection. Only positive tags are restored after the rebuild.
        const int selectedTag = selected ? selected->tag() : -1;
        m_context.penToolActionBottomBarView->removeFromSuperview();
        // The slot is emptied before building, so the new bar is not blocked by the old one still
        // being in the context.
        m_context.penToolActionBottomBarView.reset();
        addTeacherReviewBottomBarView();
        if (selectedTag > 0) {
            if (auto item = m_reader.getPenToolItemWithTag(selectedTag)) {
                if (auto bar = m_context.penToolActionBottomBarView)
                    bar->setSelectedItem(item.get());
                // The selected look is put back on the item directly: the toolbar icon colour
                // behind it and every label inside it in white.
                item->setBackgroundColor(theme.top_toolbar_icons_color());
                for (const auto& subview : item->subviews()) {
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(subview))
                        label->setTextColor(ui::Color::white());
                }
            }
        }
    }
    // The top bar is rebuilt on every call in review, even without a real change of orientation.
    // Its fill refreshes the page label when a learner is chosen.
    if (m_context.penToolActionBarView) {
        m_context.penToolActionBarView->removeFromSuperview();
        m_context.penToolActionBarView.reset();
        addTeacherReviewTopBarView();
    }
}

// MARK: - Saving overlay

void ReaderTeacherReview::addIndicatorViewForTeacherReview()
{
    auto view = readerView();
    // One overlay at a time: a second call while the overlay is up, or a call with no reader view,
    // changes nothing.
    if (!view || m_activityViewForTeacherReview)
        return;
    auto overlay = ui::View::create(view->bounds());
    overlay->setTranslatesAutoresizingMaskIntoConstraints(false);
    overlay->setBackgroundColor(ui::Color::fromWhite(0.0, 0.5));
    view->addSubview(overlay);
    ui::Constraint::activate({
        overlay->leadingAnchor().constraintEqualTo(view->leadingAnchor()),
        overlay->trailingAnchor().constraintEqualTo(view->trailingAnchor()),
        overlay->topAnchor().constraintEqualTo(view->topAnchor()),
        overlay->bottomAnchor().constraintEqualTo(view->bottomAnchor()),
    });
    // The overlay takes every touch meant for the reader below it.
    overlay->setUserInteractionEnabled(true);

    const auto bounds = view->bounds();
    auto indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    indicator->startAnimating();
    overlay->addSubview(indicator);
    ui::Constraint::activate({
        indicator->centerXAnchor().constraintEqualTo(overlay->centerXAnchor()),
        indicator->centerYAnchor().constraintEqualTo(overlay->centerYAnchor()),
    });
    const double indicatorSize = 37;
    // Frames are set as well as constraints so the overlay's parts have positions before the next
    // layout pass. In a 1024 by 768 view the indicator starts at (493.5, 365.5), 37 square.
    indicator->setFrame({ (bounds.width() - indicatorSize) / 2, (bounds.height() - indicatorSize) / 2, indicatorSize,
        indicatorSize });

    auto label = ui::Label::create();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setText(teacherReviewLocalizedString("SAVING_THE_DATA"));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    overlay->addSubview(label);
    // The label is centred on the reader view, which matches the overlay because the overlay is
    // pinned to all four of its edges.
    ui::Constraint::activate({
        label->centerXAnchor().constraintEqualTo(view->centerXAnchor()),
        label->topAnchor().constraintEqualTo(indicator->bottomAnchor(), 10),
        label->heightAnchor().constraintEqualToConstant(50),
        label->widthAnchor().constraintGreaterThanOrEqualToConstant(100),
    });
    // In the 1024-wide view the label is max(100, 512) = 512 wide at x 256 and y 365.5 + 37 + 10 =
    // 412.5.
    const double labelWidth = std::max(100.0, bounds.width() / 2);
    label->setFrame({ (bounds.width() - labelWidth) / 2, indicator->frame().maxY() + 10, labelWidth, 50 });
    m_activityViewForTeacherReview = overlay;
}

void ReaderTeacherReview::removeIndicatorViewForTeacherReview()
{
    if (!m_activityViewForTeacherReview)
        return;
    // No-op without an overlay. Dropping the reference lets addIndicatorViewForTeacherReview build
    // a new one later.
    m_activityViewForTeacherReview->removeFromSuperview();
    m_activityViewForTeacherReview.reset();
}

} // namespace lectoro
