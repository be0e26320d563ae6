// The screen check's rules about what lies over text and how text is drawn: words a page
// paints hidden by a view over them, text read through a translucent panel, text cut by a
// clip with no ellipsis, letters the face lacks, and a segmented control's titles.

#include "platform/testing/ScreenCheckInternal.h"

#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace uitest::screencheck {

namespace {

// Less than this on each side is a hairline touching a word, not a word hidden.
constexpr double meaningful = 2;

bool meets(const ui::Rect& a, const ui::Rect& b)
{
    ui::Rect shared = a.intersection(b);
    return shared.size.width >= meaningful && shared.size.height >= meaningful;
}

const ui::View& rootOf(const std::vector<Seen>& seen)
{
    return *seen.front().view;
}

bool showsText(const ui::Label& label)
{
    return !base::trimWhitespaceAndNewlines(label.text()).empty();
}

// What hides the words under it: text, a picture, or a panel painted at least half opaque.
bool hidesWhatIsUnder(const Seen& item)
{
    if (const auto* label = dynamic_cast<const ui::Label*>(item.view); label && showsText(*label))
        return true;
    if (const auto* image = dynamic_cast<const ui::ImageView*>(item.view); image && image->image())
        return true;
    auto background = paintedBackground(item);
    return background && background->second >= 0.5;
}

// Whether the view at `index` lies on a panel that hides what is under it itself (a bar, a
// sheet): the panel is the one finding, not each thing on it.
bool onPanel(const std::vector<Seen>& seen, size_t index, size_t page)
{
    for (auto panel = seen[index].parent; panel && !contains(seen, *panel, page); panel = seen[*panel].parent) {
        auto background = paintedBackground(seen[*panel]);
        if (background && background->second >= 0.5)
            return true;
    }
    return false;
}

// Whether the view at `index` belongs to a presented screen (a pop-over, a sheet): placed
// over the page as a screen of its own, wherever it is laid.
bool onPresentedScreen(const std::vector<Seen>& seen, size_t index, size_t page)
{
    for (auto at = std::optional<size_t>(index); at && !contains(seen, *at, page); at = seen[*at].parent) {
        auto controller = std::dynamic_pointer_cast<ui::ViewController>(seen[*at].view->owningController());
        for (; controller; controller = controller->parentViewController()) {
            if (controller->presentingViewController())
                return true;
        }
    }
    return false;
}

// Whether the view at `index` lies on a layer drawn over the whole of the view at `page`
// (a sheet, a dimming overlay, a help overlay): the page is then under another screen.
bool onLayerOver(const std::vector<Seen>& seen, size_t index, size_t page)
{
    for (auto layer = std::optional<size_t>(index); layer && !contains(seen, *layer, page); layer = seen[*layer].parent) {
        if (paintedBackground(seen[*layer]) && holds(seen[*layer].visible, seen[page].visible))
            return true;
    }
    return false;
}

std::optional<size_t> indexOf(const std::vector<Seen>& seen, const ui::View* view)
{
    for (size_t index = 0; index < seen.size(); ++index) {
        if (seen[index].view == view)
            return index;
    }
    return std::nullopt;
}

struct PageWord {
    ui::Rect rect;
    const std::string* text = nullptr;
    // The opaque panels found over it so far.
    std::vector<ui::Rect> hiddenBy;
};

// The words of a painted view as the window shows them (clipped to what shows of the view).
std::vector<PageWord> shownWords(const std::vector<Seen>& seen, const Seen& page, const PaintedWords& painted)
{
    std::vector<PageWord> words;
    for (const auto& word : painted.words) {
        if (base::trimWhitespaceAndNewlines(word.text).empty())
            continue;
        ui::Rect rect = painted.view->convertRectTo(word.rect, &rootOf(seen)).intersection(page.visible);
        if (rect.size.width >= meaningful && rect.size.height >= meaningful)
            words.push_back({ rect, &word.text, {} });
    }
    return words;
}

std::string wordList(const std::vector<std::string>& words)
{
    std::string listed;
    for (size_t index = 0; index < words.size() && index < 4; ++index) {
        if (index)
            listed += ' ';
        listed += quotedText(words[index]);
    }
    if (words.size() > 4) {
        listed += " and ";
        listed += std::to_string(words.size() - 4);
        listed += " more";
    }
    return listed;
}

// The backgrounds drawn at the point by the views in [from, to], bottom up; none when one
// of them hides what is under it (an opaque panel, a picture).
std::optional<std::vector<std::pair<ui::Color, double>>> layersBetween(const std::vector<Seen>& seen, size_t from,
    size_t to, ui::Point point, std::optional<size_t>* thickest)
{
    std::vector<std::pair<ui::Color, double>> layers;
    double most = 0;
    for (size_t index = from; index <= to && index < seen.size(); ++index) {
        const Seen& between = seen[index];
        if (!containsPoint(between.visible, point)) {
            if (between.view->clipsToBounds())
                index = between.end - 1;
            continue;
        }
        if (const auto* image = dynamic_cast<const ui::ImageView*>(between.view); image && image->image())
            return std::nullopt;
        auto background = paintedBackground(between);
        if (!background)
            continue;
        if (background->second >= 0.99)
            return std::nullopt;
        layers.push_back(*background);
        if (background->second > most) {
            most = background->second;
            *thickest = index;
        }
    }
    return layers;
}

// A panel named by itself and the screen it belongs to (the nearest controller owning it or
// an ancestor), as a plain panel is named by nothing else.
std::string inScreen(const ui::View& panel)
{
    for (const ui::View* view = &panel; view; view = view->superview().get()) {
        if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(view->owningController()))
            return " in " + std::string(controller->className());
    }
    return {};
}

std::string panelName(const ui::View& panel)
{
    return ownName(panel) + inScreen(panel);
}

// How far a view that marks text (a note's icon) stands from that text: the gap between
// what shows of it and the nearest of the text's rectangles, 0 where they touch; none for a
// view that marks no text.
std::optional<double> distanceFromMarkedText(const std::vector<Seen>& seen, const Seen& marker)
{
    const auto& markedText = screenCheckConfig().markedText;
    if (!markedText)
        return std::nullopt;
    std::optional<double> nearest;
    for (const auto& rect : markedText(*marker.view, rootOf(seen))) {
        const ui::Rect& view = marker.visible;
        double dx = std::max({ 0.0, rect.origin.x - view.maxX(), view.origin.x - rect.maxX() });
        double dy = std::max({ 0.0, rect.origin.y - view.maxY(), view.origin.y - rect.maxY() });
        double distance = std::hypot(dx, dy);
        nearest = nearest ? std::min(*nearest, distance) : distance;
    }
    return nearest;
}

struct BehindText {
    ui::Rect rect;
    std::string text;
    std::string name;
    ui::Color ink;
    std::optional<ui::Color> ground;
    // The first view drawn after the text.
    size_t after = 0;
};

} // namespace

void checkCoveredPageText(const std::vector<Seen>& seen, const std::vector<PaintedWords>& paintedText,
    std::vector<ScreenFinding>& findings)
{
    for (const auto& painted : paintedText) {
        auto page = indexOf(seen, painted.view);
        if (!page)
            continue;
        auto words = shownWords(seen, seen[*page], painted);
        if (words.empty())
            continue;
        for (size_t index = *page + 1; index < seen.size(); ++index) {
            const Seen& cover = seen[index];
            if (!hidesWhatIsUnder(cover) || holds(cover.visible, seen[*page].visible) || onLayerOver(seen, index, *page)
                || onPanel(seen, index, *page) || onPresentedScreen(seen, index, *page))
                continue;
            std::vector<std::string> hidden;
            for (auto& word : words) {
                if (!meets(word.rect, cover.visible))
                    continue;
                // Where an opaque panel found before hides the word already, what lies on
                // top of it hides nothing more.
                ui::Rect shared = word.rect.intersection(cover.visible);
                if (std::any_of(word.hiddenBy.begin(), word.hiddenBy.end(), [&](const ui::Rect& earlier) { return holds(earlier, shared); }))
                    continue;
                hidden.push_back(*word.text);
                auto background = paintedBackground(cover);
                if (background && background->second >= 0.99)
                    word.hiddenBy.push_back(cover.visible);
            }
            if (hidden.empty())
                continue;
            ScreenFinding finding { "over-text", nameOf(*cover.view) + inScreen(*cover.view),
                "at " + rectDescription(cover.visible) + " hides the page's words " + wordList(hidden), std::nullopt };
            if (auto distance = distanceFromMarkedText(seen, cover)) {
                finding.fromMarkedText = distance;
                char shown[48];
                std::snprintf(shown, sizeof shown, ", %.1f pt from the text it marks", *distance);
                finding.detail += shown;
            }
            findings.push_back(std::move(finding));
        }
    }
}

void checkSeeThrough(const std::vector<Seen>& seen, const std::vector<PaintedWords>& paintedText, const ui::Color& base,
    std::vector<ScreenFinding>& findings)
{
    // Every text that can lie under another: the labels and the painted words, in drawing order.
    std::vector<std::pair<size_t, BehindText>> texts;
    for (size_t index = 0; index < seen.size(); ++index) {
        const auto* label = dynamic_cast<const ui::Label*>(seen[index].view);
        if (!label || !showsText(*label) || seen[index].visible.size.width < meaningful
            || seen[index].visible.size.height < meaningful)
            continue;
        texts.push_back({ index, { seen[index].visible, label->text(), nameOf(*label), label->textColor().withAlpha(1), std::nullopt, seen[index].end } });
    }
    for (const auto& painted : paintedText) {
        auto page = indexOf(seen, painted.view);
        if (!page)
            continue;
        for (const auto& word : shownWords(seen, seen[*page], painted))
            texts.push_back({ *page, { word.rect, *word.text, "the page's " + quotedText(*word.text), painted.ink, painted.paper, *page + 1 } });
    }
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [upper, upperText] : texts) {
        if (!dynamic_cast<const ui::Label*>(seen[upper].view))
            continue;
        for (const auto& [lower, behind] : texts) {
            if (behind.after > upper || lower == upper)
                continue;
            if (!meets(behind.rect, upperText.rect))
                continue;
            // A copy laid on the text it repeats (a help overlay's copy of an item) reads as it.
            if (behind.text == upperText.text && std::abs(behind.rect.midX() - upperText.rect.midX()) <= 2 * meaningful
                && std::abs(behind.rect.midY() - upperText.rect.midY()) <= 2 * meaningful)
                continue;
            ui::Rect shared = behind.rect.intersection(upperText.rect);
            ui::Point centre { shared.midX(), shared.midY() };
            std::optional<size_t> panel;
            auto layers = layersBetween(seen, behind.after, upper, centre, &panel);
            // Nothing between, or a panel over part of where they meet: the texts meet (the
            // overlap and over-text rules' concern).
            if (!layers || layers->empty() || !panel || !holds(seen[*panel].visible, shared))
                continue;
            auto ground = behind.ground ? behind.ground : groundAt(seen, lower, centre, base);
            if (!ground)
                continue;
            ui::Color ink = behind.ink;
            ui::Color paper = *ground;
            for (const auto& [colour, alpha] : *layers) {
                ink = over(colour, alpha, ink);
                paper = over(colour, alpha, paper);
            }
            double ratio = contrastRatio(ink, paper);
            if (ratio < 1.1)
                continue;
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.2f", ratio);
            findings.push_back({ "see-through", upperText.name + " on " + panelName(*seen[*panel].view),
                behind.name + " behind it reads through the panel at " + shown + ":1" });
            break;
        }
    }
}

void checkCutText(const std::vector<Seen>& seen, size_t labelIndex, std::vector<ScreenFinding>& findings)
{
    const Seen& item = seen[labelIndex];
    const auto& label = dynamic_cast<const ui::Label&>(*item.view);
    if (!showsText(label) || item.visible.size.width < meaningful || item.visible.size.height < meaningful)
        return;
    // Where the label draws its text: its lines' width aligned in its frame, its lines'
    // height centred in it, never past its own frame (what it cuts itself is text-fits').
    ui::Rect frame = item.frame;
    int limit = label.numberOfLines();
    ui::Size text = ui::TextMetrics::boundingSize(label.text(), label.font(), limit == 1 ? 0 : frame.size.width,
        label.lineBreakMode(), limit);
    double width = std::min(text.width, frame.size.width);
    double height = std::min(text.height, frame.size.height);
    auto alignment = label.textAlignment();
    if (alignment == ui::TextAlignment::Natural)
        alignment = label.isRightToLeft() ? ui::TextAlignment::Right : ui::TextAlignment::Left;
    double x = frame.origin.x;
    if (alignment == ui::TextAlignment::Center)
        x += (frame.size.width - width) / 2;
    else if (alignment == ui::TextAlignment::Right)
        x += frame.size.width - width;
    ui::Rect drawn { { x, frame.origin.y + (frame.size.height - height) / 2 }, { width, height } };
    if (holds(item.visible, drawn))
        return;
    // The ancestor whose clip cuts it; the screen's edge when none does.
    const ui::View* clip = &rootOf(seen);
    for (auto ancestor = item.parent; ancestor; ancestor = seen[*ancestor].parent) {
        const ui::View& view = *seen[*ancestor].view;
        bool clips = view.clipsToBounds() || dynamic_cast<const ui::ScrollView*>(&view) || !seen[*ancestor].parent;
        if (clips && !holds(seen[*ancestor].frame, drawn)) {
            clip = &view;
            break;
        }
    }
    // Content scrolled past a scroll view's edge is read by scrolling.
    if (dynamic_cast<const ui::ScrollView*>(clip))
        return;
    ui::Rect kept = drawn.intersection(item.visible);
    if (drawn.size.width - kept.size.width < 1 && drawn.size.height - kept.size.height < 1)
        return;
    findings.push_back({ "cut-text", nameOf(label),
        "its text at " + rectDescription(drawn) + " is cut to " + rectDescription(kept) + " by " + ownName(*clip)
            + " with no ellipsis" });
}

void checkMissingGlyphs(const Seen& item, std::vector<ScreenFinding>& findings)
{
    const auto& label = dynamic_cast<const ui::Label&>(*item.view);
    if (!showsText(label) || item.visible.size.width <= 0 || item.visible.size.height <= 0)
        return;
    std::vector<char32_t> missing;
    auto add = [&](const std::string& text, const ui::Font& font) {
        for (char32_t codePoint : print::codePointsWithoutGlyph(text, font)) {
            if (std::find(missing.begin(), missing.end(), codePoint) == missing.end())
                missing.push_back(codePoint);
        }
    };
    const auto& attributed = label.attributedText();
    if (attributed && !attributed->string().empty()) {
        std::u16string whole = base::utf8ToUtf16(attributed->string());
        for (const auto& run : attributed->runs()) {
            if (run.range.location >= whole.size())
                continue;
            ui::Font font = run.attributes.font ? ui::fontFromAttr(*run.attributes.font, label.font()) : label.font();
            add(base::utf16ToUtf8(std::u16string_view(whole).substr(run.range.location, run.range.length)), font);
        }
    } else {
        add(label.text(), label.font());
    }
    if (missing.empty())
        return;
    std::string letters;
    for (char32_t codePoint : missing) {
        char code[16];
        std::snprintf(code, sizeof code, "%sU+%04X", letters.empty() ? "" : " ", static_cast<unsigned>(codePoint));
        letters += code;
    }
    findings.push_back({ "tofu", nameOf(label), letters + " drawn in " + label.font().toDebugString() + " show as the missing-glyph box" });
}

void checkSegmentContrast(const std::vector<Seen>& seen, size_t controlIndex, const ui::Color& base,
    std::vector<ScreenFinding>& findings)
{
    const Seen& item = seen[controlIndex];
    const auto& control = dynamic_cast<const ui::SegmentedControl&>(*item.view);
    int selected = control.selectedSegmentIndex();
    if (!control.isEnabled() || selected < 0 || static_cast<size_t>(selected) >= control.numberOfSegments()
        || control.imageForSegment(selected) || control.titleForSegment(selected).empty() || !control.isEnabledForSegment(selected))
        return;
    ui::Point centre { item.visible.midX(), item.visible.midY() };
    auto under = groundAt(seen, controlIndex, centre, base);
    if (!under)
        return;
    ui::Color tint = control.selectedSegmentTintColor().value_or(ui::Color::white());
    ui::Color ground = over(tint.withAlpha(1), tint.alpha() * item.opacity, *under);
    ui::Font font = control.titleFont(ui::ControlState::Selected)
                        .value_or(control.titleFont(ui::ControlState::Normal).value_or(ui::Font::systemFont(13)));
    ui::Color ink = control.titleColor(ui::ControlState::Selected)
                        .value_or(control.titleColor(ui::ControlState::Normal).value_or(ui::Color::black()));
    ui::Color text = over(ink.withAlpha(1), ink.alpha() * item.opacity, ground);
    double needed = font.pointSize() >= 18 ? 3.0 : 4.5;
    double ratio = contrastRatio(text, ground);
    if (ratio + 1e-9 < needed)
        findings.push_back({ "contrast", nameOf(control) + " selected " + quotedText(control.titleForSegment(selected)),
            contrastDetail(ratio, needed, ink, ground) });
}

} // namespace uitest::screencheck
