/*
 * Builds, styles and slides the reader's top, bottom and pen-tool bars over the controller's view.
 * Each bar is created, stored in ReaderContext and pinned by constraints. Its vertical constraint
 * is kept in a member, so showing and hiding only change that constant and lay the view out again.
 * context.isPlayerActionBarHidden records whether the top and bottom bars count as shown. The
 * usual order is addPlayerActionBarForTopAndBottom, which removes the old bars, builds top then
 * bottom and parks them hidden, then moveTopAndBottomOnScreenWithIsAnimate to reveal them. m_alive
 * lets an animation completion detect that these bars are gone.
 */
#include "LectoroSDKWithReader/reader/ReaderBars.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/reader/PhonePageSlider.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionBottomBar.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

namespace lectoro {

namespace {

// The bars overhang the leading and trailing edges by exactly their border width, so the side
// borders fall just off the view and only the top and bottom borders show.
constexpr double topBarEdgeOutset = 0.4;
constexpr double bottomBarEdgeOutset = 0.3;
// The hidden bottom constant is the bar height plus 4: a 50-point phone bar sits 54 points below
// the view's bottom.
constexpr double hiddenOffsetBeyondHeight = 4;

// A bar's constraint changed: the reader's view lays out again, which places the bars.
void relayoutBarsIn(ui::View& view)
{
    // Marking first, then laying out at once, makes a constraint change take effect now; inside an
    // animation block, this is what animates it.
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

// The code handed to the bar builders to choose a book's set of items.
enum BookLayoutCode : int { PageBookCode = 0, FixedEPUBCode = 1, ReflowableEPUBCode = 2 };

void styleTopBar(ui::View& bar, const LXMVThemeVO& theme)
{
    // Clipping is turned off so the shadow, cast upward by the negative y offset, shows outside
    // the bar.
    auto& layer = *bar.layer();
    if (auto color = theme.top_toolbar_icons_color())
        layer.setBorderColor(*color);
    layer.setBorderWidth(topBarEdgeOutset);
    bar.setClipsToBounds(false);
    layer.setShadowOffset({ 0, -1 });
    layer.setShadowRadius(4);
    layer.setShadowOpacity(0.6);
}

void styleLowerBar(ui::View& bar, const LXMVThemeVO& theme)
{
    // Used for the bottom and pen-tool bars: a thinner border and a small leftward shadow.
    auto& layer = *bar.layer();
    if (auto color = theme.side_bottom_icons_color())
        layer.setBorderColor(*color);
    layer.setBorderWidth(bottomBarEdgeOutset);
    bar.setClipsToBounds(false);
    layer.setShadowOffset({ -0.4, 0 });
    layer.setShadowRadius(2);
    layer.setShadowOpacity(0.6);
}

std::vector<std::string> colorTexts(const base::Value::List& list)
{
    std::vector<std::string> colors;
    // String values go in as they are; any other value goes in as its description; the order is
    // kept.
    for (const auto& value : list)
        colors.push_back(value.asString().value_or(value.description()));
    return colors;
}

} // namespace

ReaderBars::ReaderBars(ReaderContext& context)
    : m_context(context)
{
}

ReaderBars::~ReaderBars() = default;

double ReaderBars::topBarHeight()
{
    // 58 points on a tablet, 50 on a phone; the bottom bar uses the same values.
    return chrome::isPad() ? 58 : 50;
}

double ReaderBars::bottomBarHeight()
{
    return chrome::isPad() ? 58 : 50;
}

double ReaderBars::bottomHiddenConstant()
{
    return bottomBarHeight() + hiddenOffsetBeyondHeight;
}

double ReaderBars::penToolBarHeight()
{
    return chrome::isPad() ? 64 : 54;
}

double ReaderBars::penToolHiddenConstant()
{
    // The pen bar's hidden offset equals its height, with no extra margin as the bottom bar has.
    return penToolBarHeight();
}

namespace {

// The slider's margin base: wider on a tablet, narrower in a right-to-left layout.
double sliderMarginBase()
{
    // Gives 15 on a tablet left-to-right, 10 on a tablet right-to-left, 10 on a phone
    // left-to-right, 6 on a phone right-to-left.
    const bool rightToLeft = ui::Environment::current().isRightToLeft();
    if (chrome::isPad())
        return rightToLeft ? 10 : 15;
    return rightToLeft ? 6 : 10;
}

} // namespace

double ReaderBars::verticalSliderHiddenMargin(double rightInset)
{
    // Example: tablet left-to-right with a right inset of 0 → hidden 45 and shown -15 + 15 = 0.
    // Phone left-to-right with an inset of 20 → hidden 50 and shown -10 - 20 + 15 = -15.
    return 3 * sliderMarginBase() + rightInset;
}

double ReaderBars::verticalSliderShownMargin(double rightInset)
{
    return -sliderMarginBase() - rightInset + 15;
}

const LXMVThemeVO& ReaderBars::theme() const
{
    return themeOf(m_context);
}

std::shared_ptr<PlayerActionTopBar> ReaderBars::playerTopActionBarView() const
{
    // Gives null if the context holds no bar or a bar of another type; the two casts below work
    // the same way.
    return std::dynamic_pointer_cast<PlayerActionTopBar>(m_context.playerTopActionBarView);
}

std::shared_ptr<PlayerActionBottomBar> ReaderBars::playerBottomActionBarView() const
{
    return std::dynamic_pointer_cast<PlayerActionBottomBar>(m_context.playerBottomActionBarView);
}

std::shared_ptr<PlayerActionTopBar> ReaderBars::penToolActionBarView() const
{
    return std::dynamic_pointer_cast<PlayerActionTopBar>(m_context.penToolActionBarView);
}

// MARK: - Building

void ReaderBars::addPlayerActionBarForTopAndBottom()
{
    // Both old bars are removed first, so a rebuild never leaves two copies on screen.
    removePlayerBottomBar();
    addPlayerTopBarForIPhone();
    addPlayerBottomBarForIPhone();
    // New bars are built hidden, and nobody sees where they stand until a slide brings them
    // on screen, which lays them out where it starts. Placing them now would cost a pass
    // over the reader's whole tree, at every opening and turn, only to be done again by the
    // next pass anyway; they are left to that pass (the turn's end, or the slide).
    parkOffScreen();
    // Only marks the view for layout, leaving the pass to come later.
    if (auto view = m_context.controller ? m_context.controller->view() : nullptr)
        view->setNeedsLayout();
}

void ReaderBars::removePlayerBottomBar()
{
    // Each bar is detached from its superview before the context drops it.
    if (auto& bottom = m_context.playerBottomActionBarView)
        bottom->removeFromSuperview();
    m_context.playerBottomActionBarView.reset();
    if (auto& top = m_context.playerTopActionBarView)
        top->removeFromSuperview();
    m_context.playerTopActionBarView.reset();
}

void ReaderBars::addPlayerTopBarForIPhone()
{
    // Without a controller this returns early and leaves any existing top bar in place.
    auto* reader = m_context.controller;
    if (!reader)
        return;
    // A bar built again replaces the one on screen rather than piling up under it.
    if (m_context.playerTopActionBarView)
        m_context.playerTopActionBarView->removeFromSuperview();
    auto bar = PlayerActionTopBar::create();
    m_context.playerTopActionBarView = bar;
    bar->setTag(TopBar);
    bar->setBookVO(m_context.currentBook);
    bar->setDelegate(reader->playerActionDelegate());
    bar->setUserSettingsModel(m_context.settings);
    bar->setUser(m_context.user);
    bar->setHideProfileSettingsButton(m_context.hideProfileSettingsButton);
    // The top bar is always built with the page-book code. Per-book visibility of sticky note, pen
    // tool and the teacher items is set afterwards by updatePlayerActionBarForSelectedBook.
    bar->addPlayerTopBarForIPhoneWithTheme(theme(), PageBookCode);
    bar->setBackgroundColor(theme().top_toolbar_background());

    auto view = reader->view();
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(bar);
    // Kept in a local so its constant can be set to hidden after activation and then stored for
    // the show and hide slides.
    auto top = bar->topAnchor().constraintEqualTo(view->topAnchor());
    ui::Constraint::activate({
        bar->leadingAnchor().constraintEqualTo(view->leadingAnchor(), -topBarEdgeOutset),
        bar->trailingAnchor().constraintEqualTo(view->trailingAnchor(), topBarEdgeOutset),
        top,
        bar->heightAnchor().constraintEqualToConstant(topBarHeight()),
    });
    top->setConstant(topHiddenConstant);
    m_topBarTopMarginConstraint = top;
    styleTopBar(*bar, theme());
    updateChapterNameForTopBar();
    // The new bar's print item is built enabled; the host's limit for the chapter on screen
    // holds whenever the bar is built again.
    reader->myData().reapplyPrintLimit();
}

void ReaderBars::initiatePlayerActionBottomBarView()
{
    // The new bottom bar is not attached until addPlayerBottomBarForIPhone adds it to the view.
    if (m_context.playerBottomActionBarView)
        m_context.playerBottomActionBarView->removeFromSuperview();
    m_context.playerBottomActionBarView = PlayerActionBottomBar::create();
}

void ReaderBars::addPlayerBottomBarForIPhone()
{
    auto* reader = m_context.controller;
    if (!reader)
        return;
    initiatePlayerActionBottomBarView();
    auto bar = playerBottomActionBarView();
    // The furthest-page item is enabled only when a renderer exists and reports that feature.
    bar->setIsFurthestPageEnabled(m_context.renderer && m_context.renderer->isFurthestPageEnabled());
    bar->setDelegate(reader->playerActionDelegate());
    bar->setUserSettingsModel(m_context.settings);
    bar->setHasClassAssociation(m_context.hasClassAssociation);
    bar->setTag(BottomBar);
    bar->setBackgroundColor(theme().side_bottom_background());

    // With no user, isLearner is false, so a page book gets true as the builders' third argument.
    const bool isLearner = m_context.user && m_context.user->isLearner();
    const bool portrait = ui::isPortrait(ui::Environment::current().interfaceOrientation());
    const auto& book = m_context.currentBook;
    // A reflowable EPUB always gets the portrait row. A fixed EPUB and a page book follow the
    // orientation. Any other book type gets no row but is still attached and styled.
    if (auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book)) {
        if (epub->isReflowable()) {
            // A reflowable book keeps its portrait row whatever the orientation.
            bar->addPlayerBottomBarForPortraitMode(theme(), ReflowableEPUBCode, false);
            // The reflow thumbnail icon needs both the context flag and thumbnail data that lists
            // pages for 0.
            if (m_context.isThumbnailForReflowableEnabled && epub->thumbnailDataListsPagesOf(0))
                bar->addThumbnailIconToReflow(theme());
        } else if (portrait) {
            bar->addPlayerBottomBarForPortraitMode(theme(), FixedEPUBCode, false);
        } else {
            bar->addPlayerBottomBarForLandscapeMode(theme(), FixedEPUBCode, false);
        }
    } else if (std::dynamic_pointer_cast<PXBookVO>(book)) {
        if (portrait)
            bar->addPlayerBottomBarForPortraitMode(theme(), PageBookCode, !isLearner);
        else
            bar->addPlayerBottomBarForLandscapeMode(theme(), PageBookCode, !isLearner);
        // The clear-all-FIBs status is refreshed only for page books.
        reader->annotations().updateClearAllFIBsButtonStatus();
    }

    auto view = reader->view();
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(bar);
    // The bar starts at its hidden constant, below the view.
    m_bottomBarBottomMarginConstraint = bar->bottomAnchor().constraintEqualTo(view->bottomAnchor(), bottomHiddenConstant());
    ui::Constraint::activate({
        bar->leadingAnchor().constraintEqualTo(view->leadingAnchor(), -bottomBarEdgeOutset),
        bar->trailingAnchor().constraintEqualTo(view->trailingAnchor(), bottomBarEdgeOutset),
        m_bottomBarBottomMarginConstraint,
        bar->heightAnchor().constraintEqualToConstant(bottomBarHeight()),
    });
    styleLowerBar(*bar, theme());
}

void ReaderBars::addPenToolTopBarViewWithAnimation(bool animate)
{
    auto* reader = m_context.controller;
    if (!reader)
        return;
    if (m_context.penToolActionBarView)
        m_context.penToolActionBarView->removeFromSuperview();
    auto bar = PlayerActionTopBar::create();
    m_context.penToolActionBarView = bar;
    bar->setDelegate(reader->playerActionDelegate());
    bar->setUser(m_context.user);
    bar->setBackgroundColor(theme().pen_tool_toolbar_background());
    bar->setTag(PenToolBar);

    // The theme's pen colours win when the list is present and non-empty; otherwise the settings'
    // colours are used; with neither, the list is empty.
    std::vector<std::string> colors;
    if (const auto& themeColors = theme().pen_Color_Array(); themeColors && !themeColors->empty())
        colors = colorTexts(*themeColors);
    else if (m_context.settings)
        colors = m_context.settings->pentoolPenColors();
    bar->updatedPlayerForPenTool(theme(), colors);

    auto view = reader->view();
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(bar);
    // Activated at the hidden constant, and laid out at once, so the slide below starts from off
    // screen.
    m_bottomConstraintOfPenTool = bar->bottomAnchor().constraintEqualTo(view->bottomAnchor(), penToolHiddenConstant());
    ui::Constraint::activate({
        bar->leftAnchor().constraintEqualTo(view->leftAnchor(), -topBarEdgeOutset),
        bar->rightAnchor().constraintEqualTo(view->rightAnchor(), topBarEdgeOutset),
        m_bottomConstraintOfPenTool,
        bar->heightAnchor().constraintEqualToConstant(penToolBarHeight()),
    });
    relayoutBarsIn(*view);

    auto constraint = m_bottomConstraintOfPenTool;
    std::weak_ptr<ui::View> weakView = view;
    // Captures the constraint and a weak view: if the view is gone when this runs, the constant
    // still changes but no layout happens.
    auto slideIn = [constraint, weakView] {
        constraint->setConstant(penToolShownConstant);
        if (auto view = weakView.lock())
            relayoutBarsIn(*view);
    };
    if (animate)
        ui::View::animate(penToolSlideDuration, slideIn);
    else
        slideIn();

    styleLowerBar(*bar, theme());
    // Nothing has been drawn yet, so there is nothing to undo.
    if (auto undo = getPenToolItemWithTag(PlayerItemPenUndo)) {
        undo->setAlpha(0.5);
        undo->setUserInteractionEnabled(false);
    }
}

std::shared_ptr<PlayerActionBarItem> ReaderBars::getPenToolItemWithTag(int tag) const
{
    // The top pen bar is searched before the bottom one; the first match wins, and null is
    // returned when no bar has the tag.
    for (const auto* holder : { &m_context.penToolActionBarView, &m_context.penToolActionBottomBarView }) {
        if (!*holder)
            continue;
        for (const auto& item : (*holder)->getTappableItems()) {
            if (item->tag() == tag)
                return item;
        }
    }
    return nullptr;
}

void ReaderBars::updatePlayerActionBarForSelectedBook()
{
    auto* reader = m_context.controller;
    auto top = m_context.playerTopActionBarView;
    auto bottom = m_context.playerBottomActionBarView;
    const bool pad = chrome::isPad();
    auto hideTop = [&](int tag, bool hidden) {
        if (top)
            top->hideItemWithTag(tag, hidden);
    };
    auto hideBottom = [&](int tag, bool hidden) {
        if (bottom)
            bottom->hideItemWithTag(tag, hidden);
    };
    auto updatePhoneSlider = [&] {
        if (reader)
            reader->phonePageSlider().updatePageSliderForiPhoneBottom();
    };

    const auto& book = m_context.currentBook;
    // Page books show sticky note, pen tool and an enabled thumbnail item, plus the page slider on
    // a phone. Book types that are neither page book nor EPUB change nothing.
    if (std::dynamic_pointer_cast<PXBookVO>(book)) {
        if (!pad)
            updatePhoneSlider();
        hideTop(PlayerItemStickyNote, false);
        hideTop(PlayerItemPenTool, false);
        hideBottom(PlayerItemThumbnail, false);
        if (bottom)
            bottom->enableItemWithTag(PlayerItemThumbnail, true);
        if (!pad)
            hideBottom(PlayerItemPageSlider, false);
        // A hidden bar (just built) is laid out when it is shown, by the slide's own pass.
        if (top && top->isHidden())
            top->setNeedsLayout();
        else if (top)
            top->layoutIfNeeded();
        return;
    }
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    if (!epub)
        return;
    // EPUBs hide teacher review and submit, and the phone page slider. Reflowable books also hide
    // the pen tool, and sticky note (top bar on a tablet, bottom bar on a phone). Fixed-layout
    // EPUBs on a phone update the page slider.
    hideTop(PlayerItemStickyNote, false);
    hideTop(PlayerItemPenTool, false);
    hideTop(PlayerItemTeacherReview, true);
    hideTop(PlayerItemSubmitAnnotation, true);
    if (!pad)
        hideBottom(PlayerItemPageSlider, true);
    if (epub->isReflowable()) {
        if (pad) {
            hideTop(PlayerItemStickyNote, true);
            hideTop(PlayerItemPenTool, true);
        } else {
            hideBottom(PlayerItemStickyNote, true);
            hideTop(PlayerItemPenTool, true);
        }
    } else if (epub->isFixedLayout() && !pad) {
        updatePhoneSlider();
    }
}

void ReaderBars::updateChapterNameForTopBar()
{
    auto top = playerTopActionBarView();
    if (!top || !top->chapterNameItem())
        return;
    // Only labels whose text differs are changed; renamed stays false for a turn inside the same
    // chapter, so nothing is re-solved.
    bool renamed = false;
    for (const auto& subview : top->chapterNameItem()->subviews()) {
        auto label = std::dynamic_pointer_cast<ui::Label>(subview);
        if (!label || label->text() == m_context.currentChapterName)
            continue;
        label->setText(m_context.currentChapterName);
        renamed = true;
    }
    // The new title's width reaches the layout engine as a changed intrinsic size, whose
    // re-solve alone has been seen to let the label's hugging shrink the item below the
    // width it was added with; remaking the bar's arrangement solves the bar as a whole.
    // A turn within the chapter keeps the title, and the bar as it was solved.
    if (renamed)
        top->setNeedsUpdateConstraints();
}

// MARK: - Showing and hiding

std::shared_ptr<ui::View> ReaderBars::sliderContainer() const
{
    // Null when no slider is set.
    if (!m_slider)
        return nullptr;
    return m_slider->viewForSliderBar();
}

void ReaderBars::applySliderMargin(bool shown)
{
    // Applies only to a vertical slider that has a right constraint and a controller; the view's
    // right safe-area inset goes into the margin.
    if (!m_slider || !m_slider->isVerticalsliderEnable())
        return;
    const auto& constraint = m_slider->rightConstraintForVerticalSliderView();
    if (!constraint || !m_context.controller)
        return;
    const double right = m_context.controller->view()->safeAreaInsets().right;
    constraint->setConstant(shown ? verticalSliderShownMargin(right) : verticalSliderHiddenMargin(right));
}

bool ReaderBars::isPlayerActionBarHidden() const
{
    return m_context.isPlayerActionBarHidden;
}

void ReaderBars::setOffScreenConstants()
{
    // The pen-tool constraint is not touched here; only the top bar, bottom bar and slider move
    // off screen.
    if (auto top = topBarTopMarginConstraint())
        top->setConstant(topHiddenConstant);
    if (m_bottomBarBottomMarginConstraint)
        m_bottomBarBottomMarginConstraint->setConstant(bottomHiddenConstant());
    applySliderMargin(false);
}

void ReaderBars::parkOffScreen()
{
    // Parks the bars with no layout and no animation: the flag, the constants and the hidden state
    // all change at once. The slider container is not hidden here.
    m_context.isPlayerActionBarHidden = true;
    setOffScreenConstants();
    if (auto& bottom = m_context.playerBottomActionBarView)
        bottom->setHidden(true);
    if (auto& top = m_context.playerTopActionBarView)
        top->setHidden(true);
}

void ReaderBars::moveTopAndBottomOffScreenWithIsAnimate(bool animate, std::function<void()> completion)
{
    // The flag is set before any slide, so a show started during the slide can be seen by the
    // completion.
    m_context.isPlayerActionBarHidden = true;
    auto view = m_context.controller ? m_context.controller->view() : nullptr;
    // A slide starts from where the bars stand now; without one, the layout below is the
    // only one needed.
    if (view && animate)
        relayoutBarsIn(*view);
    // Without animation the bars are parked and laid out once, and completion is never called on
    // this path.
    if (!animate) {
        parkOffScreen();
        if (view)
            relayoutBarsIn(*view);
        return;
    }
    setOffScreenConstants();
    std::weak_ptr<ui::View> weakView = view;
    // If ReaderBars is destroyed before the slide ends, the completion returns without touching
    // members and without calling completion.
    std::weak_ptr<const int> alive = m_alive;
    ui::View::animate(
        slideDuration,
        [weakView] {
            if (auto view = weakView.lock())
                relayoutBarsIn(*view);
        },
        [this, alive, completion = std::move(completion)](bool) {
            if (alive.expired())
                return;
            // Brought back on screen before the slide ended (narration closed at once, say):
            // the bars stay shown, as the reader counts them.
            if (!m_context.isPlayerActionBarHidden) {
                if (completion)
                    completion();
                return;
            }
            if (auto& bottom = m_context.playerBottomActionBarView)
                bottom->setHidden(true);
            if (auto& top = m_context.playerTopActionBarView)
                top->setHidden(true);
            // The slider container is hidden only at the end of an animated slide.
            if (auto slider = sliderContainer())
                slider->setHidden(true);
            if (completion)
                completion();
        });
}

void ReaderBars::moveTopAndBottomOnScreenWithIsAnimate(bool animate, std::function<void(bool finished)> completion)
{
    auto view = m_context.controller ? m_context.controller->view() : nullptr;
    // The bars are unhidden first, and the bottom bar is brought to the front, so they are visible
    // while they slide in.
    if (auto& bottom = m_context.playerBottomActionBarView) {
        bottom->setHidden(false);
        if (view)
            view->bringSubviewToFront(bottom.get());
    }
    if (auto& top = m_context.playerTopActionBarView)
        top->setHidden(false);
    if (auto slider = sliderContainer())
        slider->setHidden(false);
    m_context.isPlayerActionBarHidden = false;
    // Laid out at the hidden constants before they change, so the slide starts from off screen.
    if (view)
        relayoutBarsIn(*view);
    if (auto top = topBarTopMarginConstraint())
        top->setConstant(topShownConstant);
    if (m_bottomBarBottomMarginConstraint)
        m_bottomBarBottomMarginConstraint->setConstant(bottomShownConstant);
    applySliderMargin(true);

    // Without animation there is one more layout, and completion is never called; only the
    // animated path reports finished.
    if (!animate) {
        if (view)
            relayoutBarsIn(*view);
        return;
    }
    std::weak_ptr<ui::View> weakView = view;
    ui::View::animate(
        slideDuration,
        [weakView] {
            if (auto view = weakView.lock())
                relayoutBarsIn(*view);
        },
        [completion = std::move(completion)](bool finished) {
            if (completion)
                completion(finished);
        });
}

} // namespace lectoro
