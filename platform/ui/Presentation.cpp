/*
 * Presents and dismisses view controllers modally. ViewController's present and dismiss calls go
 * to PresentationDriver, which checks the request, resolves the style, computes the frame (placing
 * pop-overs against their source), adds the views to the key window and logs each step in the
 * process-wide Presenter. A presentation links presenter and presented both ways (m_presented and
 * m_presenting), enters the controller in Presenter's active list, and finishes on the main run
 * loop either at once or after transitionDuration. Dismissal unwinds the whole chain above the
 * first presented controller, after first completing any presentation still in its transition.
 * Presenter also counts pending transitions, raised when a finish is posted and lowered when it
 * runs.
 */
#include "platform/ui/Presentation.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// The platform's default pop-over content size, the gap kept to the window edges and the
// arrow's height.
constexpr Size defaultPopoverSize { 320, 480 };
constexpr double popoverMargin = 10;
constexpr double popoverArrowHeight = 13;
// Used only when Environment reports a pad: the form sheet size taken when the presented
// controller gives no positive preferred content size, and the widest a page sheet gets.
constexpr Size padFormSheetSize { 540, 620 };
constexpr double padPageSheetWidth = 704;
// A tablet's sheet: the dimming of the screen around it and its corners.
constexpr double sheetDimmingAlpha = 0.4;
constexpr double sheetCornerRadius = 10;

// Formats a controller for warning text as its class name in angle brackets, or "(null)".
std::string describe(const ViewController* controller)
{
    if (!controller)
        return "(null)";
    std::string text(1, '<');
    text += controller->className();
    text += '>';
    return text;
}

// std::clamp requires low <= high. When a window is narrower than the item plus both margins, high
// falls below low and the item is pinned to the low edge instead; e.g. low 10, high 5 gives 10.
double clampValue(double value, double low, double high)
{
    if (high < low)
        return low;
    return std::clamp(value, low, high);
}

// Climbs parent links only, not presenters, to the outermost container; a controller without a
// parent is returned as is, and null stays null.
std::shared_ptr<ViewController> rootOfParentChain(std::shared_ptr<ViewController> controller)
{
    while (controller && controller->parentViewController())
        controller = controller->parentViewController();
    return controller;
}

// Converts the view's own bounds into window coordinates (a null target view); a null view gives
// an empty rect.
Rect frameInWindow(const std::shared_ptr<View>& view)
{
    if (!view)
        return {};
    return view->convertRectTo(view->bounds(), nullptr);
}

} // namespace

// The mechanics of presenting and dismissing, kept out of ViewController.cpp.
class PresentationDriver {
public:
    // All members are static: the state they work on lives in the controllers and in
    // Presenter::shared().
    static void present(ViewController& presenter, const std::shared_ptr<ViewController>&, bool animated,
        std::function<void()> completion);
    static void dismiss(ViewController& receiver, bool animated, std::function<void()> completion);
    static bool dismissPopoverFromOutsideTap(const std::shared_ptr<ViewController>&);

private:
    static bool canPresent(ViewController& presenter, const std::shared_ptr<ViewController>&);
    static ModalPresentationStyle resolveStyle(ViewController& presented);
    static std::shared_ptr<ViewController> contextController(ViewController& presenter);
    static Rect frameFor(ViewController& presenter, ViewController& presented, ModalPresentationStyle,
        const Rect& windowBounds);
    static Rect popoverFrame(
        PopoverPresentationController&, const Size& contentSize, const Rect& windowBounds);
    static void finishPresentation(const std::shared_ptr<ViewController>&);
    static void removeFromActive(const ViewController*);
};

// Holds the presented controller weakly, so the pop-over controller does not keep that controller
// alive.
PopoverPresentationController::PopoverPresentationController(std::weak_ptr<ViewController> presented)
    : m_presented(std::move(presented))
{
}

PopoverPresentationController::~PopoverPresentationController() = default;

// Asked through the presented controller, so it turns null once that controller is gone or a
// dismissal has reset its m_presenting link.
std::shared_ptr<ViewController> PopoverPresentationController::presentingViewController() const
{
    auto presented = m_presented.lock();
    return presented ? presented->presentingViewController() : nullptr;
}

// An explicit rect wins, then the source view's whole bounds, then an empty rect; the result is in
// the source view's coordinates, and popoverFrame converts it to the window.
Rect PopoverPresentationController::sourceRect() const
{
    if (m_sourceRect)
        return *m_sourceRect;
    auto view = m_sourceView.lock();
    return view ? view->bounds() : Rect();
}

// present calls the factory with the pop-over's frame to build a background view each time the
// pop-over is presented.
void PopoverPresentationController::setPopoverBackgroundViewClass(
    std::string name, BackgroundViewFactory factory)
{
    m_backgroundClassName = std::move(name);
    m_backgroundFactory = std::move(factory);
}

Presenter& Presenter::shared()
{
    // Lives for the whole process, like the other registries a closing screen reaches.
    static Presenter& presenter = *new Presenter;
    return presenter;
}

// Points into the m_presented vector; a later push_back may reallocate it, so the pointer is only
// good until the next presentation is logged.
const PresentationRecord* Presenter::lastPresented() const
{
    return m_presented.empty() ? nullptr : &m_presented.back();
}

// m_active holds weak references; destroyed controllers are skipped, so the result can be shorter
// than m_active.
std::vector<std::shared_ptr<ViewController>> Presenter::activePresentations() const
{
    std::vector<std::shared_ptr<ViewController>> result;
    for (auto& weak : m_active) {
        if (auto controller = weak.lock())
            result.push_back(std::move(controller));
    }
    return result;
}

// Scans newest first, skipping expired entries and controllers being dismissed, so the one beneath
// becomes topmost as soon as a dismissal starts.
std::shared_ptr<ViewController> Presenter::topmostPresented() const
{
    for (auto it = m_active.rbegin(); it != m_active.rend(); ++it) {
        auto controller = it->lock();
        if (controller && !controller->isBeingDismissed())
            return controller;
    }
    return nullptr;
}

// Empties the three logs only; active presentations and the pending-transition count are kept, so
// live presentations still dismiss normally.
void Presenter::clearLog()
{
    m_presented.clear();
    m_dismissed.clear();
    m_warnings.clear();
}

// Also forgets the active list and pending count, without touching the controllers' own links or
// any task already posted.
void Presenter::reset()
{
    clearLog();
    m_active.clear();
    m_pendingTransitions = 0;
}

void Presenter::warn(std::string message)
{
    m_warnings.push_back(std::move(message));
}

void ViewController::presentViewController(
    const std::shared_ptr<ViewController>& controller, bool animated, std::function<void()> completion)
{
    PresentationDriver::present(*this, controller, animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    PresentationDriver::dismiss(*this, animated, std::move(completion));
}

bool dismissPopoverFromOutsideTap(const std::shared_ptr<ViewController>& controller)
{
    return PresentationDriver::dismissPopoverFromOutsideTap(controller);
}

// Each rejection leaves a warning in Presenter's log and changes nothing else.
bool PresentationDriver::canPresent(
    ViewController& presenter, const std::shared_ptr<ViewController>& controller)
{
    auto& log = Presenter::shared();
    if (!controller) {
        log.warn("Attempt to present a null view controller on " + describe(&presenter));
        return false;
    }
    std::string what = "Attempt to present " + describe(controller.get()) + " on " + describe(&presenter);
    // m_presented is a single slot: a presenter holds one presented controller at a time.
    if (presenter.m_presented) {
        log.warn(what + " which is already presenting " + describe(presenter.m_presented.get()));
        return false;
    }
    if (presenter.m_beingDismissed) {
        log.warn(what + " while a dismissal is in progress");
        return false;
    }
    // Either flag is set by present, so a controller already presented anywhere is refused.
    if (controller->m_presenting.lock() || controller->m_beingPresented) {
        log.warn(what + " which is already presented");
        return false;
    }
    if (controller->parentViewController()) {
        log.warn(what + " which is a child view controller");
        return false;
    }
    // Presenting a controller that (through parents or presenters) leads back here would
    // make it own itself.
    for (auto current = presenter.shared_from_this(); current;) {
        if (current == controller) {
            log.warn(what + " which would present itself");
            return false;
        }
        if (auto parent = current->parentViewController())
            current = parent;
        else
            current = current->m_presenting.lock();
    }
    return true;
}

// The delegate is given prepareForPopoverPresentation before anything else. On a pad a pop-over
// stays a pop-over; elsewhere no delegate answer gives FullScreen, None keeps Popover and any
// other answer is used. Automatic and None then become PageSheet.
ModalPresentationStyle PresentationDriver::resolveStyle(ViewController& presented)
{
    ModalPresentationStyle style = presented.m_modalPresentationStyle;
    if (style == ModalPresentationStyle::Popover) {
        auto* popover = presented.popoverPresentationController();
        auto delegate = popover->delegate();
        if (delegate)
            delegate->prepareForPopoverPresentation(*popover);
        if (!Environment::current().isPad()) {
            std::optional<ModalPresentationStyle> adapted;
            if (delegate)
                adapted = delegate->adaptivePresentationStyleForPresentationController(*popover);
            if (!adapted)
                style = ModalPresentationStyle::FullScreen;
            else if (*adapted != ModalPresentationStyle::None)
                style = *adapted;
        }
    }
    if (style == ModalPresentationStyle::Automatic || style == ModalPresentationStyle::None)
        style = ModalPresentationStyle::PageSheet;
    return style;
}

// The nearest controller, from the presenter up through its parents, that defines a presentation
// context; when none does, the outermost parent.
std::shared_ptr<ViewController> PresentationDriver::contextController(ViewController& presenter)
{
    auto current = presenter.shared_from_this();
    for (auto walk = current; walk; walk = walk->parentViewController()) {
        if (walk->definesPresentationContext())
            return walk;
    }
    return rootOfParentChain(current);
}

Rect PresentationDriver::popoverFrame(
    PopoverPresentationController& popover, const Size& contentSize, const Rect& windowBounds)
{
    Size size = contentSize;
    // A zero or negative side in either dimension brings in the whole default 320 by 480.
    if (size.width <= 0 || size.height <= 0)
        size = defaultPopoverSize;
    // Each side is capped at the window less a margin on both sides; e.g. a 300-point-tall window
    // allows at most 280.
    size.width = std::min(size.width, std::max(0.0, windowBounds.width() - 2 * popoverMargin));
    size.height = std::min(size.height, std::max(0.0, windowBounds.height() - 2 * popoverMargin));

    auto sourceView = popover.sourceView();
    // Without a source view the pop-over is centred in the window and has no arrow.
    if (!sourceView) {
        Presenter::shared().warn(
            "A pop-over was presented without a source view; it is centred in the window");
        popover.m_arrowDirection = PopoverArrowDirection::Unknown;
        return { windowBounds.midX() - size.width / 2, windowBounds.midY() - size.height / 2, size.width,
            size.height };
    }
    // The source in window coordinates. minX to maxY bound the pop-over's origin so it keeps
    // popoverMargin from each window edge.
    Rect source = sourceView->convertRectTo(popover.sourceRect(), nullptr);
    double minX = windowBounds.minX() + popoverMargin;
    double maxX = windowBounds.maxX() - popoverMargin - size.width;
    double minY = windowBounds.minY() + popoverMargin;
    double maxY = windowBounds.maxY() - popoverMargin - size.height;
    // Across the arrow's axis the pop-over is centred on the source, then clamped to the margins.
    double centeredX = clampValue(source.midX() - size.width / 2, minX, maxX);
    double centeredY = clampValue(source.midY() - size.height / 2, minY, maxY);

    struct Candidate {
        PopoverArrowDirection direction;
        Rect frame;
        bool fits;
    };
    // Up places the pop-over below the source with its arrow pointing up at it, and so on. fits
    // checks only the side the pop-over grows towards; e.g. source maxY 100 in an 800-tall window
    // with a 480 height gives origin 113, which fits because maxY is 310.
    const Candidate candidates[] = {
        { PopoverArrowDirection::Up,
            { centeredX, source.maxY() + popoverArrowHeight, size.width, size.height },
            source.maxY() + popoverArrowHeight <= maxY },
        { PopoverArrowDirection::Down,
            { centeredX, source.minY() - popoverArrowHeight - size.height, size.width, size.height },
            source.minY() - popoverArrowHeight - size.height >= minY },
        { PopoverArrowDirection::Left,
            { source.maxX() + popoverArrowHeight, centeredY, size.width, size.height },
            source.maxX() + popoverArrowHeight <= maxX },
        { PopoverArrowDirection::Right,
            { source.minX() - popoverArrowHeight - size.width, centeredY, size.width, size.height },
            source.minX() - popoverArrowHeight - size.width >= minX },
    };
    const Candidate* chosen = nullptr;
    // Preference goes Up, Down, Left, Right among the permitted directions that fit.
    for (auto& candidate : candidates) {
        if (hasFlags(popover.m_permittedArrowDirections, candidate.direction) && candidate.fits) {
            chosen = &candidate;
            break;
        }
    }
    if (!chosen) {
        // Nothing fits: the first permitted side, kept inside the window.
        for (auto& candidate : candidates) {
            if (hasFlags(popover.m_permittedArrowDirections, candidate.direction)) {
                chosen = &candidate;
                break;
            }
        }
    }
    // With no direction permitted, the pop-over is centred on the source and has no arrow.
    if (!chosen) {
        popover.m_arrowDirection = PopoverArrowDirection::Unknown;
        return { centeredX, centeredY, size.width, size.height };
    }
    popover.m_arrowDirection = chosen->direction;
    Rect frame = chosen->frame;
    // The clamp keeps a fallback that did not fit inside the margins, even if it then covers the
    // source.
    frame.origin.x = clampValue(frame.origin.x, minX, maxX);
    frame.origin.y = clampValue(frame.origin.y, minY, maxY);
    return frame;
}

// On a pad a form sheet is centred at its preferred or default size. On other devices form and
// page sheets take the whole window, as do styles not handled here.
Rect PresentationDriver::frameFor(ViewController& presenter, ViewController& presented,
    ModalPresentationStyle style, const Rect& windowBounds)
{
    bool pad = Environment::current().isPad();
    switch (style) {
    case ModalPresentationStyle::FormSheet:
        if (pad) {
            Size size = presented.preferredContentSize();
            if (size.width <= 0 || size.height <= 0)
                size = padFormSheetSize;
            return { windowBounds.midX() - size.width / 2, windowBounds.midY() - size.height / 2, size.width,
                size.height };
        }
        return windowBounds;
    case ModalPresentationStyle::PageSheet:
        if (pad) {
            // Page sheet, e.g. 1024 by 768 with a 20-point status bar: x = 512 - 352 = 160, y =
            // 20, size 704 by 748.
            double width = std::min(windowBounds.width(), padPageSheetWidth);
            double top = Environment::current().statusBarHeight();
            return { windowBounds.midX() - width / 2, top, width,
                std::max(0.0, windowBounds.height() - top) };
        }
        return windowBounds;
    case ModalPresentationStyle::CurrentContext:
    case ModalPresentationStyle::OverCurrentContext: {
        // Context styles cover the context controller's view only while it is loaded and in a
        // window; otherwise the whole window.
        auto context = contextController(presenter);
        auto contextView = context ? context->viewIfLoaded() : nullptr;
        if (contextView && contextView->isInWindow())
            return frameInWindow(contextView);
        return windowBounds;
    }
    case ModalPresentationStyle::Popover:
        return popoverFrame(
            *presented.popoverPresentationController(), presented.preferredContentSize(), windowBounds);
    default:
        return windowBounds;
    }
}

void PresentationDriver::present(ViewController& presenter, const std::shared_ptr<ViewController>& controller,
    bool animated, std::function<void()> completion)
{
    // Links, logs and run loop tasks are only touched on the main thread.
    BASE_ASSERT_MAIN_THREAD();
    if (!canPresent(presenter, controller))
        return;
    auto& log = Presenter::shared();
    auto presenterPtr = presenter.shared_from_this();

    // The asked style is kept for the record, because resolveStyle may adapt a pop-over into
    // another style.
    ModalPresentationStyle asked = controller->m_modalPresentationStyle;
    ModalPresentationStyle style = resolveStyle(*controller);

    // Both links are set before any view work, so frame and style code can reach the presenter
    // through the presented controller.
    presenter.m_presented = controller;
    controller->m_presenting = presenterPtr;
    controller->m_beingPresented = true;
    controller->m_beingDismissed = false;
    controller->m_effectiveStyle = style;

    // Where the content goes: on top of the window the presenter is shown in. A presenter
    // in no window still presents; the presented view then stays detached.
    auto window = Environment::current().keyWindow();
    auto presenterView = presenter.viewIfLoaded();
    bool inWindow = window && presenterView && presenterView->isDescendantOf(window.get());
    // With no key window the screen bounds stand in for the window.
    Rect windowBounds = window ? window->bounds() : Environment::current().screenBounds();
    auto view = controller->view();
    Rect frame = frameFor(presenter, *controller, style, windowBounds);
    view->setFrame(frame);

    PopoverPresentationController* popover = nullptr;
    if (style == ModalPresentationStyle::Popover) {
        popover = controller->popoverPresentationController();
        popover->m_presentedFrame = frame;
        // A background made for an earlier presentation is dropped before a new one is built.
        popover->m_backgroundView.reset();
        if (popover->m_backgroundFactory) {
            popover->m_backgroundView = popover->m_backgroundFactory(frame);
            if (auto background = popover->m_backgroundView) {
                background->setFrame(frame);
                background->setArrowDirection(popover->m_arrowDirection);
                auto source = popover->sourceView();
                if (source) {
                    Rect sourceInWindow = source->convertRectTo(popover->sourceRect(), nullptr);
                    bool vertical = popover->m_arrowDirection == PopoverArrowDirection::Up
                        || popover->m_arrowDirection == PopoverArrowDirection::Down;
                    // The arrow offset is the distance from the frame's centre to the source's
                    // centre along the arrow's edge; e.g. source midX 200 and frame midX 260 give
                    // -60.
                    double offset = vertical ? sourceInWindow.midX() - frame.midX()
                                             : sourceInWindow.midY() - frame.midY();
                    background->setArrowOffset(offset);
                }
                // The background goes into the window before the content view, which is added
                // further down.
                if (inWindow)
                    window->addSubview(background);
            }
        }
        if (popover->m_backgroundColor)
            view->setBackgroundColor(popover->m_backgroundColor);
    }
    // A tablet's sheet stands on a dimmed screen that takes the touches meant for what lies
    // under it, so it reads as a card over the screen rather than as part of it.
    controller->m_dimmingView.reset();
    // The reset above leaves a non-sheet presentation with no dimming view, so dismissal removes
    // only one made here.
    if (Environment::current().isPad()
        && (style == ModalPresentationStyle::PageSheet || style == ModalPresentationStyle::FormSheet)) {
        auto dimming = View::create(windowBounds);
        dimming->setAccessibilityIdentifier("sheetDimmingView");
        dimming->setBackgroundColor(Color::fromWhite(0, sheetDimmingAlpha));
        controller->m_dimmingView = dimming;
        if (inWindow)
            window->addSubview(dimming);
        // A sheet that runs on to the screen's bottom edge shows no corners there: only one
        // that ends above it is rounded.
        if (frame.maxY() < windowBounds.maxY()) {
            view->layer()->setCornerRadius(sheetCornerRadius);
            view->layer()->setMasksToBounds(true);
        }
    }
    // A presenter outside the window leaves the view detached but still linked and logged.
    if (inWindow)
        window->addSubview(view);

    // The record keeps both the asked and the effective style.
    PresentationRecord record;
    record.presented = controller;
    record.presenting = presenterPtr;
    record.presentedClassName = std::string(controller->className());
    record.style = asked;
    record.effectiveStyle = style;
    record.transitionStyle = controller->m_modalTransitionStyle;
    record.animated = animated;
    record.preferredContentSize = controller->preferredContentSize();
    record.time = base::RunLoop::main().now();
    // Pop-over details are logged whenever a pop-over was asked for, even when it was adapted to
    // another style; the arrow direction is then Unknown.
    if (auto* anyPopover = controller->m_popover.get();
        anyPopover && asked == ModalPresentationStyle::Popover) {
        record.sourceView = anyPopover->m_sourceView;
        // A source rect is logged only when a source view or an explicit rect exists.
        record.sourceRect = anyPopover->sourceView() || anyPopover->m_sourceRect
            ? std::optional<Rect>(anyPopover->sourceRect())
            : std::nullopt;
        record.permittedArrowDirections = anyPopover->m_permittedArrowDirections;
        record.arrowDirection = popover ? popover->m_arrowDirection : PopoverArrowDirection::Unknown;
    }
    // Every presentation is logged, and its controller is entered in the active list that
    // removeFromActive trims on dismissal.
    log.m_presented.push_back(record);
    log.m_active.push_back(controller);

    // Full-screen styles take the covered controller off screen; the "over" styles,
    // sheets and pop-overs leave it showing.
    std::shared_ptr<ViewController> covered;
    // FullScreen hides the presenter's outermost parent, CurrentContext the context controller;
    // other styles hide nothing.
    if (style == ModalPresentationStyle::FullScreen)
        covered = rootOfParentChain(presenterPtr);
    else if (style == ModalPresentationStyle::CurrentContext)
        covered = contextController(presenter);
    controller->m_coveredController.reset();
    // Only a covered controller that has appeared is told it is disappearing and remembered, so
    // dismissal brings back only what this hid.
    if (covered && covered->isAppeared()) {
        controller->m_coveredController = covered;
        covered->beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);

    std::weak_ptr<ViewController> weakCovered = covered;
    // Captures are weak, so a pending finish keeps neither controller alive. Each transition is
    // ended only while it is still in the state begun above, and the caller's completion runs
    // last.
    controller->m_finishPresentation = [controllerWeak = std::weak_ptr<ViewController>(controller),
                                           weakCovered, completion = std::move(completion)] {
        if (auto presented = controllerWeak.lock()) {
            presented->m_beingPresented = false;
            if (presented->appearanceState() == AppearanceState::Appearing)
                presented->endAppearanceTransition();
        }
        if (auto coveredController = weakCovered.lock()) {
            if (coveredController->appearanceState() == AppearanceState::Disappearing)
                coveredController->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    // Raised once here, lowered by finishPresentation only when the closure is still there, so
    // each presentation counts once.
    ++log.m_pendingTransitions;
    // The task holds the controller strongly until it runs or dismiss cancels it by
    // m_presentationTaskId.
    auto task = [controller] { finishPresentation(controller); };
    controller->m_presentationTaskId = animated ? base::RunLoop::main().postDelayed(transitionDuration, task)
                                                : base::RunLoop::main().post(task);
}

// Moves the closure out and sets the member to nullptr, because a moved-from std::function has an
// unspecified state; a second call finds nothing and returns, so the closure runs at most once.
void PresentationDriver::finishPresentation(const std::shared_ptr<ViewController>& controller)
{
    auto finish = std::move(controller->m_finishPresentation);
    controller->m_finishPresentation = nullptr;
    controller->m_presentationTaskId = 0;
    if (!finish)
        return;
    --Presenter::shared().m_pendingTransitions;
    finish();
}

// Removes this controller and any expired entries in one pass.
void PresentationDriver::removeFromActive(const ViewController* controller)
{
    auto& active = Presenter::shared().m_active;
    active.erase(std::remove_if(active.begin(), active.end(),
                     [controller](const std::weak_ptr<ViewController>& weak) {
                         auto locked = weak.lock();
                         return !locked || locked.get() == controller;
                     }),
        active.end());
}

void PresentationDriver::dismiss(ViewController& receiver, bool animated, std::function<void()> completion)
{
    BASE_ASSERT_MAIN_THREAD();
    auto& log = Presenter::shared();
    std::shared_ptr<ViewController> presenter;
    // Walking up from the receiver through its parents, the first controller presenting something
    // dismisses what it presents; otherwise the first one that is presented is dismissed by its
    // presenter.
    for (auto current = receiver.shared_from_this(); current; current = current->parentViewController()) {
        if (current->m_presented) {
            presenter = current;
            break;
        }
        if (auto presenting = current->m_presenting.lock()) {
            presenter = presenting;
            break;
        }
    }
    if (!presenter) {
        log.warn("Nothing to dismiss from " + describe(&receiver));
        return;
    }
    // In either case presenter->m_presented is the bottom of the chain to remove.
    auto first = presenter->m_presented;
    if (first->m_beingDismissed) {
        log.warn("Attempt to dismiss " + describe(first.get()) + " while its dismissal is in progress");
        return;
    }

    // A presentation still in its transition completes first, so its callbacks keep
    // their order.
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain runs from first up through every controller it presents in turn.
    for (auto current = first; current; current = current->m_presented)
        chain.push_back(current);
    for (auto& controller : chain) {
        if (controller->m_finishPresentation) {
            base::RunLoop::main().cancel(controller->m_presentationTaskId);
            finishPresentation(controller);
        }
    }
    // The completion of a finished presentation may have changed the chain.
    if (presenter->m_presented != first || first->m_beingDismissed)
        return dismiss(receiver, animated, std::move(completion));

    std::vector<std::shared_ptr<ViewController>> toReappear;
    // Each chain member is marked and logged. Covered controllers come back unless they are chain
    // members themselves.
    for (auto& controller : chain) {
        controller->m_beingDismissed = true;
        PresentationRecord record;
        record.presented = controller;
        record.presenting = controller->m_presenting;
        record.presentedClassName = std::string(controller->className());
        record.style = controller->m_modalPresentationStyle;
        record.effectiveStyle = controller->m_effectiveStyle;
        record.transitionStyle = controller->m_modalTransitionStyle;
        record.animated = animated;
        record.preferredContentSize = controller->preferredContentSize();
        record.time = base::RunLoop::main().now();
        log.m_dismissed.push_back(record);
        auto covered = controller->m_coveredController.lock();
        if (covered && std::find(chain.begin(), chain.end(), covered) == chain.end())
            toReappear.push_back(covered);
    }
    // Disappearance begins from the top of the chain down, then covered controllers begin to
    // reappear.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    for (auto& covered : toReappear)
        covered->beginAppearanceTransition(true, animated);

    // Undoes present's links and view insertions for the whole chain. The presenter's slot is
    // cleared only while it still holds the chain's first controller, so a presentation made in
    // between stays.
    auto unlink = [presenter, chain] {
        if (presenter->m_presented == chain.front())
            presenter->m_presented = nullptr;
        for (auto& controller : chain) {
            if (auto view = controller->viewIfLoaded())
                view->removeFromSuperview();
            if (controller->m_popover && controller->m_popover->m_backgroundView)
                controller->m_popover->m_backgroundView->removeFromSuperview();
            if (auto dimming = std::exchange(controller->m_dimmingView, nullptr))
                dimming->removeFromSuperview();
            controller->m_presenting.reset();
            controller->m_presented = nullptr;
            controller->m_coveredController.reset();
            controller->m_beingDismissed = false;
            removeFromActive(controller.get());
        }
    };
    // Without animation the links go at once, so the presenter can present again before the posted
    // finish runs; with animation the views stay until the delay ends.
    if (!animated)
        unlink();

    ++log.m_pendingTransitions;
    // Lowers the pending count, unlinks if that was deferred, ends transitions in the same
    // top-down order, and calls the completion last.
    auto finish = [animated, unlink, chain, toReappear, completion = std::move(completion)] {
        --Presenter::shared().m_pendingTransitions;
        if (animated)
            unlink();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->appearanceState() == AppearanceState::Disappearing)
                (*it)->endAppearanceTransition();
        }
        for (auto& covered : toReappear) {
            if (covered->appearanceState() == AppearanceState::Appearing)
                covered->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    if (animated)
        base::RunLoop::main().postDelayed(transitionDuration, finish);
    else
        base::RunLoop::main().post(finish);
}

// Takes either the presenter of a pop-over or the pop-over itself.
bool PresentationDriver::dismissPopoverFromOutsideTap(const std::shared_ptr<ViewController>& controller)
{
    BASE_ASSERT_MAIN_THREAD();
    if (!controller)
        return false;
    std::shared_ptr<ViewController> popoverController;
    if (controller->m_presented
        && controller->m_presented->m_effectiveStyle == ModalPresentationStyle::Popover)
        popoverController = controller->m_presented;
    else if (controller->m_effectiveStyle == ModalPresentationStyle::Popover
        && controller->m_presenting.lock())
        popoverController = controller;
    // A pop-over being dismissed, one with modalInPresentation set, or one whose delegate refuses
    // is left alone and false is returned.
    if (!popoverController || popoverController->m_beingDismissed || !popoverController->m_popover)
        return false;
    if (popoverController->m_modalInPresentation)
        return false;
    auto* popover = popoverController->m_popover.get();
    auto delegate = popover->delegate();
    if (delegate && !delegate->popoverPresentationControllerShouldDismissPopover(*popover))
        return false;
    auto presenter = popoverController->m_presenting.lock();
    std::weak_ptr<PopoverPresentationControllerDelegate> weakDelegate = delegate;
    // Always animated; the delegate, held weakly, is told only after the dismissal has finished.
    presenter->dismissViewControllerAnimated(true, [popoverController, weakDelegate] {
        if (auto delegate = weakDelegate.lock())
            delegate->popoverPresentationControllerDidDismissPopover(*popoverController->m_popover);
    });
    return true;
}

} // namespace ui
