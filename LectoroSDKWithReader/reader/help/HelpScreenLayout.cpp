// The drawing half of the help overlay: where the button and page indicator go, where
// each bar item is on screen, and the call-outs (icon copy, line, dot, title, text).

#include "LectoroSDKWithReader/reader/help/HelpScreen.h"
#include "LectoroSDKWithReader/reader/help/HelpCallOutSpace.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/UIButtonExpanded.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/ReaderFont.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lectoro {

namespace {

constexpr const char* penColorTagName = "PenColor";
constexpr const char* arrowTagName = "Arrow";

// Items whose icon reports no size still get a call-out of a bar item's usual size.
constexpr double fallbackIconWidth = 23;
constexpr double fallbackIconHeight = 58;

bool isSharedCallOut(const HelpDescriptor& descriptor)
{
    return descriptor.combinedTagName() == penColorTagName || descriptor.combinedTagName() == arrowTagName;
}

double centerX(const ui::Rect& frame)
{
    return frame.origin.x + frame.size.width / 2;
}

ui::Rect frameOf(const HelpDescriptor& descriptor)
{
    return descriptor.frameUsed().value_or(ui::Rect());
}

std::optional<ui::Color> hexColor(const std::string& text)
{
    return UIColorExpanded::colorWithHexString(text);
}

// Where the item sits on screen: the icon's frame in the key window, less the top inset.
ui::Rect screenFrameOfIcon(const ui::View& icon, double topInset)
{
    ui::Rect frame = icon.frame();
    if (auto superview = icon.superview()) {
        auto window = ui::Environment::current().keyWindow();
        frame = superview->convertRectTo(frame, window.get());
    }
    frame.origin.y -= topInset;
    return frame;
}

double descriptionWidth(bool shared)
{
    if (isIpad())
        return 150;
    return shared ? 80 : 100;
}

// On the screen the overlay is on, and not hidden.
bool isOnScreen(ui::View& view, ui::View& overlay)
{
    if (overlay.window() && view.window() != overlay.window())
        return false;
    for (const ui::View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() == 0)
            return false;
    }
    return true;
}

} // namespace

void HelpScreen::addLabel(const std::shared_ptr<ui::Label>& label)
{
    view()->addSubview(label);
    m_labels.push_back(label);
}

void HelpScreen::addLayer(const std::shared_ptr<ui::Layer>& layer)
{
    view()->layer()->addSublayer(layer);
    m_layers.push_back(layer);
}

void HelpScreen::addIconCopy(const HelpDescriptor& descriptor)
{
    auto icon = std::dynamic_pointer_cast<ui::Label>(descriptor.icon());
    if (!icon)
        return;
    auto copy = ui::Button::create(ui::ButtonType::Custom);
    copy->setIsAccessibilityElement(false);
    // A copy only shows the item; where it lies over the overlay's button (a page's bookmark
    // under "Got It" on a turned phone) the finger must still reach the button.
    copy->setUserInteractionEnabled(false);
    copy->setTitleColor(hexColor(m_iconColor), ui::ControlState::Normal);
    copy->setFont(icon->font());
    // The copy's title stands where the item's text stands, not centred in the item's frame:
    // its label spans the item's frame and aligns its text as the item's label does, so the
    // copy lies on the item's text even where the face sets it narrower than it measures.
    if (auto title = copy->titleLabel())
        title->setTextAlignment(icon->textAlignment());
    switch (icon->textAlignment()) {
    case ui::TextAlignment::Left:
        copy->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        break;
    case ui::TextAlignment::Right:
        copy->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
        break;
    case ui::TextAlignment::Natural:
        copy->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Leading);
        break;
    default:
        copy->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Fill);
        break;
    }
    UIButtonExpanded::setTitleForAllState(*copy, icon->text());
    copy->setFrame(frameOf(descriptor));
    view()->addSubview(copy);
    m_images.push_back(copy);
}

void HelpScreen::addLine(const ui::Point& from, const ui::Point& to)
{
    ui::BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    path.closePath();
    auto layer = ui::ShapeLayer::create();
    layer->setPath(path);
    layer->setStrokeColor(hexColor(m_lineColor));
    layer->setFillColor(hexColor(m_lineColor));
    layer->setLineWidth(2);
    addLayer(layer);
}

void HelpScreen::addDot(const ui::Point& center)
{
    auto layer = ui::ShapeLayer::create();
    layer->setPath(ui::BezierPath::arc(center, 3, 0, 2 * std::numbers::pi, true));
    layer->setFillColor(hexColor(m_ellipseColor));
    layer->setStrokeColor(hexColor(m_ellipseColor));
    layer->setLineWidth(3);
    addLayer(layer);
}

std::shared_ptr<ui::Label> HelpScreen::makeTitleLabel(const std::string& text) const
{
    auto label = ui::Label::create();
    label->setText(text);
    if (auto color = hexColor(m_titleTextColor))
        label->setTextColor(*color);
    label->setNumberOfLines(0);
    label->setFont(readerFont(isIpad() ? 16 : 12, ui::FontWeight::Bold));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    return label;
}

std::shared_ptr<ui::Label> HelpScreen::makeDescriptionLabel(const std::string& text) const
{
    auto label = ui::Label::create();
    label->setText(text);
    if (auto color = hexColor(m_descriptionTextColor))
        label->setTextColor(*color);
    label->setNumberOfLines(0);
    label->setFont(readerFont(isIpad() ? 12 : 9));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    return label;
}

std::vector<ui::Rect> HelpScreen::itemPlaces() const
{
    std::vector<ui::Rect> places { viewIfLoaded() ? viewIfLoaded()->bounds() : ui::Rect() };
    auto window = ui::Environment::current().keyWindow();
    for (const auto& descriptor : m_helpDescriptors) {
        const auto icon = descriptor ? descriptor->icon() : nullptr;
        auto superview = icon ? icon->superview() : nullptr;
        places.push_back(superview && icon->window() ? superview->convertRectTo(icon->frame(), window.get()) : ui::Rect());
    }
    return places;
}

void HelpScreen::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // The call-outs stand on the items where this pass has put them: the bars are placed by
    // constraints, so their items' places are only known once the pass has solved them.
    const auto places = itemPlaces();
    const bool same = places.size() == m_placesUsed.size()
        && std::equal(places.begin(), places.end(), m_placesUsed.begin(), [](const ui::Rect& a, const ui::Rect& b) {
               return a.origin == b.origin && a.size == b.size;
           });
    // While the device turns the overlay stays empty; the turn's end draws it again.
    if (!m_buttonActionInstalled || m_turning || same)
        return;
    setUpViews();
}

std::vector<ui::Rect> HelpScreen::itemsToKeepClear(std::vector<ui::Rect> explainedItems, double topInset)
{
    // The review bars explain their items over two screens: the button also keeps off the
    // items of those bars that the other screen explains (a page label, the thumbnails), so
    // no item is hidden on either screen.
    if (!m_isForTeacherReview)
        return explainedItems;
    auto overlayView = view();
    std::vector<const ui::View*> bars;
    for (const auto& descriptor : m_helpDescriptors) {
        const auto icon = descriptor ? descriptor->icon() : nullptr;
        if (!icon || !isOnScreen(*icon, *overlayView))
            continue;
        for (auto v = icon->superview(); v; v = v->superview()) {
            if (dynamic_cast<const PlayerActionBar*>(v.get())) {
                if (std::find(bars.begin(), bars.end(), v.get()) == bars.end())
                    bars.push_back(v.get());
                break;
            }
        }
    }
    for (const auto* bar : bars) {
        for (const auto& item : bar->subviews()) {
            if (item->isHidden() || item->subviews().empty())
                continue;
            ui::Rect shown = screenFrameOfIcon(*item->subviews().front(), topInset);
            if (shown.size.width > 0 && shown.size.height > 0)
                explainedItems.push_back(shown);
        }
    }
    return explainedItems;
}

ui::Rect HelpScreen::placeButton(const std::vector<ui::Rect>& explainedItems)
{
    auto overlayView = view();
    const double width = overlayView->frame().size.width;
    const double height = overlayView->frame().size.height;
    const bool pad = isIpad();
    const bool rightToLeft = isRTL();

    ui::Rect frame;
    if (m_isForTeacherReview && pad)
        frame = { rightToLeft ? 30 : width - 130, height - 70, 100, 40 };
    else if (m_isForBookShelf)
        frame = pad ? ui::Rect { width - 130, 30, 100, 40 } : ui::Rect { width - 90, 30, 70, 30 };
    else
        frame = pad ? ui::Rect { width / 2 - 50, 30, 100, 40 } : ui::Rect { width / 2 - 35, 30, 80, 30 };

    // Slid along its row to the nearest place where it covers none of the items explained,
    // so the item under it and its copy stay in sight.
    auto covers = [&](const ui::Rect& candidate) {
        const ui::Rect padded = candidate.insetBy(-4, -4);
        return std::any_of(explainedItems.begin(), explainedItems.end(),
            [&](const ui::Rect& item) { return padded.intersects(item); });
    };
    const double startX = frame.origin.x;
    const double usualCentre = width / 2;
    auto slide = [&](ui::Rect& placed) {
        for (double shift = 0; shift < width; shift += 4) {
            for (double x : { startX - shift, startX + shift }) {
                ui::Rect candidate = placed;
                candidate.origin.x = std::clamp(x, screenMargin, width - screenMargin - placed.size.width);
                if (!covers(candidate)) {
                    placed = candidate;
                    return true;
                }
            }
        }
        return false;
    };
    if (!slide(frame)) {
        // A row full of items (a review bar): the button goes just past the items it meets.
        ui::Rect below = frame;
        for (const auto& item : explainedItems) {
            if (frame.insetBy(-4, -4).intersects(item)) {
                below.origin.y = frame.origin.y < height / 2 ? std::max(below.origin.y, item.maxY() + 8)
                                                             : std::min(below.origin.y, item.minY() - 8 - frame.size.height);
            }
        }
        if (slide(below))
            frame = below;
    }
    m_button->setFrame(frame);

    if (m_isForTeacherReview && pad) {
        if (!m_isForBookShelf) {
            m_pageControl->setFrame({ width / 2 - 50, height - 150, 100, 50 });
            overlayView->addSubview(m_pageControl);
        }
    } else if (!m_isForBookShelf) {
        // As wide as its two dots, so the call-outs beside it are not taken for covered.
        const double centre = usualCentre + frame.origin.x - startX;
        m_pageControl->setFrame({ centre - 30, frame.maxY() + 23, 60, 24 });
        overlayView->addSubview(m_pageControl);
    }
    return frame;
}

void HelpScreen::addTextBacking(const ui::Label& title, const ui::Label& description)
{
    // White texts over a page's black body text stay hard to read through the overlay's
    // tint alone; a darker backing under each call-out's texts keeps them legible.
    const ui::Rect texts = title.frame().unionWith(description.frame()).insetBy(-4, -3);
    auto layer = ui::ShapeLayer::create();
    layer->setPath(ui::BezierPath::roundedRect(texts, 4));
    layer->setFillColor(ui::Color::black().withAlpha(0.9));
    addLayer(layer);
}

void HelpScreen::setUpViews()
{
    m_placesUsed = itemPlaces();
    removeViews();
    auto overlayView = view();
    const double width = overlayView->frame().size.width;
    const double height = overlayView->frame().size.height;
    const bool pad = isIpad();
    const bool rightToLeft = isRTL();
    const auto& environment = ui::Environment::current();

    m_pageControl->removeFromSuperview();
    double topInset = environment.safeAreaInsets().top;
    if (m_isForBookShelf)
        topInset += environment.safeAreaInsets().bottom;

    // The descriptors of the screen shown, where their items are, left to right.
    const bool secondScreen = m_showSecondScreen && m_pageControl->currentPage() == 1;
    std::vector<std::shared_ptr<HelpDescriptor>> selected;
    for (const auto& descriptor : m_helpDescriptors) {
        if (descriptor && descriptor->onSecondScreen() == secondScreen)
            selected.push_back(descriptor);
    }
    for (const auto& descriptor : selected) {
        if (const auto& icon = descriptor->icon())
            descriptor->setFrameUsed(screenFrameOfIcon(*icon, topInset));
        else
            descriptor->setFrameUsed(ui::Rect());
    }
    // An item a turn or a page change has taken off the screen (the bookmark of a page no
    // longer shown) has nothing to point at: a copy of it would be a ghost.
    std::erase_if(selected, [&overlayView](const auto& descriptor) {
        const auto& icon = descriptor->icon();
        return icon && !isOnScreen(*icon, *overlayView);
    });

    // The button and the page indicator, clear of every item the overlay explains.
    std::vector<ui::Rect> explainedItems;
    for (const auto& descriptor : m_helpDescriptors) {
        const auto icon = descriptor ? descriptor->icon() : nullptr;
        if (icon && isOnScreen(*icon, *overlayView)) {
            ui::Rect item = screenFrameOfIcon(*icon, topInset);
            if (item.size.width == 0 || item.size.height == 0)
                item.size = { fallbackIconWidth, fallbackIconHeight };
            explainedItems.push_back(item);
        }
    }
    CallOutSpace space(width, height);
    const ui::Rect buttonFrame = placeButton(itemsToKeepClear(explainedItems, topInset));
    space.occupy(buttonFrame);
    if (m_pageControl->superview() == overlayView) {
        space.occupy(m_pageControl->frame());
    }
    for (const auto& item : explainedItems)
        space.occupy(item);
    std::stable_sort(selected.begin(), selected.end(),
        [](const auto& a, const auto& b) { return frameOf(*a).origin.x < frameOf(*b).origin.x; });

    const double count = static_cast<double>(selected.size());
    const double halfHeight = height / 2;
    double lowerCount = 0;
    for (const auto& descriptor : selected) {
        if (descriptor->combinedTagName().empty() && frameOf(*descriptor).origin.y > halfHeight)
            ++lowerCount;
    }

    // Successive call-outs of one half stand at different heights.
    double upperFirst = -2;
    double upperSecond = 0;
    double lowerFirst = -1;
    double lowerSecond = lowerCount > 1 ? (lowerCount - 1) * 5 / lowerCount : 0;
    const double step = count > 0 ? 5 / count : 0;

    const bool phoneInLandscape = !pad && ui::isLandscape(environment.deviceOrientation());
    const double singleDescriptionWidth = descriptionWidth(false);

    // Right to left, the second screen's call-outs are drawn from the right with their texts
    // after their lines, so each text lies over lines already drawn and goes above them. When
    // the rightmost item of the bar below has no room after its line, its text turns over the
    // items still to come and their lines would run through it: that screen is then drawn as
    // left to right draws it, from the left with the texts before their lines.
    bool drawFromTheRight = rightToLeft;
    if (rightToLeft && secondScreen) {
        std::shared_ptr<HelpDescriptor> rightmost;
        for (const auto& descriptor : selected) {
            if (!isSharedCallOut(*descriptor) && frameOf(*descriptor).origin.y > halfHeight)
                rightmost = descriptor;
        }
        if (rightmost) {
            ui::Rect frame = frameOf(*rightmost);
            if (frame.size.width == 0 || frame.size.height == 0)
                frame.size = { fallbackIconWidth, fallbackIconHeight };
            auto title = makeTitleLabel(rightmost->helpTitle());
            auto description = makeDescriptionLabel(rightmost->helpText());
            drawFromTheRight
                = fitSide(*title, *description, centerX(frame), false, width, singleDescriptionWidth).has_value();
        }
    }
    std::vector<std::shared_ptr<HelpDescriptor>> drawingOrder = selected;
    if (drawFromTheRight)
        std::reverse(drawingOrder.begin(), drawingOrder.end());

    // Where each call-out's texts would stand, in drawing order: successive call-outs of one
    // half stand at different heights.
    std::vector<double> wantedHeights(drawingOrder.size(), 0);
    for (size_t index = 0; index < drawingOrder.size(); ++index) {
        const auto& descriptor = drawingOrder[index];
        ui::Rect frame = frameOf(*descriptor);
        if (frame.size.width == 0 || frame.size.height == 0) {
            frame.size = { fallbackIconWidth, fallbackIconHeight };
            descriptor->setFrameUsed(frame);
        }
        if (isSharedCallOut(*descriptor))
            continue;
        const double y = frame.origin.y;
        const bool upper = y < halfHeight;
        const bool onSecond = descriptor->onSecondScreen();
        double& textHeight = wantedHeights[index];
        if (upper && !onSecond) {
            textHeight = std::max(70.0, (upperFirst + 5) * height / 10);
            upperFirst -= step;
        } else if (upper) {
            textHeight = std::max(70.0, (upperSecond + 5) * halfHeight / 10);
            upperSecond += step;
        } else if (!onSecond) {
            textHeight = (lowerFirst + 5) * height / 10;
            if (phoneInLandscape && descriptor->helpTitle() == localizedText("SEARCH"))
                textHeight += 16;
            lowerFirst += step;
        } else {
            textHeight = (lowerSecond + 5) * y / 10;
            lowerSecond -= step;
        }
    }
    // Where a call-out's line is meant to run: from its item to the height its texts want.
    auto lineToCome = [&](size_t index) {
        const ui::Rect frame = frameOf(*drawingOrder[index]);
        const bool upper = frame.origin.y < halfHeight;
        return verticalLine(centerX(frame), upper ? frame.maxY() + 5 : frame.origin.y - 3, wantedHeights[index]);
    };

    for (size_t index = 0; index < drawingOrder.size(); ++index) {
        const auto& descriptor = drawingOrder[index];
        const ui::Rect frame = frameOf(*descriptor);
        if (isSharedCallOut(*descriptor))
            continue;
        // The second screen's call-outs climb from the first drawn, each text over the lines
        // drawn before it: a text that turned over the lines still to come there would have
        // them run through it. The first screen's texts step down over the lines to come,
        // which then end below them.
        std::vector<ui::Rect> linesToCome;
        for (size_t later = index + 1; secondScreen && later < drawingOrder.size(); ++later) {
            if (!isSharedCallOut(*drawingOrder[later]))
                linesToCome.push_back(lineToCome(later));
        }
        space.setLinesToCome(std::move(linesToCome));

        const double x = frame.origin.x;
        const double y = frame.origin.y;
        const double cx = centerX(frame);
        const bool upper = y < halfHeight;
        const bool onSecond = descriptor->onSecondScreen();
        double textHeight = wantedHeights[index];

        // The title's usual side; the texts move to the other side, or along the line, only
        // where they would leave the screen or cover another call-out.
        auto title = makeTitleLabel(descriptor->helpTitle());
        const double titleWidth = title->intrinsicContentSize().width;
        bool preferLeft = false;
        if (!drawFromTheRight)
            preferLeft = onSecond || x + frame.size.width + titleWidth + 40 > width;
        else
            preferLeft = !onSecond && !(x - titleWidth < 0);
        auto description = makeDescriptionLabel(descriptor->helpText());
        const double itemEnd = upper ? y + frame.size.height + 5 : y - 3;
        // Set one or the other, not chosen between an optional and nullopt: gcc read the
        // chosen pair as a copy of a value never set.
        std::optional<double> lowest;
        std::optional<double> highest;
        if (upper)
            lowest = itemEnd + 20;
        else
            highest = itemEnd - 20;
        textHeight = placeCallOutTexts(space, *title, *description, cx, textHeight, itemEnd, -5, preferLeft,
            singleDescriptionWidth, lowest, highest);

        addIconCopy(*descriptor);
        addLine({ cx, textHeight }, { cx, itemEnd });
        addDot({ cx, textHeight });
        addTextBacking(*title, *description);
        addLabel(title);
        addLabel(description);
        space.occupy(verticalLine(cx, textHeight, itemEnd));
    }

    space.setLinesToCome({});
    m_combLineDecrementVal = 4;
    m_combLineIncrementVal = 1;

    for (const char* tagName : { penColorTagName, arrowTagName }) {
        std::vector<std::shared_ptr<HelpDescriptor>> members;
        for (const auto& descriptor : selected) {
            if (descriptor->combinedTagName() == tagName)
                members.push_back(descriptor);
        }
        if (members.size() >= 2)
            setUpCombinedViews(*members[0], *members[1], space);
    }
}

void HelpScreen::setUpCombinedViews(HelpDescriptor& first, HelpDescriptor& second, CallOutSpace& space)
{
    const double height = view()->frame().size.height;
    const bool rightToLeft = isRTL();
    const ui::Rect a = frameOf(first);
    const ui::Rect b = frameOf(second);
    const bool upper = a.origin.y < height / 2;

    double textHeight = 0;
    double stemEnd = 0;
    if (upper) {
        textHeight = height * m_combLineDecrementVal / 10;
        m_combLineDecrementVal -= 1;
        stemEnd = b.origin.y + b.size.height + 15;
    } else {
        textHeight = height * (m_combLineIncrementVal + 5) / 10;
        m_combLineIncrementVal += 1;
        stemEnd = b.origin.y - 15;
    }

    const double ax = centerX(a);
    const double bx = centerX(b);
    ui::BezierPath bracket;
    if (upper) {
        const double bottom = a.origin.y + a.size.height;
        bracket.moveTo({ ax, bottom - 3 });
        bracket.lineTo({ ax, bottom + 13 });
        bracket.lineTo({ bx, bottom + 13 });
        bracket.lineTo({ bx, b.origin.y + b.size.height - 3 });
    } else {
        bracket.moveTo({ ax, a.origin.y + 3 });
        bracket.lineTo({ ax, a.origin.y - 13 });
        bracket.lineTo({ bx, a.origin.y - 13 });
        bracket.lineTo({ bx, b.origin.y + 3 });
    }
    auto bracketLayer = ui::ShapeLayer::create();
    bracketLayer->setPath(bracket);
    bracketLayer->setStrokeColor(hexColor(m_lineColor));
    bracketLayer->setFillColor(ui::Color::clear());
    bracketLayer->setLineWidth(2);
    addLayer(bracketLayer);

    addIconCopy(first);
    addIconCopy(second);

    const double middle = (a.origin.x + b.origin.x + b.size.width) / 2;
    auto title = makeTitleLabel(first.helpTitle());
    auto description = makeDescriptionLabel(first.helpText());
    // Set one or the other, not chosen between an optional and nullopt: gcc read the
    // chosen pair as a copy of a value never set.
    std::optional<double> lowest;
    std::optional<double> highest;
    if (upper)
        lowest = stemEnd + 20;
    else
        highest = stemEnd - 20;
    textHeight = placeCallOutTexts(space, *title, *description, middle, textHeight, stemEnd, -22, rightToLeft,
        descriptionWidth(true), lowest, highest);
    addLine({ middle, textHeight }, { middle, stemEnd });
    addDot({ middle, textHeight });
    addTextBacking(*title, *description);
    addLabel(title);
    addLabel(description);
}

} // namespace lectoro
