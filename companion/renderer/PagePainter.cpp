#include "companion/renderer/PagePainter.h"

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/FixedPagePainting.h"
#include "companion/renderer/PageBookText.h"
#include "companion/renderer/RendererSupport.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKProtractorVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "platform/base/Strings.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Environment.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace companion {

// The paper and ink a page is painted with. Not in the file's unnamed namespace:
// PagePainter::Page, a type every file that names PagePainter shares, holds one.
namespace pagepainting {
struct Paper {
    ui::Color paper;
    ui::Color ink;
};
} // namespace pagepainting

namespace {

using pagepainting::Paper;

// The reading modes' paper and ink: 1 sepia, 2 night, anything else day.
Paper paperOf(int64_t readerMode)
{
    switch (readerMode) {
    case 1:
        return { ui::Color::fromRGB255(0xFA, 0xF3, 0xE8), ui::Color::fromRGB255(0x5B, 0x46, 0x36) };
    case 2:
        return { ui::Color::fromRGB255(0x1A, 0x1A, 0x1A), ui::Color::fromRGB255(0xE6, 0xE6, 0xE6) };
    default:
        return { ui::Color::white(), ui::Color::fromRGB255(0x1F, 0x1F, 0x1F) };
    }
}

std::optional<ui::Color> colorOf(const std::string& hex)
{
    if (hex.empty())
        return std::nullopt;
    return lectoro::UIColorExpanded::colorWithHexString(hex);
}

// A colour laid over an opaque one, as the eye sees the two.
ui::Color laidOver(const ui::Color& top, const ui::Color& under)
{
    const double alpha = top.alpha();
    auto mix = [&](double above, double below) { return above * alpha + below * (1 - alpha); };
    return ui::Color::fromRGBA(mix(top.redComponent(), under.redComponent()), mix(top.greenComponent(), under.greenComponent()),
        mix(top.blueComponent(), under.blueComponent()));
}

// Whether a mark of `mark` on `ground` can hardly be told from it: about as light, and about
// the same hue (a yellow mark on white paper differs little in lightness, much in hue).
bool markIsLost(const ui::Color& mark, const ui::Color& ground)
{
    const ui::Color shown = laidOver(mark, ground);
    const double apart = std::max({ std::abs(shown.redComponent() - ground.redComponent()),
        std::abs(shown.greenComponent() - ground.greenComponent()), std::abs(shown.blueComponent() - ground.blueComponent()) });
    return ui::contrastRatio(shown, ground) < 1.25 && apart < 0.2;
}

// The mark's colour darkened until it stands out from the ground.
ui::Color darkerShade(const ui::Color& mark, const ui::Color& ground)
{
    ui::Color shade = mark.withAlpha(1);
    for (double keep = 0.9; keep > 0 && ui::contrastRatio(shade, ground) < 3; keep -= 0.1) {
        shade = ui::Color::fromRGBA(mark.redComponent() * keep, mark.greenComponent() * keep, mark.blueComponent() * keep);
    }
    return shade;
}

// A mark laid over text keeps the text readable: an opaque colour is let through at a third.
ui::Color translucent(const ui::Color& color)
{
    return color.alpha() < 1 ? color : color.withAlpha(0.35);
}

// A protractor: a half disc standing on the bottom edge of its frame, graduated every ten
// degrees and numbered every thirty, turned about the frame's centre. The one being turned
// is outlined more strongly, as a selected tool is.
void drawProtractor(print::Canvas& canvas, const ui::Rect& frame, double rotationDegrees, bool open)
{
    constexpr double pi = 3.14159265358979323846;
    double radius = std::min(frame.size.width / 2, frame.size.height);
    if (radius <= 4)
        return;
    ui::Point middle { frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2 };
    ui::Point centre { middle.x, frame.origin.y + frame.size.height };
    const ui::Color edge = ui::Color::fromRGB255(0x1F, 0x5F, 0x9F);
    canvas.save();
    canvas.translate(middle.x, middle.y);
    canvas.concat(ui::AffineTransform::rotation(rotationDegrees * pi / 180));
    canvas.translate(-middle.x, -middle.y);

    ui::BezierPath disc;
    disc.moveTo({ centre.x - radius, centre.y });
    disc.addArc(centre, radius, pi, 2 * pi, true);
    disc.closePath();
    canvas.fillPath(disc, ui::Color::fromRGB255(0xBF, 0xDD, 0xF5).withAlpha(0.55));
    canvas.strokePath(disc, edge, open ? 2.5 : 1.5);

    print::TextStyle numbers { ui::Font::systemFont(std::clamp(radius / 12, 7.0, 12.0)), edge, ui::TextAlignment::Center, false };
    for (int degrees = 0; degrees <= 180; degrees += 10) {
        // Degrees run from the right end of the base, anticlockwise over the top.
        double angle = -degrees * pi / 180;
        double tick = degrees % 30 == 0 ? radius * 0.14 : radius * 0.08;
        ui::Point outer { centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) };
        ui::Point inner { centre.x + (radius - tick) * std::cos(angle), centre.y + (radius - tick) * std::sin(angle) };
        ui::BezierPath mark;
        mark.moveTo(outer);
        mark.lineTo(inner);
        canvas.strokePath(mark, edge, 1);
        if (degrees % 30 == 0 && degrees > 0 && degrees < 180) {
            double at = radius * 0.72;
            canvas.drawRotatedText(std::to_string(degrees), numbers,
                { centre.x + at * std::cos(angle), centre.y + at * std::sin(angle) }, angle + pi / 2);
        }
    }
    // The centre mark the angle is read from.
    ui::BezierPath base;
    base.moveTo({ centre.x, centre.y });
    base.lineTo({ centre.x, centre.y - radius * 0.1 });
    canvas.strokePath(base, edge, 1);
    canvas.restore();
}

} // namespace

ui::Color readingPaper(int64_t readerMode)
{
    return paperOf(readerMode).paper;
}

struct PagePainter::Page {
    const ui::View* view = nullptr;
    ui::Size size;
    // The book's folder and the page picture's name in it.
    std::pair<std::string, std::string> picture;
    // The page image carries the page's words (set from the same layout): drawing them again
    // over it would blur them.
    bool imageShowsText = false;
    // A fixed page's words are painted among its boxes and pictures (FixedPagePainting.h),
    // before the reader's marks, which then darken what is under them as on a page image.
    bool textInLayers = false;
    std::shared_ptr<const PageTextLayout> layout;
    // Where the page's text starts in the text the records count in (a reflowable page's
    // chapter), in UTF-16 units.
    int64_t unitOffset = 0;
    PageOverlay overlay;
    // The glyphs of the word narration marks.
    std::vector<ui::Rect> narratedWord;
    std::optional<TextRange> selection;
    std::shared_ptr<const PagePictures> pictures;
    // The selected search hit: in a page book its place among the page's hits; in an EPUB
    // chapter the bytes it covers in the chapter's text, whichever page of it shows now.
    std::optional<size_t> selectedHit;
    std::optional<std::pair<size_t, size_t>> selectedHitBytes;
    // Where the shown text starts in the chapter's text, in bytes.
    size_t byteOffset = 0;
    // The chapter's text just before and after the page, as far as the longest search word
    // reaches: a hit the page's edge cuts is marked on both pages, each its own part.
    std::string textBefore;
    std::string textAfter;
    Paper paper;
    // Whether the book's own colours show: on the day's paper, which is the book's own page;
    // sepia and night are the reader's paper and ink, set over the book's. A fixed page is
    // shown as its CSS draws it in any mode.
    bool bookColors = true;
    // The protractors standing on the page, in page points; `open` is the one being turned.
    struct Protractor {
        ui::Rect frame;
        double rotation = 0;
        bool open = false;
    };
    std::vector<Protractor> protractors;

    TextRange local(int64_t start, int64_t end) const { return { start - unitOffset, end - unitOffset }; }
    void draw(print::Canvas&) const;
    // The boxes a flowing chapter's blocks draw: background, then border.
    void drawBlockBoxes(print::Canvas&) const;
    void fillRange(print::Canvas&, TextRange, const ui::Color&) const;
    // A highlight laid on a range: as fillRange(), but a picture in the range stays seen,
    // tinted by the highlight's colour rather than hidden under it.
    void highlightRange(print::Canvas&, TextRange, const ui::Color&) const;
    // The colour a line's words stand on: the paper, the book's page and the backgrounds of
    // the boxes round it as they are drawn (`drawn`, the layout's block boxes).
    ui::Color groundUnder(const ui::Rect&, const std::vector<PageTextLayout::BlockBox>& drawn) const;
    // A highlight of about the colour of what it is laid on would not show: those of its
    // lines are framed in a darker shade of its colour.
    void frameLostMark(print::Canvas&, TextRange, const ui::Color&) const;
    // A mark laid on the page's words: over a page image that carries them it darkens what
    // is under it, so the printed words stay as dark as they were.
    void markText(print::Canvas&, const ui::Rect&, const ui::Color&) const;
    // A book's own colours (light words on a dark page, words on a coloured block) can leave
    // highlighted words with no contrast against the highlight: there they are drawn again
    // in the reader's ink, as on a page without colours.
    void drawHighlightedWordsInInk(print::Canvas&) const;
};

PagePainter::PagePainter(BookRenderer& renderer)
    : m_renderer(&renderer)
{
    auto pageBook = std::dynamic_pointer_cast<lectoro::PXBookVO>(renderer.currentBook());
    const auto& selection = renderer.selection();
    for (const auto& active : renderer.getActivePages()) {
        int64_t number = pageBook ? active.pageID : active.fileIndex;
        auto view = renderer.pageView(number);
        auto shown = renderer.shownPageLayout(number);
        if (!view || !shown)
            continue;
        auto page = std::make_unique<Page>();
        page->view = view.get();
        page->size = renderer.pageSize(number);
        if (pageBook) {
            if (auto record = pageBook->pageForPagenumber(number); record && !record->src.empty()) {
                page->picture = { renderer.bookPath(), record->src };
                page->imageShowsText = pageImageShowsText(*record);
            }
        }
        page->layout = shown->layout;
        page->pictures = renderer.pictures();
        page->unitOffset = shown->unitStart;
        page->byteOffset = shown->byteStart;
        page->overlay = renderer.overlayForPage(number);
        if (!pageBook && page->layout) {
            size_t longest = 0;
            for (const auto& mark : page->overlay.searchMarks)
                longest = std::max(longest, mark.word.size());
            if (longest > 1)
                std::tie(page->textBefore, page->textAfter) = renderer.textAround(
                    number, page->byteOffset, page->byteOffset + page->layout->text().size(), longest - 1);
        }
        page->narratedWord = renderer.narratedWordRects(number, *shown);
        // A kept box being edited shows in its own text view over the page; painting the kept
        // one under it would set its text twice, a little apart.
        if (auto editing = renderer.editingTextAnnotation()) {
            std::erase_if(page->overlay.textAnnotations,
                [&](const auto& box) { return box && renderer_detail::sameRecord(*box, *editing); });
        }
        if (selection && selection->pageNumber == number)
            page->selection = selection->range;
        if (pageBook)
            page->selectedHit = renderer.selectedSearchHitIndex();
        else
            page->selectedHitBytes = renderer.selectedSearchHitBytes(number);
        page->paper = paperOf(renderer.settings().readerMode);
        page->bookColors = renderer.settings().readerMode == 0 || (page->layout && page->layout->style().placement);
        page->textInLayers = page->layout && page->layout->style().placement && !page->imageShowsText;
        if (pageBook) {
            for (const auto& record : renderer.protractorsOnPage(number)) {
                if (record && !record->frame.isEmpty())
                    page->protractors.push_back({ record->frame, record->rotation, record == renderer.openProtractor() });
            }
        }
        m_pages.push_back(std::move(page));
    }
}

PagePainter::~PagePainter() = default;

bool PagePainter::paint(const ui::View& view, print::Canvas& canvas) const
{
    for (const auto& page : m_pages) {
        if (page->view != &view)
            continue;
        ui::Rect bounds = view.bounds();
        canvas.save();
        canvas.clipToRect(bounds);
        canvas.translate(bounds.origin.x, bounds.origin.y);
        // Records and the layout are in page points; the page view may show the page
        // scaled.
        if (page->size.width > 0 && page->size.height > 0)
            canvas.scale(bounds.size.width / page->size.width, bounds.size.height / page->size.height);
        page->draw(canvas);
        canvas.restore();
        return true;
    }
    return false;
}

std::vector<PagePainter::Words> PagePainter::words() const
{
    std::vector<Words> all;
    for (const auto& page : m_pages) {
        if (!page->layout)
            continue;
        Words shown { page->view, {}, page->paper.ink, page->paper.paper };
        const uint32_t ownPaper = page->layout->style().placement ? 0 : page->layout->style().pageBackground;
        if (page->bookColors && ownPaper)
            shown.paper = colorOfRgba(ownPaper);
        ui::Rect bounds = page->view->bounds();
        double sx = page->size.width > 0 ? bounds.size.width / page->size.width : 1;
        double sy = page->size.height > 0 ? bounds.size.height / page->size.height : 1;
        const std::string& text = page->layout->text();
        for (const auto& run : page->layout->runs()) {
            ui::Rect rect { { bounds.origin.x + run.rect.origin.x * sx, bounds.origin.y + run.rect.origin.y * sy },
                { run.rect.size.width * sx, run.rect.size.height * sy } };
            // The letters as drawn: a word the book sets in capitals shows in capitals.
            shown.words.emplace_back(rect, run.drawn.empty() ? text.substr(run.byteStart, run.byteEnd - run.byteStart) : run.drawn);
        }
        all.push_back(std::move(shown));
    }
    return all;
}

void paintPageSheet(print::Canvas& canvas, const PageSheet& sheet, const ui::Rect& into)
{
    if (!sheet.layout || !(sheet.size.width > 0) || !(sheet.size.height > 0))
        return;
    // The same drawing as a page on screen, with nothing of the reader's laid over it.
    PagePainter::Page page;
    page.size = sheet.size;
    page.layout = sheet.layout;
    page.pictures = sheet.pictures;
    page.paper = paperOf(sheet.readerMode);
    const bool fixed = static_cast<bool>(sheet.layout->style().placement);
    page.bookColors = sheet.readerMode == 0 || fixed;
    page.textInLayers = fixed;
    canvas.save();
    canvas.clipToRect(into);
    canvas.translate(into.origin.x, into.origin.y);
    canvas.scale(into.size.width / sheet.size.width, into.size.height / sheet.size.height);
    page.draw(canvas);
    canvas.restore();
}

print::ViewPainter::ContentHook PagePainter::hook() const
{
    return [this](const ui::View& view, print::Canvas& canvas) { paint(view, canvas); };
}

void PagePainter::Page::markText(print::Canvas& canvas, const ui::Rect& rect, const ui::Color& color) const
{
    if (imageShowsText || textInLayers)
        canvas.markRect(rect, color);
    else
        canvas.fillRect(rect, color);
}

void PagePainter::Page::fillRange(print::Canvas& canvas, TextRange range, const ui::Color& color) const
{
    for (const auto& line : layout->lineRectsForRange(range))
        markText(canvas, line, color);
}

void PagePainter::Page::highlightRange(print::Canvas& canvas, TextRange range, const ui::Color& color) const
{
    if (imageShowsText || textInLayers) {
        fillRange(canvas, range, color);
        return;
    }
    const auto pictures = layout->pictureBoxes();
    for (const auto& line : layout->lineRectsForRange(range)) {
        // The line's parts beside and around its pictures filled; the pictures' own boxes
        // darkened by the colour, as a page image is.
        double from = line.minX();
        std::vector<ui::Rect> over;
        for (const auto& box : pictures) {
            const ui::Rect part = box.rect.intersection(line);
            if (!part.isEmpty())
                over.push_back(part);
        }
        std::sort(over.begin(), over.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.minX() < b.minX(); });
        for (const auto& part : over) {
            if (part.minX() > from)
                canvas.fillRect({ from, line.minY(), part.minX() - from, line.size.height }, color);
            if (part.minY() > line.minY())
                canvas.fillRect({ part.minX(), line.minY(), part.size.width, part.minY() - line.minY() }, color);
            if (part.maxY() < line.maxY())
                canvas.fillRect({ part.minX(), part.maxY(), part.size.width, line.maxY() - part.maxY() }, color);
            canvas.markRect(part, color);
            from = std::max(from, part.maxX());
        }
        if (from < line.maxX())
            canvas.fillRect({ from, line.minY(), line.maxX() - from, line.size.height }, color);
    }
}

ui::Color PagePainter::Page::groundUnder(const ui::Rect& line, const std::vector<PageTextLayout::BlockBox>& drawnBoxes) const
{
    ui::Color ground = paper.paper.withAlpha(1);
    if (!bookColors || layout->style().placement)
        return ground;
    if (uint32_t own = layout->style().pageBackground)
        ground = laidOver(colorOfRgba(own), ground);
    const auto& boxes = layout->style().boxes;
    for (const auto& drawn : drawnBoxes) {
        if (boxes[drawn.box].background && drawn.rect.contains(line.center()))
            ground = laidOver(colorOfRgba(boxes[drawn.box].background), ground);
    }
    return ground;
}

void PagePainter::Page::frameLostMark(print::Canvas& canvas, TextRange range, const ui::Color& color) const
{
    // Over a page's picture the ground is the picture's, which is not known here.
    if (imageShowsText)
        return;
    const auto drawnBoxes = layout->blockBoxes();
    for (const auto& line : layout->lineRectsForRange(range)) {
        const ui::Color ground = groundUnder(line, drawnBoxes);
        if (!markIsLost(color, ground))
            continue;
        // A little outside the line's box, so the frame touches no stroke of its letters
        // (descenders reach the box's foot).
        const double width = std::clamp(line.size.height / 12, 1.0, 2.0);
        canvas.strokeRectInside(line.insetBy(-width - 2, -width - 2), darkerShade(color, ground), width);
    }
}

void PagePainter::Page::drawHighlightedWordsInInk(print::Canvas& canvas) const
{
    if (!bookColors || layout->style().placement)
        return;
    const auto runs = layout->runs();
    for (const auto& highlight : overlay.highlights) {
        if (!highlight || highlight->isStickyNote || highlight->endIndex <= highlight->startIndex)
            continue;
        auto color = colorOf(highlight->backgroundColor.str());
        if (!color)
            continue;
        for (const auto& line : layout->lineRectsForRange(local(highlight->startIndex, highlight->endIndex))) {
            const bool faint = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
                return run.color && run.rect.intersects(line) && ui::contrastRatio(*run.color, *color) < 3;
            });
            if (!faint)
                continue;
            canvas.save();
            canvas.clipToRect(line);
            drawLayoutText(*layout, canvas, paper.ink, false);
            canvas.restore();
        }
    }
}

void PagePainter::Page::drawBlockBoxes(print::Canvas& canvas) const
{
    const auto& boxes = layout->style().boxes;
    for (const auto& drawn : layout->blockBoxes()) {
        const auto& box = boxes[drawn.box];
        const ui::Rect& rect = drawn.rect;
        if (box.background && bookColors)
            canvas.fillRect(rect, colorOfRgba(box.background));
        // Each side inside the box's edge, top and bottom across the corners; a side cut at
        // a column's edge is drawn on neither part.
        const auto& border = drawn.border;
        const ui::Rect sides[4] = {
            { rect.origin, { rect.size.width, border[0] } },
            { { rect.maxX() - border[1], rect.minY() }, { border[1], rect.size.height } },
            { { rect.minX(), rect.maxY() - border[2] }, { rect.size.width, border[2] } },
            { rect.origin, { border[3], rect.size.height } },
        };
        for (size_t side = 0; side < 4; ++side) {
            if (border[side] <= 0 || (side == 0 && !drawn.top) || (side == 2 && !drawn.bottom))
                continue;
            uint32_t color = box.borderColor[side];
            const ui::Color ink = color && bookColors ? colorOfRgba(color) : paper.ink;
            if (box.borderStyle[side] == lectoro::EPUBBorderStyle::Solid) {
                canvas.fillRect(sides[side], ink);
                continue;
            }
            // Dashes three times as long as the border is wide with gaps of about two, dots
            // round, as wide as the border, with gaps of about one: down the middle of the
            // side, so they fill its width, and spaced so that the side starts and ends in a
            // whole one, which the corner shares with the side across: no part of a dot or
            // dash at a corner.
            const ui::Rect& band = sides[side];
            const double width = border[side];
            const bool across = side == 0 || side == 2;
            const double length = across ? band.size.width : band.size.height;
            const bool dotted = box.borderStyle[side] == lectoro::EPUBBorderStyle::Dotted;
            const double dash = dotted ? width : 3 * width, gap = dotted ? width : 2 * width;
            const double count = std::round((length + gap) / (dash + gap));
            if (count < 2 || length <= 2 * dash) {
                canvas.fillRect(band, ink);
                continue;
            }
            const double spacing = (length - count * dash) / (count - 1);
            if (dotted) {
                for (double index = 0; index < count; ++index) {
                    const double along = index * (dash + spacing);
                    const ui::Point corner = across ? ui::Point { band.minX() + along, band.minY() }
                                                    : ui::Point { band.minX(), band.minY() + along };
                    canvas.fillRect({ corner, { width, width } }, ink, width / 2);
                }
                continue;
            }
            ui::BezierPath line;
            line.moveTo(across ? ui::Point { band.minX(), band.midY() } : ui::Point { band.midX(), band.minY() });
            line.lineTo(across ? ui::Point { band.maxX(), band.midY() } : ui::Point { band.midX(), band.maxY() });
            canvas.strokePath(line, ink, width, { dash, spacing });
        }
    }
}

void PagePainter::Page::draw(print::Canvas& canvas) const
{
    const ui::Rect sheet { { 0, 0 }, size };
    // The page's picture comes through the one path rule, so a picture linked out of the book
    // is never painted, on screen, in a snapshot or on paper.
    auto image = picture.second.empty() ? nullptr : ui::Image::fromFileInFolder(picture.first, picture.second);
    bool imageDrawn = image && canvas.drawImage(*image, sheet, ui::ContentMode::ScaleToFill);
    if (!imageDrawn)
        canvas.fillRect(sheet, paper.paper);
    // A flowing chapter's own paper, which text the book colours stands on.
    if (!imageDrawn && bookColors && layout->style().pageBackground && !layout->style().placement)
        canvas.fillRect(sheet, colorOfRgba(layout->style().pageBackground));
    drawBlockBoxes(canvas);
    drawTableGrids(*layout, canvas, paper.ink, bookColors);

    // The chapter's pictures where the layout put them, as far as they are decoded: one
    // still decoding is a blank box, one that cannot be drawn leaves its alternative text in
    // its place.
    auto drawPictureBox = [&](const PageTextLayout::PictureBox& box) {
        const auto& picture = layout->style().pictures[box.picture];
        auto decoded = pictures ? pictures->find(picture) : std::nullopt;
        if ((!picture.name.empty() || picture.drawing || picture.data) && (!decoded || decoded->state == PagePictures::State::Decoding))
            return;
        // A fixed page's CSS gives the picture's box, which it fills as a browser does; a
        // flowing book that gives both a width and a height has the picture take that shape,
        // except a drawing's picture, which keeps its own within the drawing's box.
        const bool fills = layout->style().placement || PageTextStyle::pictureTakesAskedShape(picture);
        const auto fit = fills && !picture.keepsShape ? ui::ContentMode::ScaleToFill : ui::ContentMode::ScaleAspectFit;
        if (decoded && decoded->picture && canvas.drawPicture(*decoded->picture, box.rect, fit))
            return;
        canvas.strokeRectInside(box.rect, paper.ink.withAlpha(0.35), 1);
        if (!picture.alt.empty()) {
            const auto& face = layout->style().faceOf(0, false, true);
            print::TextStyle altStyle { face.font(), paper.ink, ui::TextAlignment::Center, false };
            ui::Rect inside = box.rect.insetBy(4, 0);
            double lineHeight = ui::TextMetrics::lineHeight(altStyle.font);
            inside.origin.y += std::max(0.0, (inside.size.height - lineHeight) / 2);
            canvas.drawLine(picture.alt, altStyle, inside.origin, inside.size.width);
        }
    };
    const auto pictureBoxes = layout->pictureBoxes();
    if (const auto& placed = layout->style().placement) {
        const LayoutText words(*layout);
        drawFixedPageLayers(canvas, { *placed, pictureBoxes, drawPictureBox, pictures.get(), textInLayers ? &words : nullptr, paper.ink });
    } else {
        std::for_each(pictureBoxes.begin(), pictureBoxes.end(), drawPictureBox);
    }

    // Read aloud: the sentence under the word being read.
    if (auto color = colorOf(overlay.sentenceColor)) {
        for (const auto& frame : overlay.sentenceFrames)
            markText(canvas, frame, translucent(*color));
    }
    // Search hits, the selected one in its own colour.
    const std::string& text = layout->text();
    const std::string around = textBefore + text + textAfter;
    const std::string folded = base::lowercase(around);
    const auto pageBytes = static_cast<int64_t>(text.size());
    const auto beforeBytes = static_cast<int64_t>(textBefore.size());
    for (const auto& mark : overlay.searchMarks) {
        std::string word = base::lowercase(mark.word);
        if (word.empty() || folded.size() != around.size())
            continue;
        ui::Color hitColor = translucent(colorOf(mark.color.value_or("")).value_or(ui::Color::fromRGB255(255, 213, 0)));
        auto selectedColor = colorOf(mark.selectedWordColor.value_or(""));
        // An EPUB hit is known by where it lies in its chapter, on whichever page that is: the
        // bytes of it this page shows, from the page's start (the hit may start before it).
        std::optional<std::pair<int64_t, int64_t>> chosenBytes;
        if (selectedColor && selectedHitBytes && selectedHitBytes->first < selectedHitBytes->second) {
            const auto first = static_cast<int64_t>(selectedHitBytes->first) - static_cast<int64_t>(byteOffset);
            const auto second = static_cast<int64_t>(selectedHitBytes->second) - static_cast<int64_t>(byteOffset);
            if (first < pageBytes && second > 0)
                chosenBytes = std::pair { first, second };
        }
        // Hits come in order: each is counted on from the one before, so a page of many hits
        // is walked once.
        size_t countedBytes = 0;
        int64_t countedUnits = 0;
        auto unitsBefore = [&](int64_t at) {
            const auto byte = static_cast<size_t>(std::clamp<int64_t>(at, 0, pageBytes));
            if (byte < countedBytes) {
                countedBytes = 0;
                countedUnits = 0;
            }
            const std::string_view since = std::string_view(text).substr(countedBytes, byte - countedBytes);
            countedUnits += static_cast<int64_t>(base::utf16Length(since));
            countedBytes = byte;
            return countedUnits;
        };
        // A wash alone is lost on a picture of about its shade: the picture whose alt text
        // holds the chosen hit is framed as well, in the hit colour within the chosen one, so
        // the frame shows against the paper and against the picture alike.
        auto markChosen = [&](TextRange range) {
            fillRange(canvas, range, translucent(*selectedColor));
            for (const auto& line : layout->lineRectsForRange(range)) {
                for (const auto& box : layout->pictureBoxes()) {
                    const ui::Rect shared = box.rect.intersection(line);
                    if (shared.size.width < 1 || shared.size.height < 1)
                        continue;
                    const double width = std::clamp(std::min(box.rect.size.width, box.rect.size.height) / 8, 1.0, 2.0);
                    canvas.strokeRectInside(box.rect, selectedColor->withAlpha(1), width);
                    canvas.strokeRectInside(box.rect.insetBy(width, width), hitColor.withAlpha(1), width);
                }
            }
        };
        bool chosenDrawn = false;
        size_t hit = 0;
        for (size_t found = folded.find(word); found != std::string::npos;
             found = folded.find(word, found + word.size())) {
            // Where the hit lies from the page's start: only what the page shows of it is marked.
            const int64_t at = static_cast<int64_t>(found) - beforeBytes;
            const int64_t end = at + static_cast<int64_t>(word.size());
            if (end <= 0 || at >= pageBytes)
                continue;
            const TextRange range { unitsBefore(at), unitsBefore(end) };
            bool chosen = selectedColor
                && ((chosenBytes && chosenBytes->first == at) || (selectedHit && *selectedHit == hit));
            chosenDrawn = chosenDrawn || chosen;
            if (chosen)
                markChosen(range);
            else
                fillRange(canvas, range, hitColor);
            ++hit;
        }
        // A hit the search matched in another form (another case or accent) than the word, or
        // in a picture's alt text, which the page's text holds as one character.
        if (chosenBytes && !chosenDrawn)
            markChosen({ unitsBefore(chosenBytes->first), unitsBefore(chosenBytes->second) });
    }
    // Highlights, in their colour under the words.
    for (const auto& highlight : overlay.highlights) {
        if (!highlight || highlight->isStickyNote || highlight->endIndex <= highlight->startIndex)
            continue;
        auto color = colorOf(highlight->backgroundColor.str());
        if (color) {
            highlightRange(canvas, local(highlight->startIndex, highlight->endIndex), *color);
            frameLostMark(canvas, local(highlight->startIndex, highlight->endIndex), *color);
        }
        // A note's passage is underlined in the note's colour as well.
        if (highlight->isNote()) {
            for (auto line : layout->lineRectsForRange(local(highlight->startIndex, highlight->endIndex))) {
                line.origin.y += line.size.height - 2;
                line.size.height = 2;
                canvas.fillRect(line, color.value_or(ui::Color::systemBlue()));
            }
        }
    }
    if (selection)
        fillRange(canvas, *selection, ui::Color::systemBlue().withAlpha(0.3));
    // The word being read aloud: its frame, or the glyphs of the word its id names.
    if (overlay.wordFrame) {
        if (auto color = colorOf(overlay.wordFrameColor))
            markText(canvas, *overlay.wordFrame, translucent(*color));
    }
    if (auto color = colorOf(overlay.wordIdColor)) {
        for (const auto& rect : narratedWord)
            markText(canvas, rect, translucent(*color));
    }

    if (!(imageDrawn && imageShowsText)) {
        if (!textInLayers)
            drawLayoutText(*layout, canvas, paper.ink, bookColors);
        drawListMarkers(*layout, canvas, paper.ink, bookColors);
        drawHighlightedWordsInInk(canvas);
    }

    // Pen ink.
    for (const auto& drawing : overlay.penDrawings) {
        if (!drawing || drawing->points.size() < 2)
            continue;
        ui::BezierPath path;
        path.moveTo(drawing->points.front());
        for (size_t index = 1; index < drawing->points.size(); ++index)
            path.lineTo(drawing->points[index]);
        ui::Color ink = colorOf(drawing->penColor).value_or(ui::Color::black());
        canvas.strokePath(path, ink.withAlpha(std::clamp(drawing->opacity, 0.0, 1.0)), std::max(1.0, drawing->thickness));
    }
    for (const auto& protractor : protractors)
        drawProtractor(canvas, protractor.frame, protractor.rotation, protractor.open);
    // Text boxes: their background, a hairline frame and their text.
    for (const auto& box : overlay.textAnnotations) {
        if (!box || box->rect.isEmpty())
            continue;
        std::string background;
        if (const auto* dictionary = box->metaData.asDictionary())
            if (const auto* value = dictionary->find("backgroundColor"))
                background = value->asString().value_or(std::string());
        if (auto color = colorOf(background))
            canvas.fillRect(box->rect, *color);
        canvas.strokeRectInside(box->rect, ui::Color::fromWhite(0.45), 1);
        print::TextStyle style { ui::Font::systemFont(box->fontSize > 0 ? box->fontSize : 16),
            colorOf(box->textColor).value_or(ui::Color::black()),
            static_cast<ui::TextAlignment>(std::clamp(box->textAlignment, 0, 2)), false };
        ui::Rect inside { { box->rect.origin.x + 4, box->rect.origin.y + 4 },
            { std::max(0.0, box->rect.size.width - 8), std::max(0.0, box->rect.size.height - 8) } };
        canvas.drawText(box->text, style, inside);
    }
}

namespace {

void collectRenderers(const ui::View& view, std::vector<std::shared_ptr<BookRenderer>>& found)
{
    if (auto renderer = std::dynamic_pointer_cast<BookRenderer>(view.owningController())) {
        if (std::find(found.begin(), found.end(), renderer) == found.end())
            found.push_back(renderer);
    }
    for (const auto& subview : view.subviews())
        collectRenderers(*subview, found);
}

// The painters of the renderers shown among the views, and the hook that asks each in turn.
struct Painters {
    std::vector<std::unique_ptr<PagePainter>> pages;

    explicit Painters(const std::vector<const ui::View*>& views)
    {
        std::vector<std::shared_ptr<BookRenderer>> renderers;
        for (const auto* view : views)
            collectRenderers(*view, renderers);
        for (const auto& renderer : renderers) {
            // A picture of the screen shows it settled: the pictures being decoded in.
            renderer->pictures()->waitForDecoding();
            pages.push_back(std::make_unique<PagePainter>(*renderer));
        }
    }
    void install(print::ImageOptions& options) const
    {
        if (pages.empty())
            return;
        options.contentHook = [this](const ui::View& view, print::Canvas& canvas) {
            for (const auto& painter : pages) {
                if (painter->paint(view, canvas))
                    return;
            }
        };
    }
};

} // namespace

std::vector<PagePainter::Words> pageWordsInWindow(const ui::View& window)
{
    Painters found({ &window });
    std::vector<PagePainter::Words> all;
    for (const auto& painter : found.pages) {
        auto words = painter->words();
        all.insert(all.end(), std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    }
    return all;
}

base::Result<void> writeWindowPicture(const ui::View& window, const std::string& path, std::optional<ui::Color> background)
{
    // One painter for every picture of a screen, the tests' and the host's alike: the
    // window's views in order (what is presented over the screen included), with the pages
    // of every renderer shown among them.
    Painters found({ &window });
    print::ImageOptions options;
    options.scale = ui::Environment::current().screenScale();
    options.background = background;
    const auto& environment = ui::Environment::current();
    if (environment.isKeyboardShown())
        options.keyboard = window.convertRectFrom(environment.keyboardFrame(), nullptr);
    found.install(options);
    return print::writePNG(window, path, options);
}

} // namespace companion
